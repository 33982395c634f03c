## Runs each call of the tables of FILE (a Markdown file) that follow a line
## <!-- calls run in Octave --> or <!-- calls run in Octave, their messages
## after the function's name -->, and fails unless each gives what its row
## says. In a row, the column headed "call" or "for example" holds the calls,
## each in backticks (or says "not run here"); the column headed "gives" or
## "message" holds, first, either an expression in backticks, whose value
## each call must assign to x with the same class, size and bits, or a
## message in double quotes, which each call must end with: exactly, or,
## after the second marker, after "NAME: " for the function NAME it calls.
function check_readme_calls (file)
  lines = strsplit (fileread (file), "\n");
  markers = {"<!-- calls run in Octave -->", ...
             "<!-- calls run in Octave, their messages after the function's name -->"};
  checked = 0;
  failed = 0;
  for k = find (ismember (lines, markers))
    prefixed = strcmp (lines{k}, markers{2});
    header = cells (lines{k + 1});
    call_column = find (ismember (header, {"call", "for example"}));
    result_column = find (ismember (header, {"gives", "message"}));
    assert (isscalar (call_column) && isscalar (result_column),
            "%s, line %d: a table of calls needs a call and a result column", file, k + 1);
    row = k + 3;
    while (row <= numel (lines) && strncmp (lines{row}, "|", 1))
      entries = cells (lines{row});
      calls = regexp (entries{call_column}, '`([^`]+)`', "tokens");
      if (isempty (calls))
        assert (strncmp (entries{call_column}, "not run here", 12),
                "%s, line %d: no call in backticks, and not marked as not run here", file, row);
      endif
      for c = 1:numel (calls)
        problem = check_call (calls{c}{1}, entries{result_column}, prefixed);
        checked += 1;
        if (isempty (problem))
          printf ("line %d: %s gives %s\n", row, calls{c}{1}, entries{result_column});
        else
          printf ("FAILED: line %d: %s %s\n", row, calls{c}{1}, problem);
          failed += 1;
        endif
      endfor
      row += 1;
    endwhile
  endfor
  printf ("%s: %d calls checked, %d failed\n", file, checked, failed);
  exit (double (checked == 0 || failed > 0));
endfunction

## The cells of a table row, trimmed.
function entries = cells (line)
  entries = strtrim (strsplit (line, "|")(2:end-1));
endfunction

## Runs CALL and says how its result or message differs from what RESULT,
## a table cell, gives first; or nothing.
function problem = check_call (call, result, prefixed)
  problem = "";
  message = "";
  try
    eval ([call ";"]);
  catch err
    message = err.message;
  end_try_catch
  if (result(1) == '"')
    expected = regexp (result, '^"([^"]*)"', "tokens", "once"){1};
    if (prefixed)
      expected = [regexp(call, '(\w+)\s*\(', "tokens", "once"){1} ": " expected];
    endif
    if (! strcmp (message, expected))
      problem = sprintf ("gives the message '%s', not '%s'", message, expected);
    endif
  elseif (! isempty (message))
    problem = sprintf ("is refused: %s", message);
  else
    expected = eval (regexp (result, '^`([^`]+)`', "tokens", "once"){1});
    if (! (strcmp (class (x), class (expected)) && isequal (size (x), size (expected))
           && isequal (typecast (x(:), "uint64"), typecast (expected(:), "uint64"))))
      problem = sprintf ("gives %s, not %s", mat2str (x), mat2str (expected));
    endif
  endif
endfunction

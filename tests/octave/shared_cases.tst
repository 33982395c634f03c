## The shared cases of tests/data/shared_cases.txt (SHARED_CASES_FILE)
## through both plug-ins in GNU Octave. Each result, its extents and bit
## patterns, goes to SHARED_CASES_OUTPUT, one case a line, to be compared bit
## for bit with the Linux and Windows builds' results.

## Extents such as 2x3 at T{AT}, then that many doubles; NEXT follows them.
%!function [x, next] = read_array (t, at)
%!  extents = str2double (strsplit (t{at}, "x"));
%!  count = prod (extents);
%!  x = zeros (extents);
%!  if (count > 0)
%!    x(:) = hex2num (t(at + 1:at + count));
%!  endif
%!  next = at + count + 1;
%!endfunction

%!function line = result_line (name, x)
%!  extents = strjoin (arrayfun (@num2str, size (x), "UniformOutput", false), "x");
%!  line = [name " " extents];
%!  if (! isempty (x))
%!    line = [line sprintf(" %s", cellstr(num2hex(x(:))){:})];
%!  endif
%!  line = [line "\n"];
%!endfunction

%!test
%! input = getenv ("SHARED_CASES_FILE");
%! output = getenv ("SHARED_CASES_OUTPUT");
%! assert (! isempty (input), "SHARED_CASES_FILE names the shared cases");
%! lines = strsplit (fileread (input), "\n");
%! results = "";
%! cases = 0;
%! for k = 1:numel (lines)
%!   if (isempty (lines{k}) || lines{k}(1) == "#")
%!     continue;
%!   endif
%!   t = strsplit (lines{k}, " ");
%!   [y, next] = read_array (t, 3);
%!   switch (t{1})
%!     case "tarvex"
%!       x = tarvex (y, hex2num (t{next}));
%!       assert (size (x), size (y));
%!       next += 1;
%!     case "mollun"
%!       [w, next] = read_array (t, next);
%!       x = mollun (y, w);
%!       assert (size (x), [rows(y) columns(y)]);
%!     otherwise
%!       error ("unknown function %s", t{1});
%!   endswitch
%!   assert (next == numel (t) + 1, "the line of %s goes on", t{2});
%!   results = [results result_line(t{2}, x)];
%!   cases += 1;
%! endfor
%! assert (cases > 0);
%! if (! isempty (output))
%!   file = fopen (output, "w");
%!   fputs (file, results);
%!   assert (fclose (file), 0);
%! endif

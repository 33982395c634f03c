## Runs `pkg test` on the installed package NAME, prints its report, and
## exits non-zero unless it ran tests, every one passed, no file of the
## package was without tests (pkg test itself reports, but does not fail) and
## the report is pkg test's own, with no line that a test printed (the
## self-check, called from its test, is quiet). pkg test writes its log,
## fntests.log, to the current folder.
function run_package_tests (name)
  report = evalc (sprintf ("pkg test %s", name));
  printf ("%s", report);
  ## The first number that PATTERN captures in the report, or NaN.
  number = @(pattern) str2double ([regexp(report, pattern, "tokens", "once"), {""}]{1});
  passed = number ('PASS\s+(\d+)');
  failed = number ('FAIL\s+(\d+)');
  untested = number ('(\d+) \(of \d+\) \S+ files have no tests');
  ## pkg test's own lines: headings, a file's result, the summary and its notes.
  own = ['^(Testing functions in package|Integrated test scripts:|Fixed test scripts:|' ...
         'Summary:|  \S.*\s(pass|FAIL)\s+\d+/\d+\s*$|  (PASS|FAIL|XFAIL|SKIPPED) |' ...
         'See the file |\d+ \(of \d+\) |Please help improve|\(see the list in)'];
  lines = strsplit (strtrim (report), "\n");
  lines = lines(! cellfun ("isempty", strtrim (lines)));
  others = lines(cellfun ("isempty", regexp (lines, own, "once")));
  printf ("a line that pkg test did not write: %s\n", others{:});
  ok = passed > 0 && failed == 0 && ! (untested > 0) && isempty (others);
  printf ("pkg test %s: %d passed, %d failed, %d files without tests\n", name, passed,
          failed, untested);
  exit (double (! ok));
endfunction

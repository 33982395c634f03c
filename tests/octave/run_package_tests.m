## Runs `pkg test` on the installed package NAME, prints its report, and
## exits non-zero unless it ran tests, every one passed and no file of the
## package was without tests (pkg test itself reports, but does not fail).
## pkg test writes its log, fntests.log, to the current folder.
function run_package_tests (name)
  report = evalc (sprintf ("pkg test %s", name));
  printf ("%s", report);
  count = @(label) str2double (regexp (report, [label '\s+(\d+)'], "tokens", "once"));
  passed = count ("PASS");
  failed = count ("FAIL");
  untested = regexp (report, '(\d+) \(of \d+\) \S+ files have no tests', "tokens", "once");
  ok = passed > 0 && failed == 0 && isempty (untested);
  printf ("pkg test %s: %d passed, %d failed, %s\n", name, passed, failed,
          {"every file tested", "some files untested"}{1 + ! isempty (untested)});
  exit (double (! ok));
endfunction

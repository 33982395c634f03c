## Runs `pkg test` on the installed package NAME, prints its report, and
## exits non-zero unless it ran tests, every one passed and no file of the
## package was without tests (pkg test itself reports, but does not fail).
## pkg test writes its log, fntests.log, to the current folder.
function run_package_tests (name)
  report = evalc (sprintf ("pkg test %s", name));
  printf ("%s", report);
  ## The first number that PATTERN captures in the report, or NaN.
  number = @(pattern) str2double ([regexp(report, pattern, "tokens", "once"), {""}]{1});
  passed = number ('PASS\s+(\d+)');
  failed = number ('FAIL\s+(\d+)');
  untested = number ('(\d+) \(of \d+\) \S+ files have no tests');
  ok = passed > 0 && failed == 0 && ! (untested > 0);
  printf ("pkg test %s: %d passed, %d failed, %d files without tests\n", name, passed,
          failed, untested);
  exit (double (! ok));
endfunction

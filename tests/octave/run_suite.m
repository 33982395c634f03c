## Runs the %! tests of FILE, prints the pass and fail counts, and exits
## non-zero unless every test passed.
function run_suite (file)
  [passed, total] = test (file, "quiet", stdout);
  printf ("%s: %d passed, %d failed\n", file, passed, total - passed);
  exit (double (total == 0 || passed != total));
endfunction

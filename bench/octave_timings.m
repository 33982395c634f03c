## Times the plug-ins inside Octave on the headline inputs, as built in the
## folder USERS (the package as pkg install builds it) and in the folder
## RELEASE (the same sources at -O3): the best of REPEATS calls of each, the
## two builds taking turns, then prints the table of times and ratios, each
## ratio marked where it misses its goal. Both builds must give the same bits.
function octave_timings (users, release, repeats)
  goal = 1.1;
  m = 1e6;
  randn ("state", 17);
  rand ("state", 17);
  trend = (0:m-1)' / m + randn (m, 1);
  labels = double (rand (m, 1) < 1 ./ (1 + exp (4 - 8 * (1:m)' / m)));
  walk = cumsum (randn (m, 1));
  calls = {"`mollun`, trend plus noise, unit weights, 10^6 rows", "mollun", {trend, ones(m, 1)};
           "`mollun`, calibration labels, unit weights, 10^6 rows", "mollun", {labels, ones(m, 1)};
           "`mollun`, random walk, `rand` weights, 10^6 rows", "mollun", {walk, rand(m, 1)};
           "`tarvex`, 10^7 Gaussian elements, a = 1", "tarvex", {randn(1e7, 1), 1}};
  folders = {users, release};
  best = inf (rows (calls), 2);
  results = cell (rows (calls), 2);
  for r = 1:repeats
    for b = 1:2
      use_folder (folders{b}, folders{3 - b});
      for c = 1:rows (calls)
        start = tic ();
        x = feval (calls{c, 2}, calls{c, 3}{:});
        best(c, b) = min (best(c, b), toc (start));
        if (r == 1)
          results{c, b} = x;
        endif
      endfor
    endfor
  endfor
  rmpath (folders{2});

  printf ("| call in Octave | built by pkg install (-O2) | built -O3 | -O2 / -O3 | goal | |\n");
  printf ("|---|---:|---:|---:|---|---|\n");
  met = 0;
  for c = 1:rows (calls)
    ratio = best(c, 1) / best(c, 2);
    mark = "";
    if (ratio > goal)
      mark = "MISSED";
    else
      met += 1;
    endif
    printf ("| %s | %.3g ms | %.3g ms | %.3g | <= %g | %s |\n", calls{c, 1},
            1e3 * best(c, 1), 1e3 * best(c, 2), ratio, goal, mark);
  endfor
  printf ("\n%d of %d goals met", met, rows (calls));
  if (met == rows (calls) - 1)
    printf ("; the one missed is marked MISSED");
  elseif (met < rows (calls))
    printf ("; the %d missed are marked MISSED", rows (calls) - met);
  endif
  printf (".\n");
  for c = 1:rows (calls)
    if (! isequal (typecast (results{c, 1}(:), "uint64"), typecast (results{c, 2}(:), "uint64")))
      error ("octave_timings: the two builds give other bits on %s", calls{c, 1});
    endif
  endfor
endfunction

## Puts FOLDER's plug-ins in place of those of OTHER, and loads them with one
## small call each, outside the timing.
function use_folder (folder, other)
  if (any (strcmp (strsplit (path (), pathsep ()), other)))
    rmpath (other);
  endif
  addpath (folder);
  clear mollun tarvex;
  for name = {"mollun", "tarvex"}
    if (! strncmp (which (name{1}), folder, numel (folder)))
      error ("octave_timings: %s is taken from %s, not from %s", name{1}, which (name{1}), folder);
    endif
  endfor
  x = mollun (1, 1);
  x = tarvex (1, 1);
endfunction

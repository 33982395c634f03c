## Example: tarvex and mollun from GNU Octave.
## Run by scripts/demo; writes the plot to the file named by png_path.

if (! exist ("png_path", "var"))
  png_path = "mollun_fit.png";
endif

## Project a vector onto the simplex of radius 1.
y = [0.5 0.25 1 -0.5 1.5];
x = tarvex (y, 1);
printf ("tarvex of [%s] onto radius 1:\n  [%s]  (sum %g)\n\n",
        num2str (y), num2str (x), sum (x));

## All elements of a matrix are projected together, and the shape is kept.
M = [0.9 0.05 0.4; 0.3 0.8 -0.2];
P = tarvex (M, 2);
printf ("tarvex of a 2 x 3 matrix onto radius 2:\n");
disp (P);
printf ("  (sum %g)\n\n", sum (P(:)));

## Fit a noisy rising series, trusting the early samples more.
randn ("state", 7);
t = linspace (0, 1, 60)';
series = 2 * t .^ 2 + 0.25 * randn (size (t));
weights = 1 ./ (0.1 + t);
fitted = mollun (series, weights);
printf ("mollun of a noisy series of %d samples: %d distinct levels, non-decreasing: %d\n",
        numel (series), numel (unique (fitted)), all (diff (fitted) >= 0));
printf ("  first fitted values: %s\n", num2str (fitted(1:6)', "%.4f  "));

warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
figure ("visible", "off");
plot (t, series, "o", "markersize", 4, t, fitted, "-", "linewidth", 2);
legend ("data", "mollun fit", "location", "northwest");
xlabel ("t");
title ("Weighted isotonic fit");
print (png_path, "-dpng", "-r100");
printf ("\nplot written to %s\n", png_path);

## The demo of tarvex and mollun in GNU Octave, run by scripts/demo.
## Prints what it computes and draws one figure of two parts into the PNG
## file named by png_path:
##  (a) mixture weights fitted to a sample by projected gradient, tarvex
##      being the projection step (demo/projected_gradient.m): the fitted
##      mixture, its weights beside the true ones and those of Octave's qp,
##      and the objective's convergence;
##  (b) a weighted isotonic fit of a noisy rising series by mollun.

if (! exist ("png_path", "var"))
  png_path = "demo.png";
endif
rand ("state", 11);
randn ("state", 11);

function text = numbers (format, values)
  ## The values, each printed by FORMAT, separated by two spaces.
  text = strjoin (arrayfun (@(v) sprintf (format, v), values(:)', "uniformoutput", false), "  ");
endfunction

function text = yes_no (condition)
  text = {"false", "true"}{1 + logical (condition)};
endfunction

## tarvex in one line: the nearest point whose elements are non-negative and
## sum to the radius.
y = [0.5 0.25 1 -0.5 1.5];
x = tarvex (y, 1);
printf ("tarvex, projection onto the simplex of radius 1\n");
printf ("  y              %s\n", numbers ("%5.2f", y));
printf ("  tarvex (y, 1)  %s   (sum %g)\n\n", numbers ("%5.2f", x), sum (x));

## (a) Mixing weights of known densities, fitted to a sample's histogram.
## The components: normal densities of width 0.7 centred at -3, -2, ..., 3.
centres = -3:3;
width = 0.7;
true_weights = [0 0.30 0.05 0 0.40 0.25 0]';
count = 3000;
component = sum (rand (count, 1) > cumsum (true_weights)', 2) + 1;
sample = centres(component)' + width * randn (count, 1);

edges = linspace (-5, 5, 51);
bin_centres = (edges(1:end-1) + edges(2:end))' / 2;
heights = histc (sample, edges)(1:end-1) / (count * (edges(2) - edges(1)));
density = @(t, c) exp (-0.5 * ((t - c) / width) .^ 2) / (width * sqrt (2 * pi));
A = density (bin_centres, centres);
K = numel (centres);

iterations = 400;
[weights, objective] = projected_gradient (A, heights, iterations);

## The same problem solved by Octave's quadratic programming, as a check.
## The convergence: the objective's gap to the lower of the two optima,
## relative to it.
[qp_weights, qp_objective] = qp (ones (K, 1) / K, A' * A, -A' * heights,
                                 ones (1, K), 1, zeros (K, 1), []);
qp_objective += 0.5 * (heights' * heights);
best = min (qp_objective, min (objective));
gap = (objective - best) / best;

printf ("Mixture weights by projected gradient, tarvex as the projection\n");
printf ("  %d samples from %d normal components, histogram of %d bins\n",
        count, K, numel (bin_centres));
printf ("  centres          %s\n", numbers ("%5.0f", centres));
printf ("  true weights     %s\n", numbers ("%5.3f", true_weights));
printf ("  fitted weights   %s\n", numbers ("%5.3f", weights));
printf ("  weights by qp    %s\n", numbers ("%5.3f", qp_weights));
printf ("  objective after %d iterations  %.9e\n", iterations, objective(end));
printf ("  optimum found by qp             %.9e  (relative difference %.1e)\n",
        qp_objective, abs (objective(end) / qp_objective - 1));
printf ("  weights non-negative: %s, sum to one: %s (sum - 1 = %.1e)\n\n",
        yes_no (all (weights >= 0)), yes_no (abs (sum (weights) - 1) < 1e-12), sum (weights) - 1);

## (b) A noisy rising series whose noise grows along it: each sample is
## weighted by its inverse variance, so the quiet early samples count most.
t = linspace (0, 10, 80)';
trend = 4 ./ (1 + exp (-(t - 5)));
spread = 0.1 + 0.06 * t;
series = trend + spread .* randn (size (t));
w = 1 ./ spread .^ 2;
fitted = mollun (series, w);

weighted_error = @(v) sum (w .* (series - v) .^ 2);
printf ("mollun, weighted isotonic fit\n");
printf ("  %d samples, fitted with %d levels, non-decreasing: %s\n",
        numel (series), numel (unique (fitted)), yes_no (all (diff (fitted) >= 0)));
printf ("  weighted squared error: fit %.2f, true trend %.2f\n",
        weighted_error (fitted), weighted_error (trend));

## The figure, drawn headless.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
figure ("visible", "off", "paperunits", "inches", "paperposition", [0 0 16 9]);
set (0, "defaultaxesfontsize", 12, "defaulttextfontsize", 12);
blue = [0.00 0.45 0.74];
orange = [0.85 0.33 0.10];
grey = [0.45 0.45 0.45];

## (a), above: the fitted mixture against the sample and the true mixture.
axes ("position", [0.05 0.45 0.42 0.49]);
bar (bin_centres, heights, 1, "facecolor", [0.80 0.86 0.93], "edgecolor", [0.62 0.70 0.80]);
hold on;
fine = linspace (-5, 5, 400)';
plot (fine, density (fine, centres) * true_weights, "-", "color", grey, "linewidth", 3);
plot (fine, density (fine, centres) * weights, "-", "color", orange, "linewidth", 4);
hold off;
axis ([-5 5 0 0.45]);
xlabel ("x");
ylabel ("density");
title (sprintf ("(a) Weights of %d normal densities fitted by projected gradient, tarvex projecting each step", K));
legend (sprintf ("histogram of %d samples", count), "true mixture", "fitted mixture", "location", "northwest");
legend boxoff;
## What is fitted, and why the projection is there, each line on its own
## (gnuplot takes no line break in a text).
terms = {"fitted: the weights w that minimise f(w) = ||A w - b||^2 / 2,", ...
         sprintf("A: the %d densities at the %d bins' centres, b: the histogram;", K, numel (bin_centres)), ...
         "weights are >= 0 and sum to 1: tarvex (w, 1) projects each step there"};
for k = 1:numel (terms)
  text (4.9, 0.435 - 0.027 * k, terms{k}, "horizontalalignment", "right", "fontsize", 11);
endfor

## Below it, left: the weights themselves, one group of bars per component.
axes ("position", [0.05 0.08 0.18 0.27]);
h = bar (centres, [true_weights, weights, qp_weights], 1);
set (h(1), "facecolor", grey, "edgecolor", grey);
set (h(2), "facecolor", orange, "edgecolor", orange);
set (h(3), "facecolor", blue, "edgecolor", blue);
xlim ([-3.6 3.6]);
ylim ([0 0.62]);
set (gca, "xtick", centres, "fontsize", 10);
xlabel ("centre of the component");
ylabel ("weight");
title ("the weights: true and fitted");
legend ("true", "projected gradient", "quadratic programming (qp)", "location", "northwest");
legend boxoff;

## Below it, right: the convergence, the gap down to where rounding hides it.
axes ("position", [0.28 0.08 0.19 0.27]);
shown = find (gap > 1e-13);
semilogy (shown - 1, gap(shown), "-", "color", blue, "linewidth", 4);
last = shown(end) - 1;
xlim ([0 iterations]);
ylim ([1e-14 10]);
set (gca, "ytick", 10 .^ (-12:3:0), "fontsize", 10,
     "yticklabel", {"10^{-12}", "10^{-9}", "10^{-6}", "10^{-3}", "1"});
xlabel (sprintf ("iteration (%d in all)", iterations));
ylabel ("(f - f*) / f*");
title ("convergence");
## What f and f* are, and why the curve ends, each line on its own (gnuplot
## takes no line break in a text).
notes = {"f: the objective of (a)", "f*: its least value on the simplex", ...
         sprintf("ends at %d, below 10^{-13}:", last), "rounding hides the rest"};
places = [iterations - 10 1; iterations - 10 0.06; 12 3e-12; 12 3e-13];
alignments = {"right", "right", "left", "left"};
for k = 1:numel (notes)
  text (places(k, 1), places(k, 2), notes{k}, "horizontalalignment", alignments{k}, "fontsize", 10);
endfor

axes ("position", [0.56 0.08 0.42 0.86]);
## Samples in three classes of weight, drawn ever larger.
class = 1 + (w > max (w) / 9) + (w > max (w) / 3);
sizes = [5 8 13];
for c = 1:3
  plot (t(class == c), series(class == c), "o", "color", blue, "markerfacecolor", blue,
        "markersize", sizes(c));
  hold on;
endfor
plot (t, trend, "-", "color", grey, "linewidth", 3);
stairs ([t; t(end) + t(2) - t(1)], [fitted; fitted(end)], "-", "color", orange, "linewidth", 4);
hold off;
xlim ([0 10.2]);
xlabel ("t");
ylabel ("value");
title ("(b) Weighted isotonic fit of a noisy rising series by mollun");
legend ("data, low weight (noisy)", "data, medium weight", "data, high weight (quiet)", "true trend",
        "mollun fit", "location", "northwest");
legend boxoff;
text (10.1, -0.75, "each sample weighted by 1 / the variance of its noise, which grows with t",
      "horizontalalignment", "right", "fontsize", 11);
text (10.1, -0.9, "mollun: the non-decreasing steps nearest to the data in weighted least squares",
      "horizontalalignment", "right", "fontsize", 11);

print (png_path, "-dpng", "-r100");
printf ("\nfigure written to %s\n", png_path);

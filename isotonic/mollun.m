%MOLLUN  Weighted isotonic (non-decreasing) fit of each column.
%   X = MOLLUN(Y, W) returns, for each column of Y, the non-decreasing column
%   nearest to it in weighted least squares, with the weights taken from the
%   same column of W. The fit pools adjacent violators in repeated passes:
%   each pass replaces every maximal non-increasing run whose ends differ by
%   the weighted mean of its current values, until a pass replaces nothing.
%
%   Inputs
%     Y  real, full double array of up to four dimensions, with D0 rows and
%        D1 columns; of more dimensions only the first page Y(:,:,1,1) is
%        fitted. X is always D0-by-D1.
%     W  real, full double array whose first two extents equal those of Y
%        (weights are never expanded); only its first page is used. Weights
%        are used as given: zeros count for nothing in a mean, negative
%        weights enter with their sign.
%   A single-row Y is returned as it is; one with no data (a third or
%   fourth extent of 0) gives a row of zeros.
%   A NaN in Y never joins a run: it stays in its row and the rows above and
%   below it are fitted separately; a run whose mean comes out NaN (a NaN
%   weight, weights and weighted values that both sum to zero, infinities
%   that cancel) holds that NaN.
%   A NaN that the fit makes from operands that are not NaN (0/0, Inf - Inf,
%   0 * Inf) is always 0xFFF8000000000000 (x86's default NaN, sign bit set),
%   on every processor; a NaN from the input keeps its payload.
%   X must be assigned (or used in an expression): a call that asks for no
%   output, as MOLLUN(Y, W) alone, or for more than one, as
%   [P, Q] = MOLLUN(Y, W), is refused.
%
%   Errors
%     "This function takes 2 input"
%     "This function gives 1 output"
%     "Complex values not supported"
%     "The template type does not match the matrix typed"  (not double)
%     "The array cannot have more than 4 dimensions"
%     "Sparse arrays are not supported"
%     "The array dimensions exceed the supported size"
%     "Inputs must have the same size"
%     "Inputs with a third or fourth dimension of 0 have no data to fit"
%
%   Examples
%     x = mollun([1; 3; 2; 4], [1; 1; 1; 1])
%     % x = [1; 2.5; 2.5; 4]
%     x = mollun([1; 3; 2; 4], [1; 3; 1; 1])
%     % x = [1; 2.75; 2.75; 4]
%
%   See also TARVEX.
%
%   Version @PROJECT_VERSION@

%!function b = bits (x)
%!  b = typecast (x(:), "uint64");
%!endfunction
%!assert (mollun ([1; 3; 2; 4], [1; 1; 1; 1]), [1; 2.5; 2.5; 4])
%!assert (mollun ([1; 3; 2; 4], [1; 3; 1; 1]), [1; 2.75; 2.75; 4])
%!test
%! ## Each column on its own, with its own weights.
%! x = mollun ([1 3 2 4; 3 1 3 0.2]', ones (4, 2));
%! assert (x(:, 1), [1; 2.5; 2.5; 4]);
%! assert (bits (x(:, 2)), bits (repmat (1.7999999999999998, 4, 1)));
%!assert (mollun ([3 1 2], [1 1 1]), [3 1 2])
%!assert (mollun (ones (1, 3, 0), ones (1, 3, 0)), [0 0 0])
%!assert (size (mollun (ones (2, 3, 2), ones (2, 3))), [2 3])
%!test
%! ## A NaN stays in its row; the rows on either side are fitted apart.
%! x = mollun ([2; 1; NaN; 4; 3], ones (5, 1));
%! assert (x, [1.5; 1.5; NaN; 3.5; 3.5]);
%!test
%! ## A NaN the fit makes has one set of bits; one from the input keeps its own.
%! made = mollun ([1; 0; 0], [0; 0; 0]);
%! assert (bits (made), repmat (0xFFF8000000000000, 3, 1));
%! assert (bits (mollun ([1; Inf; -Inf], [1; 1; 1]))(2:3), repmat (0xFFF8000000000000, 2, 1));
%! given = typecast (0x7FF8000000000123, "double");
%! assert (bits (mollun ([1; given; 0], [1; 1; 1]))(2), 0x7FF8000000000123);
%!error <^mollun: This function takes 2 input$> x = mollun (ones (5, 3))
%!error <^mollun: This function takes 2 input$> x = mollun (1, 2, 3)
%!error <^mollun: This function gives 1 output$> mollun (ones (5, 3), ones (5, 3))
%!error <^mollun: This function gives 1 output$> [p, q] = mollun (ones (5, 3), ones (5, 3))
%!error <^mollun: Complex values not supported$> x = mollun (ones (5, 3), complex (ones (5, 3)))
%!error <^mollun: The template type does not match the matrix typed$> x = mollun (ones (5, 3), int32 (ones (5, 3)))
%!error <^mollun: The array cannot have more than 4 dimensions$> x = mollun (ones (5, 3, 1, 1, 2), ones (5, 3))
%!error <^mollun: Sparse arrays are not supported$> x = mollun (ones (3), sparse (eye (3)))
%!error <^mollun: Inputs must have the same size$> x = mollun (ones (5, 3), ones (3, 5))
%!error <^mollun: Inputs with a third or fourth dimension of 0 have no data to fit$> x = mollun (ones (5, 3, 0), ones (5, 3))

%!demo
%! ## A noisy rising series, each sample weighted by its inverse variance.
%! t = linspace (0, 10, 80)';
%! spread = 0.1 + 0.06 * t;
%! y = 4 ./ (1 + exp (-(t - 5))) + spread .* randn (size (t));
%! x = mollun (y, 1 ./ spread .^ 2);
%! plot (t, y, "o", t, x, "-", "linewidth", 2);
%! legend ("data", "mollun fit", "location", "northwest");
%! title ("Weighted isotonic fit");

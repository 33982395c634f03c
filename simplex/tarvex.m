%TARVEX  Euclidean projection onto the simplex.
%   X = TARVEX(Y, A) returns the array X of the shape of Y that lies nearest
%   to Y among all arrays whose elements are non-negative and sum to A. All
%   elements of Y are projected together as one vector: X = max(Y - TAU, 0)
%   for a single threshold TAU, which is found without sorting.
%
%   Inputs
%     Y  real, full double array of up to four dimensions and fewer than
%        2^31 elements; it may be empty (X is then empty too).
%     A  the radius: any value that reads as a scalar. It is not checked:
%          a finite A above 0   the projection onto the simplex of radius A
%          0 or below, NaN, Inf all zeros
%          a non-scalar         its first element
%          complex              its real part
%          logical, integer     its value
%          char                 the character's code: '1' is 49
%          empty, or a cell     in Octave, refused by Octave's own
%                               conversion, with its message, not TARVEX's
%        Pass double(A) where A may not be a double.
%   A radius of 0 or below, an infinite or NaN radius, a NaN or -Inf first
%   element of Y, or an Inf element anywhere gives all zeros; a NaN or -Inf
%   element after the first is passed over as if absent, and gives 0.
%   X must be assigned (or used in an expression): a call that asks for no
%   output, as TARVEX(Y, A) alone, or for more than one, as
%   [P, Q] = TARVEX(Y, A), is refused.
%
%   X is the same to the bit on every platform, but SUM(X) is A only up to
%   rounding, which grows with the number of elements and is largest for
%   data sorted in ascending order: for Y = log(1:1e7) and A = 1, SUM(X) - 1
%   is about -2.1e-5. For N finite elements of largest magnitude M and a
%   radius with MAX(Y) - A < MAX(Y), with U = 2^-53,
%   |SUM(X) - A| <= E + 1.01 (N + 1) U (A + E), where
%   E = 4N (3U (2M + A) + N (2U (M + A) + 2^-1075)): about 8 N^2 U (M + A).
%
%   Errors
%     "This function takes 2 inputs"
%     "This function gives 1 output"
%     "Complex values not supported"                 (Y is complex)
%     "The template type does not match the matrix typed"  (Y is not double)
%     "The array cannot have more than 4 dimensions"
%     "Sparse arrays are not supported"
%     "The array dimensions exceed the supported size"
%     "The array cannot have more than 2147483647 elements"
%
%   Examples
%     x = tarvex([0.5 0.25 1 -0.5 1.5], 1)
%     % x = [0 0 0.25 0 0.75], and sum(x) is 1
%     x = tarvex([1 NaN 3], 1)    % x = [0 0 1]
%     x = tarvex([NaN 1 3], 1)    % x = [0 0 0]
%
%   See also MOLLUN.
%
%   Version @PROJECT_VERSION@

%!test
%! x = tarvex ([0.5 0.25 1 -0.5 1.5], 1);
%! assert (x, [0 0 0.25 0 0.75]);
%! assert (sum (x), 1);
%!test
%! ## The shape of Y, and all elements projected together.
%! y = reshape (0:11, [2 3 2]) / 4;
%! x = tarvex (y, 2);
%! assert (size (x), [2 3 2]);
%! assert (x(:), tarvex (y(:), 2));
%! assert (sum (x(:)), 2, 1e-12);
%! assert (size (tarvex (zeros (0, 3), 1)), [0 3]);
%!assert (tarvex ([1 NaN 3], 1), [0 0 1])
%!assert (tarvex ([1 -Inf 3], 1), [0 0 1])
%!assert (tarvex ([NaN 1 3], 1), [0 0 0])
%!assert (tarvex ([-Inf 1 3], 1), [0 0 0])
%!assert (tarvex ([1 Inf 3], 1), [0 0 0])
%!assert (tarvex ([1 2 3], 0), [0 0 0])
%!assert (tarvex ([1 2 3], NaN), [0 0 0])
%!assert (tarvex ([1 2 3], Inf), [0 0 0])
%!assert (tarvex ([1 2 3], 2 + 5i), tarvex ([1 2 3], 2))
%!assert (tarvex ([1 2 3], "1"), tarvex ([1 2 3], 49))
%!assert (tarvex ([1 2 3], [2 5]), tarvex ([1 2 3], 2))
%!error <^tarvex: This function takes 2 inputs$> x = tarvex ([1 2 3])
%!error <^tarvex: This function takes 2 inputs$> x = tarvex ([1 2 3], 1, 2)
%!error <^tarvex: This function gives 1 output$> tarvex ([1 2 3], 1)
%!error <^tarvex: This function gives 1 output$> [p, q] = tarvex ([1 2 3], 1)
%!error <^tarvex: Complex values not supported$> x = tarvex ([1i 2], 1)
%!error <^tarvex: The template type does not match the matrix typed$> x = tarvex (single ([1 2]), 1)
%!error <^tarvex: The template type does not match the matrix typed$> x = tarvex (int32 ([1 2]), 1)
%!error <^tarvex: The array cannot have more than 4 dimensions$> x = tarvex (ones (1, 1, 1, 1, 2), 1)
%!error <^tarvex: Sparse arrays are not supported$> x = tarvex (sparse ([1 2]), 1)

%!demo
%! ## The nearest weights that are non-negative and sum to one.
%! y = [0.5 0.25 1 -0.5 1.5];
%! x = tarvex (y, 1)
%! bar ([y; x]');
%! legend ("y", "tarvex (y, 1)");
%! title ("Projection onto the simplex of radius 1");

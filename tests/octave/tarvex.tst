## tarvex in GNU Octave: results to the bit, shapes, radii, refusals, and
## inputs left unchanged.

%!function b = bits (x)
%!  b = typecast (x(:), "uint64");
%!endfunction

## Worked examples, bit for bit.
%!assert (bits (tarvex ([0.5 0.25 1 -0.5 1.5], 1)), bits ([0 0 0.25 0 0.75]))
%!assert (bits (tarvex ([0 0.875 1.75], 1)), bits ([0 0.0625 0.9375]))
%!assert (bits (tarvex ([0 1 1.5 0.5 2.5], 2)), bits ([0 0 0.5 0 1.5]))
%!assert (bits (tarvex ([2 2 2 2], 1)), bits ([0.25 0.25 0.25 0.25]))
%!assert (bits (tarvex ([-100 1 2], 1)), bits ([0 0 1]))
%!assert (bits (tarvex (5, 1)), bits (1))

## A radius of 0 or below gives +0 everywhere.
%!assert (bits (tarvex ([1 -2 3], 0)), bits ([0 0 0]))
%!assert (bits (tarvex ([1 -2 3], -1)), bits ([0 0 0]))
%!assert (bits (tarvex ([1 -2 3], NaN)), bits ([0 0 0]))

## Every shape keeps its shape and is projected as one vector.
%!test
%! shapes = {[1 1], [1 6], [6 1], [2 3], [2 3 4], [2 2 2 3], [0 3], [2 0 4]};
%! for k = 1:numel (shapes)
%!   y = reshape (mod ((0:prod (shapes{k}) - 1) * 7, 11) / 4 - 1, [shapes{k} 1]);
%!   x = tarvex (y, 3);
%!   assert (size (x), size (y));
%!   assert (class (x), "double");
%!   assert (bits (x), bits (tarvex (y(:).', 3)));
%!   if (! isempty (y))
%!     assert (all (x(:) >= 0));
%!     assert (sum (x(:)), 3, 1e-12);
%!   endif
%! endfor

## The radius is whatever reads as a scalar.
%!test
%! y = [0.5 0.25 1; -0.5 1.5 3];
%! assert (bits (tarvex (y, int8 (2))), bits (tarvex (y, 2)));
%! assert (bits (tarvex (y, true)), bits (tarvex (y, 1)));
%! assert (bits (tarvex (y, complex (2.5, 1))), bits (tarvex (y, 2.5)));
%! assert (bits (tarvex (y, [2 5])), bits (tarvex (y, 2)));

## Inputs are unchanged, whether the call succeeds or not.
%!test
%! y = [0.5 0.25 1 -0.5 1.5];  a = 1;
%! y0 = y + 0;  a0 = a + 0;
%! x = tarvex (y, a);
%! assert (bits (y), bits (y0));
%! assert (bits (a), bits (a0));
%! try
%!   [p, q] = tarvex (y, a);
%! end_try_catch
%! assert (bits (y), bits (y0));

## Refusals, in the order they are tested.
%!error <^tarvex: This function takes 2 inputs$> x = tarvex ([1 2])
%!error <^tarvex: This function takes 2 inputs$> tarvex ([1 2], 1, 3)
%!error <^tarvex: This function gives 1 output$> tarvex ([1 2], 1)
%!error <^tarvex: This function gives 1 output$> [p, q] = tarvex (complex (1, 1), 1)
%!error <^tarvex: Complex values not supported$> x = tarvex (complex (1, 0), int8 (1))
%!error <^tarvex: Complex values not supported$> x = tarvex ([1 2i], 1)
%!error <^tarvex: The template type does not match the matrix typed$> x = tarvex (int32 ([1 2]), 1)
%!error <^tarvex: The template type does not match the matrix typed$> x = tarvex (single ([1 2]), 1)
%!error <^tarvex: The template type does not match the matrix typed$> x = tarvex (true (1, 2), 1)
%!error <^tarvex: The array cannot have more than 4 dimensions$> x = tarvex (ones (2, 1, 1, 1, 2), 1)
%!error <^tarvex: Sparse arrays are not supported$> x = tarvex (sparse ([1 0; 0 2]), 1)
## Octave's extents are 64-bit: 2^31 - 1 is the largest that a view takes.
%!assert (size (tarvex (zeros (0, 2147483647), 1)), [0 2147483647])
%!error <^tarvex: The array dimensions exceed the supported size$> x = tarvex (zeros (0, 2^31), 1)
%!error <^tarvex: The array dimensions exceed the supported size$> x = tarvex (zeros (2^16, 2^16, 0), 1)

## The help file beside the plug-in answers "help tarvex".
%!test
%! text = evalc ("help tarvex");
%! assert (! isempty (strfind (text, "X = TARVEX(Y, A)")));
%! assert (! isempty (strfind (text, "This function takes 2 inputs")));
%! assert (! isempty (strfind (text, "Example")));

## mollun in GNU Octave: results to the bit, first-page semantics, columns
## with NaN, refusals, and inputs left unchanged.

%!function b = bits (x)
%!  b = typecast (x(:), "uint64");
%!endfunction

%!function x = fit (y, w)
%!  if (nargin < 2)
%!    w = ones (size (y));
%!  endif
%!  x = mollun (y(:), w(:));
%!endfunction

## Columns whose last bits show the passes.
%!assert (bits (fit ([3 2 1])), bits ([2 2 2]))
%!assert (bits (fit ([1 3 2 4])), bits ([1 2.5 2.5 4]))
%!assert (bits (fit ([1 2 3], [NaN NaN NaN])), bits ([1 2 3]))
%!assert (bits (fit ([2 2 1])), bits (repmat (5/3, 1, 3)))
%!assert (bits (fit ([1 2 3 4 5 0])), bits ([1 2 3 3 3 3]))
%!assert (bits (fit ([3 1 3 0.2])), bits (repmat (1.7999999999999998, 1, 4)))
%!assert (bits (fit ([0.3 0.1 0.2])), bits ([0.2 0.2 0.2]))
%!assert (bits (fit ([3 2 5], [1 1 NaN])), bits ([2.5 2.5 5]))
%!assert (bits (fit ([5 2 1], [0 1 1])), bits ([1.5 1.5 1.5]))
%!assert (bits (fit ([2 1], [2 -1])), bits ([3 3]))
%!assert (bits (fit ([2 1], [1 -1])), bits ([Inf Inf]))
%!assert (fit ([2 1 0 NaN], [1 2 3 1]), [0.6666666666666666 0.6666666666666666 0.6666666666666666 NaN]')

## Columns with a NaN above the last row end, and the NaN stays in its row.
%!assert (fit ([3 NaN 2 1]), [3 NaN 1.5 1.5]')
%!assert (fit ([5 4 NaN 3 2 1]), [4.5 4.5 NaN 2 2 2]')
%!assert (fit ([3 1 5], [NaN 1 1]), [NaN NaN 5]')
%!assert (fit ([Inf 5 -Inf]), [NaN NaN NaN]')

## Several columns, each with its own weights; the result is d0 x d1.
%!assert (bits (mollun ([3 2; 1 0], ones (2))), bits ([2 1; 2 1]))
%!assert (size (mollun (rand (5, 3), ones (5, 3))), [5 3])

## Only the first page takes part.
%!test
%! y = cat (3, [3 2; 1 0], [9 8; -9 -8]);
%! assert (bits (mollun (y, ones (2))), bits ([2 1; 2 1]));
%! assert (bits (mollun ([3 2; 1 0], cat (3, ones (2), NaN (2)))), bits ([2 1; 2 1]));
%! assert (size (mollun (rand (5, 3, 2), ones (5, 3))), [5 3]);

## One row is copied whatever the weights; empty inputs give empty results.
%!assert (bits (mollun ([4 -1 2], [NaN 0 -1])), bits ([4 -1 2]))
%!assert (bits (mollun (cat (3, [4 2 9], [-1 -2 -3]), [0 0 0])), bits ([4 2 9]))
%!assert (size (mollun (zeros (0, 4), zeros (0, 4))), [0 4])
%!assert (size (mollun (zeros (4, 0), zeros (4, 0))), [4 0])

## Inputs are unchanged.
%!test
%! y = [3; 1; 3; 0.2];  w = [1; 2; 0; 1];
%! y0 = y + 0;  w0 = w + 0;
%! x = mollun (y, w);
%! assert (bits (y), bits (y0));
%! assert (bits (w), bits (w0));

## Refusals, in the order they are tested.
%!error <^mollun: This function takes 2 input$> x = mollun (ones (5, 3))
%!error <^mollun: This function takes 2 input$> mollun (1, 2, 3)
%!error <^mollun: This function gives 1 output$> mollun (ones (5, 3), ones (5, 3))
%!error <^mollun: Complex values not supported$> x = mollun (complex (ones (5, 3)), int32 (ones (5, 3)))
%!error <^mollun: The template type does not match the matrix typed$> x = mollun (ones (5, 3), int32 (ones (5, 3)))
%!error <^mollun: The array cannot have more than 4 dimensions$> x = mollun (ones (5, 3, 1, 1, 2), ones (5, 3))
%!error <^mollun: Sparse arrays are not supported$> x = mollun (ones (3), sparse (eye (3)))
%!error <^mollun: Inputs must have the same size$> x = mollun (ones (5, 3), ones (3, 5))
%!error <^mollun: Inputs must have the same size$> x = mollun (ones (5, 3), ones (15, 1))
%!error <^mollun: Inputs must have the same size$> x = mollun (ones (5, 3), ones (5, 1))
%!error <^mollun: Inputs must have the same size$> x = mollun (ones (5, 3), 1)
%!error <^mollun: Inputs with a third or fourth dimension of 0 have no data to fit$> x = mollun (ones (2, 2, 0), ones (2, 2))
%!error <^mollun: Inputs with a third or fourth dimension of 0 have no data to fit$> x = mollun (ones (2, 2, 1, 0), ones (2, 2))
%!error <^mollun: Inputs with a third or fourth dimension of 0 have no data to fit$> x = mollun (ones (2, 2), ones (2, 2, 0))
%!error <^mollun: Inputs with a third or fourth dimension of 0 have no data to fit$> x = mollun (ones (2, 2), ones (2, 2, 1, 0))

## The help file beside the plug-in answers "help mollun".
%!test
%! text = evalc ("help mollun");
%! assert (! isempty (strfind (text, "X = MOLLUN(Y, W)")));
%! assert (! isempty (strfind (text, "Inputs must have the same size")));
%! assert (! isempty (strfind (text, "Example")));

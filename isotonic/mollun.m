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
%   A single-row Y is returned unchanged. A NaN in Y stays in its row and the
%   rows above and below it are fitted separately; a run whose mean comes out
%   NaN (a NaN weight, zero totals, infinities that cancel) holds NaN.
%   X must be assigned: a call that requests no output is refused.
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
%   Example
%     x = mollun([1; 3; 2; 4], [1; 1; 1; 1])
%     % x = [1; 2.5; 2.5; 4]
%
%   See also TARVEX.
%
%   Version @PROJECT_VERSION@

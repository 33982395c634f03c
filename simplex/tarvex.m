%TARVEX  Euclidean projection onto the simplex.
%   X = TARVEX(Y, A) returns the array X of the shape of Y that lies nearest
%   to Y among all arrays whose elements are non-negative and sum to A. All
%   elements of Y are projected together as one vector: X = max(Y - TAU, 0)
%   for a single threshold TAU, which is found without sorting.
%
%   Inputs
%     Y  real, full double array of up to four dimensions and fewer than
%        2^31 elements; it may be empty (X is then empty too).
%     A  the radius: any value that reads as a scalar (of a non-scalar, the
%        first element; of a complex value, its real part). A radius of 0 or
%        below gives all zeros, as does a NaN radius or an Inf in Y.
%   X must be assigned: a call that requests no output, or more than one, is
%   refused.
%
%   X is the same to the bit on every platform, but SUM(X) is A only up to
%   rounding, which grows with the number of elements and is largest for
%   data sorted in ascending order: for Y = log(1:1e7) and A = 1, SUM(X) - 1
%   is about -2.1e-5. The README states the bound.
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
%   Example
%     x = tarvex([0.5 0.25 1 -0.5 1.5], 1)
%     % x = [0 0 0.25 0 0.75], and sum(x) is 1
%
%   See also MOLLUN.
%
%   Version @PROJECT_VERSION@

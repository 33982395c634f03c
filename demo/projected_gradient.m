function [w, objective] = projected_gradient(A, b, iterations)
%PROJECTED_GRADIENT  Least-squares weights on the simplex, by projected gradient.
%   [W, OBJECTIVE] = PROJECTED_GRADIENT(A, B, ITERATIONS) returns the weights
%   W (one per column of A, non-negative and summing to 1) that minimise
%
%       f(W) = 0.5 * norm(A * W - B)^2
%
%   for instance the mixing weights of known component densities, the
%   columns of A, that best fit a histogram B. Each iteration steps down the
%   gradient A' * (A * W - B) by 1 / L, where L = norm(A)^2 bounds the
%   gradient's growth, and projects the step back onto the simplex with
%   TARVEX: every iterate is a valid set of weights and f never rises.
%   OBJECTIVE(k) is f after k - 1 iterations; OBJECTIVE(1) is f at the start,
%   the equal weights 1 / K.
%
%   Example
%     A = [1 0; 0 1; 1 1];  b = [0.2; 0.6; 1];
%     w = projected_gradient(A, b, 200)   % w = [0.3; 0.7]
%
%   For weights that sum to R, project onto the simplex of radius R:
%   tarvex(..., R).
%
%   See also TARVEX.

K = size(A, 2);
w = ones(K, 1) / K;
step = 1 / norm(A)^2;
objective = zeros(iterations + 1, 1);
residual = A * w - b;
objective(1) = 0.5 * (residual' * residual);
for k = 1:iterations
  w = tarvex(w - step * (A' * residual), 1);
  residual = A * w - b;
  objective(k + 1) = 0.5 * (residual' * residual);
end
end

function varargout = tarvex_mollun_check(cases_file)
%TARVEX_MOLLUN_CHECK Check that tarvex and mollun give their released bits here.
%   TARVEX_MOLLUN_CHECK calls tarvex and mollun, as found on the path, on a
%   fixed set of cases (worked examples, ties, NaN with and without payloads,
%   infinities, signed zeros, zero and negative weights, shapes and long
%   random walks) and compares every element of every result, bit for bit,
%   with the bits stored in tarvex_mollun_check_bits.txt beside this file.
%   It also checks that no input changes and that each refusal gives its
%   message. It prints one line for each group of cases, a line for each
%   case that fails, and last 'N passed, M failed'.
%
%   Run it once after installing. Any failure means that the plug-ins on the
%   path do not give, on this host, the results they were released with.
%
%   [PASSED, FAILED] = TARVEX_MOLLUN_CHECK also returns the two counts.
%   TARVEX_MOLLUN_CHECK(FILE) takes the cases and their bits from FILE.
%
%   Version @PROJECT_VERSION@

if nargin < 1
  cases_file = fullfile(fileparts(mfilename('fullpath')), 'tarvex_mollun_check_bits.txt');
end
lines = regexp(fileread(cases_file), '\r?\n', 'split');

groups = {};
passes = [];
failures = [];
for k = 1:numel(lines)
  record = lines{k};
  if isempty(record) || record(1) == '%'
    continue
  end
  tokens = regexp(record, ' ', 'split');
  [y, next] = read_array(tokens, 4);
  [second, next] = read_array(tokens, next);
  expected = read_array(tokens, next);
  problem = check_call(tokens{1}, y, second, expected);
  [groups, passes, failures] = tally(groups, passes, failures, tokens{2}, problem);
  if ~isempty(problem)
    fprintf('  FAILED: %s, %s: %s\n', tokens{1}, tokens{3}, problem);
  end
end

k = 1;
[refused, expected, message] = refusal(k);
while ~isempty(refused)
  problem = '';
  name = strtok(refused);
  if ~strcmp(message, expected) && ~strcmp(message, [name ': ' expected])
    problem = sprintf('gives ''%s'', expected ''%s''', message, expected);
    fprintf('  FAILED: %s: %s\n', refused, problem);
  end
  [groups, passes, failures] = tally(groups, passes, failures, 'refusals', problem);
  k = k + 1;
  [refused, expected, message] = refusal(k);
end

for g = 1:numel(groups)
  fprintf('%-20s %d passed, %d failed\n', [strrep(groups{g}, '-', ' ') ':'], passes(g), failures(g));
end
fprintf('%d passed, %d failed\n', sum(passes), sum(failures));
if nargout > 0
  varargout = {sum(passes), sum(failures)};
end
end

function [groups, passes, failures] = tally(groups, passes, failures, group, problem)
% Counts one case of GROUP as passed, or as failed when PROBLEM says why.
g = find(strcmp(groups, group));
if isempty(g)
  groups{end + 1} = group;
  passes(end + 1) = 0;
  failures(end + 1) = 0;
  g = numel(groups);
end
if isempty(problem)
  passes(g) = passes(g) + 1;
else
  failures(g) = failures(g) + 1;
end
end

function problem = check_call(name, y, second, expected)
% Calls tarvex(y, a) or mollun(y, w); says what is wrong with the result, or
% with the inputs afterwards, or nothing.
y_bits = bits_of(y);
second_bits = bits_of(second);
try
  if strcmp(name, 'tarvex')
    x = tarvex(y, second);
  else
    x = mollun(y, second);
  end
catch err
  problem = ['refused: ' err.message];
  return
end
problem = compare(x, expected);
if isempty(problem) && ~(isequal(bits_of(y), y_bits) && isequal(bits_of(second), second_bits))
  problem = 'an input changed';
end
end

function problem = compare(x, expected)
% Says how X differs from EXPECTED in class, complexity, size or bits.
problem = '';
if ~isa(x, 'double') || ~isreal(x) || issparse(x)
  problem = ['gives a result of class ' class(x) ', not a real full double array'];
elseif ~isequal(size(x), size(expected))
  problem = sprintf('gives size %s, expected %s', mat2str(size(x)), mat2str(size(expected)));
else
  actual_bits = bits_of(x);
  expected_bits = bits_of(expected);
  d = find(actual_bits ~= expected_bits, 1);
  if ~isempty(d)
    problem = sprintf('element %d gives %s, expected %s (%d of %d elements differ)', d, ...
                      hex_of(actual_bits(d)), hex_of(expected_bits(d)), ...
                      sum(actual_bits ~= expected_bits), numel(x));
  end
end
end

function bits = bits_of(x)
% The bit patterns of the elements of X, as a column of uint64.
bits = typecast(reshape(double(x), [], 1), 'uint64');
end

function hex = hex_of(bits)
% A bit pattern as 16 hex digits.
halves = double(typecast(bits, 'uint32'));
if little_endian()
  halves = halves([2 1]);
end
hex = sprintf('%08x%08x', halves(1), halves(2));
end

function yes = little_endian()
[~, ~, endian] = computer();
yes = endian == 'L';
end

function [a, next] = read_array(tokens, first)
% Reads the array that begins at token FIRST: its extents (2x3), the number
% of tokens that follow, and the elements' bit patterns in hex, COUNT*HEX for
% COUNT equal elements; or one token walk:SEED or weights:SEED, whose values
% are made here. NEXT is the token after the array.
extents = str2double(regexp(tokens{first}, 'x', 'split'));
n = str2double(tokens{first + 1});
values = tokens(first + 2 : first + 1 + n);
next = first + 2 + n;
if n == 1 && any(values{1} == ':')
  parts = regexp(values{1}, ':', 'split');
  a = made(parts{1}, prod(extents), str2double(parts{2}));
elseif n == 0
  a = zeros(0, 1);
else
  a = decoded(values);
end
a = reshape(a, extents);
end

function a = decoded(values)
% The doubles whose bit patterns VALUES give, as a column.
repeats = ones(numel(values), 1);
hex = values;
star = strfind(values, '*');
for j = reshape(find(~cellfun('isempty', star)), 1, [])
  repeats(j) = str2double(values{j}(1 : star{j} - 1));
  hex{j} = values{j}(star{j} + 1 : end);
end
hex = char(hex);
high = uint32(hex2dec(hex(:, 1:8)));
low = uint32(hex2dec(hex(:, 9:16)));
if little_endian()
  halves = [low high]';
else
  halves = [high low]';
end
a = typecast(repelem(typecast(halves(:), 'uint64'), repeats), 'double');
end

function a = made(kind, n, seed)
% The n values of an input made here rather than stored: element k comes
% from r(k) = mod(mod(k^2, p) * seed, p), in which every intermediate is an
% integer below 2^48, exact in doubles on every host. A walk is the running
% sum of r(k) - (p - 1)/2 + 2^18, times 2^-20, exact in any order of summing;
% weights are 1 + mod(r(k), 4).
p = 16777213;
k = (1:n)';
r = mod(mod(k .* k, p) * seed, p);
if strcmp(kind, 'walk')
  a = cumsum(r - (p - 1) / 2 + 2^18) / 2^20;
else
  a = 1 + mod(r, 4);
end
end

function [refused, expected, message] = refusal(k)
% Refused call K: what it is, the message it must give and the message it
% gave ('' if it gave none). WHAT is '' past the last one.
refused = '';
expected = '';
message = '';
try
  switch k
    case 1
      refused = 'tarvex with one input';
      expected = 'This function takes 2 inputs';
      x = tarvex(1);
    case 2
      refused = 'tarvex with three inputs';
      expected = 'This function takes 2 inputs';
      x = tarvex(1, 1, 1);
    case 3
      refused = 'tarvex with no output';
      expected = 'This function gives 1 output';
      tarvex(1, 1);
    case 4
      refused = 'tarvex with two outputs';
      expected = 'This function gives 1 output';
      [x, z] = tarvex(1, 1);
    case 5
      refused = 'tarvex of a complex array';
      expected = 'Complex values not supported';
      x = tarvex(complex(1, 0), 1);
    case 6
      refused = 'tarvex of a single array';
      expected = 'The template type does not match the matrix typed';
      x = tarvex(single([1 2]), 1);
    case 7
      refused = 'tarvex of five dimensions';
      expected = 'The array cannot have more than 4 dimensions';
      x = tarvex(ones(2, 1, 1, 1, 2), 1);
    case 8
      refused = 'tarvex of a sparse array';
      expected = 'Sparse arrays are not supported';
      x = tarvex(sparse([1 0; 0 2]), 1);
    case 9
      refused = 'mollun with one input';
      expected = 'This function takes 2 input';
      x = mollun(ones(5, 3));
    case 10
      refused = 'mollun with three inputs';
      expected = 'This function takes 2 input';
      x = mollun(1, 2, 3);
    case 11
      refused = 'mollun with no output';
      expected = 'This function gives 1 output';
      mollun(ones(5, 3), ones(5, 3));
    case 12
      refused = 'mollun with two outputs';
      expected = 'This function gives 1 output';
      [x, z] = mollun(ones(5, 3), ones(5, 3));
    case 13
      refused = 'mollun of complex data and int32 weights';
      expected = 'Complex values not supported';
      x = mollun(complex(ones(5, 3)), int32(ones(5, 3)));
    case 14
      refused = 'mollun with int32 weights';
      expected = 'The template type does not match the matrix typed';
      x = mollun(ones(5, 3), int32(ones(5, 3)));
    case 15
      refused = 'mollun of five dimensions';
      expected = 'The array cannot have more than 4 dimensions';
      x = mollun(ones(5, 3, 1, 1, 2), ones(5, 3));
    case 16
      refused = 'mollun with sparse weights';
      expected = 'Sparse arrays are not supported';
      x = mollun(ones(3), sparse(eye(3)));
    case 17
      refused = 'mollun with transposed weights';
      expected = 'Inputs must have the same size';
      x = mollun(ones(5, 3), ones(3, 5));
    case 18
      refused = 'mollun with a scalar weight';
      expected = 'Inputs must have the same size';
      x = mollun(ones(5, 3), 1);
    case 19
      refused = 'mollun of an array with no page';
      expected = 'Inputs with a third or fourth dimension of 0 have no data to fit';
      x = mollun(zeros(2, 2, 0), zeros(2, 2, 0));
  end
catch err
  message = err.message;
end
end

%!test
%! [passed, failed] = tarvex_mollun_check();
%! assert (passed > 0 && failed == 0)

function varargout = tarvex_mollun_check(varargin)
%TARVEX_MOLLUN_CHECK Check that tarvex and mollun give their released bits here.
%   TARVEX_MOLLUN_CHECK calls tarvex and mollun, as found on the path, on a
%   fixed set of cases (worked examples, ties, NaN with and without payloads,
%   infinities, signed zeros, zero and negative weights, shapes and long
%   random walks) and compares every element of every result, bit for bit,
%   with the bits stored in tarvex_mollun_check_bits.txt beside this file.
%   It also checks that no input changes and that each refusal gives its
%   message. It prints one line for each group of cases, a line for each
%   case that fails, and last 'N passed, M failed'. When a case fails, it
%   then ends with an error, so that a batch run (octave --eval, a host's
%   batch mode, a script) fails too.
%
%   Run it once after installing. Any failure means that the plug-ins on the
%   path do not give, on this host, the results they were released with.
%
%   When tarvex or mollun on the path is not a plug-in that runs here (only
%   its help file is found, as when a folder of plug-ins for another host is
%   on the path; nothing is found; or the plug-in does not load), it runs no
%   case and ends with one error that says which and what to install.
%
%   [PASSED, FAILED] = TARVEX_MOLLUN_CHECK returns the two counts instead of
%   ending with an error; where the plug-ins do not run here, it prints that
%   one line and counts every case as failed.
%   TARVEX_MOLLUN_CHECK(FILE) takes the cases and their bits from FILE.
%   TARVEX_MOLLUN_CHECK(..., 'quiet') prints nothing; the error that a
%   failure ends with then gives the counts and the first case that failed.
%
%   Version @PROJECT_VERSION@

quiet = any(strcmp(varargin, 'quiet'));
files = varargin(~strcmp(varargin, 'quiet'));
if isempty(files)
  cases_file = fullfile(fileparts(mfilename('fullpath')), 'tarvex_mollun_check_bits.txt');
else
  cases_file = files{1};
end
lines = regexp(fileread(cases_file), '\r?\n', 'split');
lines = lines(~cellfun('isempty', lines) & ~strncmp(lines, '%', 1));
refusals = refusal_list();

why = not_the_plugins();
if ~isempty(why)
  if nargout > 0
    say(quiet, '%s\n', why);
    varargout = {0, numel(lines) + size(refusals, 1)};
    return
  end
  error('tarvex_mollun_check:notLoaded', '%s\n', why);
end

groups = {};
passes = [];
failures = [];
failed_cases = {};
for k = 1:numel(lines)
  tokens = regexp(lines{k}, ' ', 'split');
  [y, next] = read_array(tokens, 4);
  [second, next] = read_array(tokens, next);
  expected = read_array(tokens, next);
  problem = check_call(tokens{1}, y, second, expected);
  [groups, passes, failures] = tally(groups, passes, failures, tokens{2}, problem);
  if ~isempty(problem)
    failed_cases{end + 1} = sprintf('%s, %s: %s', tokens{1}, tokens{3}, problem);
    say(quiet, '  FAILED: %s\n', failed_cases{end});
  end
end

for k = 1:size(refusals, 1)
  [refused, expected, outputs, call] = refusals{k, :};
  message = refusal_message(outputs, call);
  problem = '';
  name = strtok(refused);
  if ~strcmp(message, expected) && ~strcmp(message, [name ': ' expected])
    problem = sprintf('gives ''%s'', expected ''%s''', message, expected);
    failed_cases{end + 1} = sprintf('%s: %s', refused, problem);
    say(quiet, '  FAILED: %s\n', failed_cases{end});
  end
  [groups, passes, failures] = tally(groups, passes, failures, 'refusals', problem);
end

for g = 1:numel(groups)
  say(quiet, '%-20s %d passed, %d failed\n', [strrep(groups{g}, '-', ' ') ':'], passes(g), failures(g));
end
summary = sprintf('%d passed, %d failed', sum(passes), sum(failures));
say(quiet, '%s\n', summary);
if nargout > 0
  varargout = {sum(passes), sum(failures)};
elseif ~isempty(failed_cases)
  if quiet
    error('tarvex_mollun_check:failed', 'tarvex_mollun_check: %s; the first: %s\n', summary, ...
          failed_cases{1});
  end
  error('tarvex_mollun_check:failed', ['tarvex_mollun_check: %d of %d cases failed: tarvex and ' ...
        'mollun on the path do not give their released results here\n'], ...
        numel(failed_cases), sum(passes) + sum(failures));
end
end

function say(quiet, varargin)
% Prints as fprintf does, unless QUIET.
if ~quiet
  fprintf(varargin{:});
end
end

function why = not_the_plugins()
% Says in one line why tarvex or mollun, as found on the path, is not a
% plug-in that runs in this host, and what to install instead; or nothing.
version = '@PROJECT_VERSION@';
if exist('OCTAVE_VERSION', 'builtin') ~= 0
  remedy = sprintf(['in Octave, install the package: pkg install ' ...
                    'tarvex-mollun-%s.tar.gz, then pkg load tarvex-mollun'], version);
else
  systems = {'mexw64', 'win64'; 'mexa64', 'linux64'};
  system = systems(strcmp(systems(:, 1), mexext), 2);
  if isempty(system)
    remedy = ['no release ZIP holds plug-ins for this system (' mexext ...
              '): build them from the sources'];
  else
    remedy = sprintf(['add to the path the folder of the ZIP for this system, ' ...
                      'tarvex-mollun-%s-%s.zip'], version, system{1});
  end
end
why = '';
for name = {'tarvex', 'mollun'}
  name = name{1};
  % Finding a plug-in that cannot load, or calling it, may raise an error
  % of the host's own, in several lines.
  try
    kind = exist(name);
    file = which(name);
    if kind == 3
      x = feval(name, 1, 1);
    end
  catch err
    kind = -1;
    file = regexprep(err.message, '\s*\n\s*', ' ');
  end
  switch kind
    case -1
      why = sprintf('%s does not load here (%s)', name, file);
    case 0
      why = sprintf('%s is not on the path: the plug-ins are not installed here', name);
    case 2
      why = sprintf('%s here is its help file %s, not a plug-in (%s)', name, file, ...
                    plugins_beside(file, name));
    case 3
      % A plug-in that runs here.
    otherwise
      why = sprintf('%s here is not a plug-in but %s', name, file);
  end
  if ~isempty(why)
    why = sprintf('tarvex_mollun_check: %s; %s.', why, remedy);
    return
  end
end
end

function text = plugins_beside(file, name)
% Names the plug-ins of NAME for other hosts in the folder of FILE.
hosts = {'mexw64', 'a MATLAB-style host on 64-bit Windows'; ...
         'mexa64', 'a MATLAB-style host on 64-bit Linux'; ...
         'mex', 'GNU Octave'};
found = {};
for h = 1:size(hosts, 1)
  plugin = [name '.' hosts{h, 1}];
  if ~strcmp(hosts{h, 1}, mexext) && exist(fullfile(fileparts(file), plugin), 'file')
    found{end + 1} = sprintf('%s beside it is for %s', plugin, hosts{h, 2});
  end
end
if isempty(found)
  text = 'no plug-in for this host is beside it';
else
  text = [strjoin(found, ', '), ', which this host cannot load'];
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

function refusals = refusal_list()
% The refused calls: what each is, the message it must give, the number of
% outputs it asks for and the call itself.
refusals = {
  'tarvex with one input', 'This function takes 2 inputs', 1, @() tarvex(1)
  'tarvex with three inputs', 'This function takes 2 inputs', 1, @() tarvex(1, 1, 1)
  'tarvex with no output', 'This function gives 1 output', 0, @() tarvex(1, 1)
  'tarvex with two outputs', 'This function gives 1 output', 2, @() tarvex(1, 1)
  'tarvex of a complex array', 'Complex values not supported', 1, @() tarvex(complex(1, 0), 1)
  'tarvex of a single array', 'The template type does not match the matrix typed', 1, ...
    @() tarvex(single([1 2]), 1)
  'tarvex of five dimensions', 'The array cannot have more than 4 dimensions', 1, ...
    @() tarvex(ones(2, 1, 1, 1, 2), 1)
  'tarvex of a sparse array', 'Sparse arrays are not supported', 1, @() tarvex(sparse([1 0; 0 2]), 1)
  'mollun with one input', 'This function takes 2 input', 1, @() mollun(ones(5, 3))
  'mollun with three inputs', 'This function takes 2 input', 1, @() mollun(1, 2, 3)
  'mollun with no output', 'This function gives 1 output', 0, @() mollun(ones(5, 3), ones(5, 3))
  'mollun with two outputs', 'This function gives 1 output', 2, @() mollun(ones(5, 3), ones(5, 3))
  'mollun of complex data and int32 weights', 'Complex values not supported', 1, ...
    @() mollun(complex(ones(5, 3)), int32(ones(5, 3)))
  'mollun with int32 weights', 'The template type does not match the matrix typed', 1, ...
    @() mollun(ones(5, 3), int32(ones(5, 3)))
  'mollun of five dimensions', 'The array cannot have more than 4 dimensions', 1, ...
    @() mollun(ones(5, 3, 1, 1, 2), ones(5, 3))
  'mollun with sparse weights', 'Sparse arrays are not supported', 1, @() mollun(ones(3), sparse(eye(3)))
  'mollun with transposed weights', 'Inputs must have the same size', 1, @() mollun(ones(5, 3), ones(3, 5))
  'mollun with a scalar weight', 'Inputs must have the same size', 1, @() mollun(ones(5, 3), 1)
  'mollun of an array with no page', 'Inputs with a third or fourth dimension of 0 have no data to fit', 1, ...
    @() mollun(zeros(2, 2, 0), zeros(2, 2, 0))
};
end

function message = refusal_message(outputs, call)
% Makes CALL, asking for OUTPUTS results; the message it gave, or '' if none.
message = '';
try
  switch outputs
    case 0
      call();
    case 1
      x = call();
    otherwise
      [x, z] = call();
  end
catch err
  message = err.message;
end
end

%!test
%! tarvex_mollun_check ('quiet');

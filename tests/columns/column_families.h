// The columns that the tests, the benchmarks and the fuzzers' generator fit:
// families of values and of weights, looked up by name, and the one source
// of random draws they are all made from.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// splitmix64: a small generator whose sequence is fixed by its seed, so that
// a seed makes the same column with every standard library (whose
// distributions may differ). Its integer and unit draws are exact; normal()
// goes through the C library's log and cos.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit();
    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    // Uniform in 0 ... count - 1.
    uint32_t below(uint32_t count) { return static_cast<uint32_t>(next() % count); }
    bool oneIn(uint32_t count) { return below(count) == 0; }
    // Standard normal (Box-Muller, two unit draws).
    double normal();

private:
    uint64_t state_;
};

// The row that a value family makes, and what it carries down the column.
struct ValueRow {
    int32_t i, m;  // the row and the column's length
    double u;      // a unit draw made for the row before any of the family's own
    int knob;      // the family's parameter (each family says what it sets)
    double level;  // carried from row to row (walks, steps); 0 at the top
};

// A family of columns of values. Each row's value is drawn in turn; with
// `hold` rows or more, each value is then held for 1 to `hold` rows (most
// stretches short, a few long), giving stretches of equal values.
struct ValueFamily {
    const char* name;
    double (*row)(Random&, ValueRow&);
    int knob;      // as the family is listed
    int32_t hold;  // as listed; 0: every row draws its own value
    std::vector<double> make(Random& random, int32_t m) const { return make(random, m, knob, hold); }
    std::vector<double> make(Random& random, int32_t m, int knobAs, int32_t holdAs) const;
};

// A family of columns of weights.
struct WeightRow {
    int32_t i;
    double held;  // carried from row to row; 1 at the top
};

struct WeightFamily {
    const char* name;
    double (*row)(Random&, WeightRow&);
    std::vector<double> make(Random& random, int32_t m) const;
};

// The column of m rows whose row i is value(i).
template <typename Value>
std::vector<double> generate(int32_t m, const Value& value) {
    std::vector<double> column(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) column[i] = value(i);
    return column;
}

// Every family, in a fixed order, and each by its name (an unknown name
// throws std::out_of_range, naming it).
const std::vector<ValueFamily>& valueFamilies();
const std::vector<WeightFamily>& weightFamilies();
const ValueFamily& valueFamily(std::string_view name);
const WeightFamily& weightFamily(std::string_view name);

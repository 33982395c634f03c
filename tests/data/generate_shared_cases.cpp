// Writes shared_cases.txt, the inputs that every build's suite (Linux,
// Windows under Wine, GNU Octave) runs through both plug-ins so that their
// results can be compared bit for bit:
//
//   build/bin/generate_shared_cases > tests/data/shared_cases.txt
//
// The random cases come from a fixed seed of std::mt19937_64, whose sequence
// the C++ standard fixes; every double is made from its raw bits, so the file
// is the same wherever the generator runs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
uint64_t toBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Unusual doubles: NaNs of both signs and with payloads (one signalling),
// subnormals, the extremes, signed zeros.
const double negativeNaN = fromBits(0xfff8000000000000);
const double payloadNaN = fromBits(0x7ff8000000000123);
const double signallingNaN = fromBits(0x7ff0000000000001);
const double tiny = fromBits(1);                        // the smallest subnormal
const double subnormal = fromBits(0x000fffffffffffff);  // the largest subnormal
const double smallest = std::numeric_limits<double>::min();
const double largest = std::numeric_limits<double>::max();

using Extents = std::vector<int>;

size_t countOf(const Extents& extents) {
    size_t count = 1;
    for (int extent : extents) count *= static_cast<size_t>(extent);
    return count;
}

std::string hexOf(double value) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(toBits(value)));
    return hex;
}

// "2x3" and the elements, each as " " and its bit pattern.
std::string field(const Extents& extents, const std::vector<double>& values) {
    std::string text;
    for (size_t k = 0; k < extents.size(); ++k) text += (k ? "x" : "") + std::to_string(extents[k]);
    if (values.size() != countOf(extents)) {
        std::fprintf(stderr, "values do not fill the extents %s\n", text.c_str());
        std::exit(1);
    }
    for (double value : values) text += " " + hexOf(value);
    return text;
}

void tarvex(const std::string& name, const Extents& extents, const std::vector<double>& y,
            double a) {
    std::printf("tarvex %s %s %s\n", name.c_str(), field(extents, y).c_str(), hexOf(a).c_str());
}

void mollun(const std::string& name, const Extents& yExtents, const std::vector<double>& y,
            const Extents& wExtents, const std::vector<double>& w) {
    std::printf("mollun %s %s %s\n", name.c_str(), field(yExtents, y).c_str(),
                field(wExtents, w).c_str());
}

// A column vector's extents.
Extents column(const std::vector<double>& values) { return {static_cast<int>(values.size()), 1}; }

std::mt19937_64 random(20261218);

// Uniform in [low, high), from 53 random bits.
double uniform(double low, double high) {
    return low + (high - low) * std::ldexp(static_cast<double>(random() >> 11), -53);
}
size_t below(size_t bound) { return static_cast<size_t>(random() % bound); }

// n values of one of several characters: spread over a scale, drawn from a
// few values (ties), mixed with subnormals, or mixed with non-finite ones.
std::vector<double> values(size_t n, int character) {
    std::vector<double> v(n);
    const double scale = std::ldexp(1.0, static_cast<int>(below(40)) - 20);
    const double few[] = {-1, 0, 0.5, 1, 1, 2};
    const double odd[] = {nan, inf, -inf, negativeNaN, tiny, -0.0};
    for (double& value : v) {
        switch (character) {
            case 0:
                value = uniform(-scale, scale);
                break;
            case 1:
                value = few[below(6)];
                break;
            case 2:
                value = below(2) ? fromBits(random() & 0x000fffffffffffff) : uniform(-1, 1);
                break;
            default:
                value = below(8) ? uniform(-3, 3) : odd[below(6)];
                break;
        }
    }
    return v;
}

// Weights of every sign: positive, zero, negative, and sometimes odd ones.
std::vector<double> weights(size_t n, int character) {
    std::vector<double> w(n);
    for (double& weight : w) {
        switch (character) {
            case 0:
                weight = uniform(0.01, 5);
                break;
            case 1:
                weight = below(4) ? uniform(0.01, 5) : 0.0;
                break;
            case 2:
                weight = uniform(-2, 5);
                break;
            default:
                weight = below(10) ? uniform(-1, 3) : (below(2) ? inf : nan);
                break;
        }
    }
    return w;
}

void adversarialProjections() {
    // Worked examples and every tie decision of the passes.
    tarvex("dropsTwoInOneScan", {1, 5}, {0.5, 0.25, 1, -0.5, 1.5}, 1);
    tarvex("backwardPassReadmits", {1, 3}, {0, 0.875, 1.75}, 1);
    tarvex("dropsAnEntryEqualToTau", {1, 5}, {0, 1, 1.5, 0.5, 2.5}, 2);
    tarvex("allEqual", {2, 2}, {2, 2, 2, 2}, 1);
    tarvex("resetsAtEquality", {3, 1}, {-100, 1, 2}, 1);
    tarvex("resetTestTies", {1, 3}, {-8, -1, 0}, 7);
    tarvex("admissionTies", {1, 3}, {0, -1, 0}, 1);
    tarvex("readmissionTies", {2, 2}, {0, -2, -1, 2}, 3);
    tarvex("eliminationKeepTies", {1, 4}, {-5, -7, -2, 1}, 7);
    tarvex("outputTiesAtInfinity", {1, 2}, {1, inf}, -inf);
    tarvex("scalar", {1, 1}, {5}, 1);
    // Radii of every kind.
    const struct {
        const char* name;
        double a;
    } radii[] = {{"zero", 0.0},
                 {"minusZero", -0.0},
                 {"negative", -1.5},
                 {"plusInfinity", inf},
                 {"minusInfinity", -inf},
                 {"nan", nan},
                 {"negativeNaN", negativeNaN},
                 {"subnormal", tiny},
                 {"largest", largest},
                 {"tinyNormal", 1e-300}};
    for (const auto& radius : radii)
        tarvex(std::string("radius_") + radius.name, {2, 3}, {0.5, 0.25, 1, -0.5, 1.5, 3},
               radius.a);
    // Non-finite elements, first and later.
    tarvex("nanFirst", {1, 3}, {nan, 1, 2}, 1);
    tarvex("nanLater", {1, 4}, {1, nan, 2, payloadNaN}, 1);
    tarvex("signallingNaN", {1, 3}, {1, signallingNaN, 2}, 1);
    tarvex("minusInfinityFirst", {1, 3}, {-inf, 1, 2}, 1);
    tarvex("minusInfinityLater", {1, 3}, {1, -inf, 2}, 1);
    tarvex("plusInfinity", {1, 3}, {1, inf, 2}, 1);
    // Subnormals and extremes.
    tarvex("subnormals", {1, 4}, {tiny, subnormal, 0, -tiny}, tiny);
    tarvex("subnormalRadius", {1, 3}, {smallest, subnormal, 3 * tiny}, subnormal);
    tarvex("radiusLostAgainstTheLargest", {1, 3}, {1e20, 1, 2}, 1);
    tarvex("extremes", {1, 4}, {largest, -largest, largest / 2, 0}, largest);
    tarvex("signedZeros", {1, 4}, {-0.0, 0.0, -0.0, 0.0}, 1);
    // Shapes, empty ones among them.
    tarvex("threeD", {2, 3, 4}, values(24, 0), 3);
    tarvex("fourD", {2, 2, 2, 3}, values(24, 1), 2);
    tarvex("trailingOnes", {3, 1, 1, 2}, values(6, 0), 1);
    tarvex("emptyRows", {0, 3}, {}, 1);
    tarvex("emptyMiddle", {3, 0, 2}, {}, 1);
}

void adversarialFits() {
    const std::vector<std::vector<double>> columns = {{3, 2, 1},
                                                      {1, 3, 2, 4},
                                                      {2, 2, 1},
                                                      {1, 2, 3, 4, 5, 0},
                                                      {3, 1, 3, 0.2},
                                                      {0.3, 0.1, 0.2},
                                                      {inf, 0},
                                                      {3, 2, nan},
                                                      {3, nan, 2, 1},
                                                      {nan, 2, 1},
                                                      {inf, 5, -inf},
                                                      {-inf, -inf, 1},
                                                      {tiny, 0, -tiny, subnormal},
                                                      {largest, largest, -largest},
                                                      {-0.0, 0.0, -0.0}};
    for (size_t k = 0; k < columns.size(); ++k)
        mollun("column" + std::to_string(k), column(columns[k]), columns[k], column(columns[k]),
               std::vector<double>(columns[k].size(), 1.0));
    // Weights: zero, negative, summing to zero, NaN read and unread, infinite,
    // subnormal.
    mollun("zeroWeight", {3, 1}, {5, 2, 1}, {3, 1}, {0, 1, 1});
    mollun("negativeWeight", {2, 1}, {2, 1}, {2, 1}, {2, -1});
    mollun("weightsSumToZero", {2, 1}, {2, 1}, {2, 1}, {1, -1});
    mollun("unreadNaNWeight", {3, 1}, {3, 2, 5}, {3, 1}, {1, 1, nan});
    mollun("readNaNWeight", {3, 1}, {3, 1, 5}, {3, 1}, {nan, 1, 1});
    mollun("zeroTotals", {3, 1}, {2, 1, 3}, {3, 1}, {0, 0, 1});
    mollun("infiniteWeight", {3, 1}, {3, 1, 0}, {3, 1}, {inf, 1, 1});
    mollun("subnormalWeights", {3, 1}, {3, 2, 1}, {3, 1}, {tiny, subnormal, tiny});
    mollun("nanInTheLastRowWeighted", {4, 1}, {2, 1, 0, nan}, {4, 1}, {1, 2, 3, 1});
    // Pages, one row, empty.
    mollun("yPages", {2, 2, 2}, {3, 1, 2, 0, 9, -9, 8, -8}, {2, 2}, {1, 1, 1, 1});
    mollun("wPages", {2, 2}, {3, 1, 2, 0}, {2, 2, 2}, {1, 1, 1, 1, nan, nan, nan, nan});
    {
        // Drawn in the order in which the data file was first written.
        const std::vector<double> w = weights(12, 0);
        mollun("fourDPages", {3, 2, 1, 2}, values(12, 0), {3, 2, 2}, w);
    }
    mollun("oneRow", {1, 4}, {4, -1, nan, 2}, {1, 4}, {nan, 0, -1, inf});
    mollun("oneRowPages", {1, 3, 2}, {4, 2, 9, -1, -2, -3}, {1, 3}, {0, 0, 0});
    mollun("noRows", {0, 4}, {}, {0, 4}, {});
    mollun("noColumns", {4, 0}, {}, {4, 0}, {});
}

void randomCases() {
    for (int trial = 0; trial < 24; ++trial) {
        const size_t n = 1 + below(trial < 12 ? 12 : 300);
        const Extents extents =
            below(2) ? Extents{1, static_cast<int>(n)} : Extents{static_cast<int>(n), 1};
        // Drawn in the order in which the data file was first written.
        double a;
        if (trial % 6 == 5) {
            a = uniform(-2, 0);
        } else {
            const int exponent = static_cast<int>(below(20)) - 5;
            a = std::ldexp(uniform(0.5, 1), exponent);
        }
        tarvex("random" + std::to_string(trial), extents, values(n, trial % 4), a);
    }
    for (int trial = 0; trial < 24; ++trial) {
        const int rows = 2 + static_cast<int>(below(trial < 12 ? 6 : 80));
        const int cols = 1 + static_cast<int>(below(4));
        const size_t count = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        std::vector<double> y = values(count, trial % 4 == 3 ? 1 : trial % 4);
        // A rising trend under the noise, so that runs of every length occur.
        for (size_t k = 0; k < count; ++k)
            y[k] = y[k] + 0.05 * static_cast<double>(k % static_cast<size_t>(rows));
        mollun("random" + std::to_string(trial), {rows, cols}, y, {rows, cols},
               weights(count, (trial / 4) % 4));
    }
}

}  // namespace

int main() {
    std::printf(
        "# Inputs that every build's suite runs through both plug-ins; their results are\n"
        "# compared bit for bit across builds. Written by generate_shared_cases.cpp.\n"
        "# One case a line; extents as 2x3, then that many doubles as hex bit patterns:\n"
        "#   tarvex NAME Y-EXTENTS Y-DOUBLES... RADIUS\n"
        "#   mollun NAME Y-EXTENTS Y-DOUBLES... W-EXTENTS W-DOUBLES...\n");
    adversarialProjections();
    adversarialFits();
    randomCases();
}

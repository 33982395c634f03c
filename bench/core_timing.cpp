// Times the isotonic core beside the linear PAVA on one column of each of
// four families, without Google Benchmark, so that the same source runs as a
// Linux program and as a Windows one (under Wine) on the same machine.
// Prints a table of medians and a checksum of the fit's bits, which the two
// builds must share. Usage: core_timing [REPEATS] (odd, default 11).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "buffer_view.h"
#include "isotonic_columns.h"
#include "machine.h"
#include "yardsticks.h"

namespace {

enum class Weights { unit, uneven };

// A family of columns: row i of m from the row above and the draws.
struct Family {
    const char* label;
    Weights weights;
    double (*value)(int32_t i, int32_t m, double above, std::mt19937_64& random);
};

double gaussian(std::mt19937_64& random) { return std::normal_distribution<double>(0, 1)(random); }

double uniform(std::mt19937_64& random) { return std::uniform_real_distribution<double>(0, 1)(random); }

const Family kFamilies[] = {
    {"random walk, unit weights", Weights::unit,
     [](int32_t, int32_t, double above, std::mt19937_64& r) { return above + gaussian(r); }},
    {"random walk, uneven weights", Weights::uneven,
     [](int32_t, int32_t, double above, std::mt19937_64& r) { return above + gaussian(r); }},
    {"trend plus noise, unit weights", Weights::unit,
     [](int32_t i, int32_t m, double, std::mt19937_64& r) { return static_cast<double>(i) / m + gaussian(r); }},
    // 1 with a probability that rises along the column on a logistic curve.
    {"calibration labels, uneven weights", Weights::uneven,
     [](int32_t i, int32_t m, double, std::mt19937_64& r) {
         return uniform(r) < 1 / (1 + std::exp(4 - 8.0 * (i + 1) / m)) ? 1.0 : 0.0;
     }},
};

struct Column {
    std::vector<double> y, w;
};

// The same column on every build: the draws are the standard library's,
// seeded by the size. (Not the shared column families: their normal draws
// go through the C library's log and cos, whose last bits differ between
// glibc and the Windows runtime, and a random walk carries a difference down
// the column, so the two builds would fit other columns and their checksums
// could not be compared.)
Column makeColumn(const Family& family, int32_t m) {
    std::mt19937_64 random(static_cast<uint64_t>(m) * 31 + 1);
    Column column{std::vector<double>(m), std::vector<double>(m, 1.0)};
    for (int32_t i = 0; i < m; ++i) {
        column.y[i] = family.value(i, m, i == 0 ? 0.0 : column.y[i - 1], random);
        if (family.weights == Weights::uneven) column.w[i] = 0.1 + 1.9 * uniform(random);
    }
    return column;
}

// Milliseconds of one call of `body`.
template <typename Body>
double milliseconds(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// FNV-1a over the bits of the fit.
uint64_t checksum(const std::vector<double>& x) {
    uint64_t hash = 14695981039346656037ull;
    for (double value : x) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int byte = 0; byte < 8; ++byte) hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 11;
    if (repeats < 1 || repeats % 2 == 0) {
        std::fprintf(stderr, "usage: core_timing [REPEATS], an odd count\n");
        return 2;
    }
    std::printf("%s build; %s; medians of %d calls, fit and PAVA interleaved\n",
#if defined(_WIN32)
                "Windows",
#else
                "Linux",
#endif
                dispatchedFeatures().c_str(), repeats);
    std::printf("| column | rows | fit, ms | linear PAVA, ms | ratio | fit's checksum |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (const Family& family : kFamilies) {
        for (int32_t m : {100000, 1000000}) {
            Column column = makeColumn(family, m);
            std::vector<double> x(m), pavaX(m);
            const MatrixView<double> y = bufferView(column.y.data(), m, 1, m);
            const MatrixView<double> w = bufferView(column.w.data(), m, 1, m);
            MatrixView<double> xView = bufferView(x.data(), m, 1, m);
            LinearPava pava(m);
            std::vector<double> fitTimes, pavaTimes;
            for (int k = 0; k < repeats; ++k) {
                fitTimes.push_back(milliseconds([&] { isotonicColumns(xView, y, w); }));
                pavaTimes.push_back(milliseconds([&] { pava.fit(column.y.data(), column.w.data(), pavaX.data(), m); }));
            }
            const double fit = median(fitTimes), linear = median(pavaTimes);
            std::printf("| %s | 10^%d | %.2f | %.2f | %.2f | %016llx |\n", family.label,
                        static_cast<int>(std::lround(std::log10(m))), fit, linear, fit / linear,
                        static_cast<unsigned long long>(checksum(x)));
        }
    }
    return 0;
}

#include "isotonic_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "buffer_view.h"
#include "reference_cores.h"
#include "support.h"

namespace {

MatrixView<double> viewOf(const host::Array& array) {
    MatrixView<double> view;
    EXPECT_EQ(bindMessage(view, array.get()), "");
    return view;
}

TEST(IsotonicColumns, EachViewIsAddressedWithItsOwnColumnStride) {
    // Rows below the third hold values that would change every fit if read.
    host::Array y = host::makeDouble({5, 3}, {3, 2, 1, -100, -100,  //
                                              1, 3, 2, -100, -100,  //
                                              2, 1, 4, -100, -100});
    host::Array w = host::makeDouble({4, 3}, {1, 1, 1, 1000,  //
                                              1, 1, 1, 1000,  //
                                              1, 3, 1, 1000});
    // x is the leading 3 x 3 block of a 6 x 3 buffer: its column stride (6)
    // differs from its row count and from y's and w's strides, and the rows
    // below its block must keep their 7s.
    host::Array buffer = host::makeDouble({6, 3}, std::vector<double>(18, 7.0));
    MatrixView<double> x = viewOf(buffer);
    x.dims[0] = 3;
    isotonicColumns(x, viewOf(y), viewOf(w));
    EXPECT_EQ(bitsOf(host::doubles(buffer.get())), bitsOf({2, 2, 2, 7, 7, 7,      //
                                                           1, 2.5, 2.5, 7, 7, 7,  //
                                                           1.25, 1.25, 4, 7, 7, 7}));
}

TEST(IsotonicColumns, OneRowIsCopiedFromTheFirstPageAndNothingBeyondXIsWritten) {
    host::Array y = host::makeDouble({1, 3, 2}, {4, 2, 9, -1, -2, -3});
    host::Array w = host::makeDouble({1, 3, 2}, {0, 0, 0, 0, 0, 0});
    host::Array buffer = host::makeDouble({1, 5}, {7, 7, 7, 7, 7});
    MatrixView<double> x = viewOf(buffer);
    x.dims[1] = 3;  // a view of the leading 1 x 3 block
    isotonicColumns(x, viewOf(y), viewOf(w));
    EXPECT_EQ(bitsOf(host::doubles(buffer.get())), bitsOf({4, 2, 9, 7, 7}));
}

TEST(IsotonicColumns, NoRowsOrNoColumnsWriteNothing) {
    host::Array y = host::makeDouble({2, 2}, {2, 1, 4, 3});
    for (int32_t rows : {0, 1, 2}) {
        for (int32_t columns : {0, 1}) {
            if (rows > 0 && columns > 0) continue;
            host::Array buffer = host::makeDouble({2, 2}, {7, 7, 7, 7});
            MatrixView<double> x = viewOf(buffer);
            x.dims[0] = rows;
            x.dims[1] = columns;
            isotonicColumns(x, viewOf(y), viewOf(y));
            EXPECT_EQ(host::doubles(buffer.get()), (std::vector<double>{7, 7, 7, 7}));
        }
    }
}

// A NaN the fit makes of numbers has x86's bits on every processor; a NaN
// from the input keeps its payload. Each column is fitted as one short
// column and, repeated, as a long one that the dense passes take.
TEST(IsotonicColumns, NaNsHaveTheSameBitsOnEveryProcessor) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const uint64_t created = 0xfff8000000000000;
    const double payload = std::nan("7");
    struct Case {
        const char* name;
        double values[2];
        double weights[2];
        uint64_t bits;
    };
    const Case cases[] = {
        {"weights and weighted values sum to zero", {2, 1}, {0, 0}, created},
        {"infinities cancel in the weighted total", {kInf, -kInf}, {1, 1}, created},
        {"zero weight times an infinity", {kInf, 0}, {0, 1}, created},
        {"a NaN weight", {2, 1}, {payload, 1}, bitsOf(payload)},
        {"a NaN weight after a created NaN", {kInf, 0}, {0, payload}, created},
    };
    for (const Case& c : cases) {
        for (int32_t repeats : {1, 300}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << repeats << " times");
            std::vector<double> values, weights;
            for (int32_t r = 0; r < repeats; ++r) {
                values.insert(values.end(), c.values, c.values + 2);
                weights.insert(weights.end(), c.weights, c.weights + 2);
            }
            const int32_t m = 2 * repeats;
            host::Array y = host::makeDouble({m, 1}, values);
            host::Array w = host::makeDouble({m, 1}, weights);
            host::Array result = host::makeDouble({m, 1}, std::vector<double>(m, 0.0));
            MatrixView<double> x = viewOf(result);
            isotonicColumns(x, viewOf(y), viewOf(w));
            EXPECT_EQ(bitsOf(host::doubles(result.get())), std::vector<uint64_t>(m, c.bits));
        }
    }
}

#if defined(__linux__)
// The fit's peak stack: the dense passes' blocks (about 100 KB with four
// lanes) and the run list of the later passes (about 100 KB) are in frames
// of their own, never on the stack at once. A fit on a thread with 160 KB of
// stack takes each (a column whose dense passes are followed by revisit
// passes); both at once would not fit. Sanitizers'
// frames are larger: there the stack is 1 MB.
TEST(IsotonicColumns, AFitRunsOnAThreadWithA160KBStack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr size_t kStack = size_t{1} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr size_t kStack = size_t{1} << 20;
#else
    constexpr size_t kStack = 160 * 1024;
#endif
#else
    constexpr size_t kStack = 160 * 1024;
#endif
    struct Fit {
        std::vector<double> y, w, x, plain;
    } fit;
    const int32_t m = 40000;
    double level = 0;
    for (int32_t i = 0; i < m; ++i) {
        // Trend plus alternating noise (dense passes), then a random-walk
        // like tail of long runs (revisits).
        level += i < m / 2 ? 0.001 : (i % 3000 < 2000 ? -0.25 : 0.5);
        fit.y.push_back(level + (i < m / 2 ? (i % 2 ? 1.0 : -1.0) : 0.0));
        fit.w.push_back(1.0 + 0.25 * (i % 4));
    }
    fit.x.assign(m, 0.0);
    fit.plain.assign(m, 0.0);
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStack), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        Fit& f = *static_cast<Fit*>(argument);
        const int32_t rows = static_cast<int32_t>(f.y.size());
        MatrixView<double> x = bufferView(f.x.data(), rows, 1, rows);
        isotonicColumns(x, bufferView(f.y.data(), rows, 1, rows), bufferView(f.w.data(), rows, 1, rows));
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &fit), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    MatrixView<double> plain = bufferView(fit.plain.data(), m, 1, m);
    reference::isotonicColumns(plain, bufferView(fit.y.data(), m, 1, m), bufferView(fit.w.data(), m, 1, m));
    EXPECT_EQ(bitsOf(fit.x), bitsOf(fit.plain));
}
#endif

}  // namespace

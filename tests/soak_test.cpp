// Many calls of each plug-in through the stand-in host, successes and
// refusals mixed: every call gives what it should, and the process's memory
// stays flat from the end of the first tenth of the calls to the last call,
// so that nothing leaks per call. Usage: soak_test [calls per plug-in]
// (100000 by default; the long form takes 1000000).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "random_calls.h"
#include "support.h"

namespace {

long callsPerPlugin = 100000;

// The resident set of this process, in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
    if (statm) std::fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

// AddressSanitizer holds freed blocks back, so there the resident set grows
// by design; its leak check reports any leak at exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentSetComparable = false;
#else
constexpr bool residentSetComparable = true;
#endif

// A leak of one small block per call, 16 bytes or more, grows the resident
// set by several megabytes over the calls measured; the allocator's own
// churn on these small arrays stays far below this.
constexpr long allowedGrowth = 1 << 20;

TEST(Soak, EveryCallAsExpectedAndMemoryFlat) {
    const host::Plugin& tarvex = loadedPlugin("tarvex");
    const host::Plugin& mollun = loadedPlugin("mollun");
    std::mt19937_64 random(20261218);
    const long warmUp = callsPerPlugin / 10;
    long afterWarmUp = 0;
    long failures = 0;
    for (long k = 0; k < callsPerPlugin; ++k) {
        if (k == warmUp) afterWarmUp = residentBytes();
        for (const host::Plugin* plugin : {&tarvex, &mollun}) {
            const RandomCall call = randomCall(plugin == &tarvex ? "tarvex" : "mollun", random);
            const host::CallResult result = plugin->call(call.nlhs, pointersOf(call.inputs));
            if (result.error != call.expectedError && failures++ < 10)
                ADD_FAILURE() << "call " << k << ": \"" << result.error << "\", expected \""
                              << call.expectedError << "\"";
        }
    }
    const long atEnd = residentBytes();
    std::printf("resident set after %ld calls of each plug-in: %ld KiB; after %ld: %ld KiB\n",
                warmUp, afterWarmUp / 1024, callsPerPlugin, atEnd / 1024);
    EXPECT_EQ(failures, 0);
    if (!residentSetComparable) GTEST_SKIP() << "resident set not compared under AddressSanitizer";
    ASSERT_GT(afterWarmUp, 0);
    EXPECT_LE(atEnd - afterWarmUp, allowedGrowth);
}

// The stand-in host refuses to make an array of a class it does not know;
// the refusal must leave nothing behind, as the gateway fuzzer makes such
// requests all the time.
TEST(Soak, RefusedArrayMakersLeaveNothingBehind) {
    const long before = residentBytes();
    for (long k = 0; k < callsPerPlugin; ++k)
        EXPECT_THROW(host::makeArray(mxUNKNOWN_CLASS, {2, 2}), std::invalid_argument);
    if (residentSetComparable) {
        EXPECT_LE(residentBytes() - before, allowedGrowth);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) callsPerPlugin = std::atol(argv[1]);
    return RUN_ALL_TESTS();
}

// A gateway call allocates nothing on the heap itself: the only memory a
// call takes is what the host takes for the result.
//
// This executable defines malloc and its kin, forwarding them to glibc, and
// counts every allocation made while a gateway runs. It also interposes the
// host operations that bracket the gateway (host::beginCall, host::endCall)
// and those that allocate on the host's side (mxCreateNumericArray,
// mexErrMsgTxt): the executable comes first in the dynamic linker's search,
// so the plug-ins and the host's own libraries reach these definitions,
// which forward to the host's. Allocations inside a host operation are the
// host's; every other one during the gateway is the plug-in's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

struct AllocationCounts {
    bool inGateway = false;  // between beginCall and endCall
    int inHost = 0;          // depth of host operations called by the gateway
    int calls = 0;           // gateway calls seen
    int resultsCreated = 0;  // mxCreateNumericArray calls seen
    long byPlugin = 0;
    long byHost = 0;
};
AllocationCounts counts;

void countAllocation() {
    if (!counts.inGateway) return;
    if (counts.inHost > 0)
        ++counts.byHost;
    else
        ++counts.byPlugin;
}

// The host's own definition of an interposed operation.
template <typename Function>
Function hostDefinition(const char* symbol) {
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) std::abort();
    return reinterpret_cast<Function>(found);
}

// Counts the allocations of one gateway call, made through the host.
struct CallCounts {
    long byPlugin, byHost;
    int calls, resultsCreated;
    std::string error;
};
CallCounts countedCall(const char* plugin, const std::vector<const mxArray*>& inputs) {
    counts = AllocationCounts{};
    host::CallResult result = loadedPlugin(plugin).call(1, inputs);
    return {counts.byPlugin, counts.byHost, counts.calls, counts.resultsCreated, result.error};
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    countAllocation();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    countAllocation();
    void* pointer = __libc_memalign(alignment, size);
    if (!pointer) return ENOMEM;
    *out = pointer;
    return 0;
}
void free(void* pointer) { __libc_free(pointer); }

mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID classid,
                                  mxComplexity flag) {
    using Create = mxArray* (*)(mwSize, const mwSize*, mxClassID, mxComplexity);
    static const Create create = hostDefinition<Create>("mxCreateNumericArray_700");
    ++counts.resultsCreated;
    ++counts.inHost;
    mxArray* array = create(ndim, dims, classid, flag);
    --counts.inHost;
    return array;
}

// Never returns: the host's report unwinds the gateway, so the count stays
// with the host until the call ends.
void mexErrMsgTxt(const char* message) {
    using Report = void (*)(const char*);
    static const Report report = hostDefinition<Report>("mexErrMsgTxt");
    ++counts.inHost;
    report(message);
    std::abort();
}

}  // extern "C"

namespace host {

void beginCall() {
    static const auto begin = hostDefinition<void (*)()>("_ZN4host9beginCallEv");
    begin();
    ++counts.calls;
    counts.inGateway = true;
}

void endCall(const mxArray* kept) {
    static const auto end = hostDefinition<void (*)(const mxArray*)>("_ZN4host7endCallEPK11mxArray_tag");
    counts.inGateway = false;
    counts.inHost = 0;
    end(kept);
}

}  // namespace host

namespace {

// The count sees allocations made through new, as a plug-in's would be.
TEST(AllocationCount, SeesAnAllocationMadeThroughNew) {
    counts = AllocationCounts{};
    counts.inGateway = true;
    auto block = std::make_unique<double[]>(1000);
    counts.inGateway = false;
    EXPECT_NE(block.get(), nullptr);
    EXPECT_EQ(counts.byPlugin, 1);
}

struct GatewayCase {
    const char* name;
    const char* plugin;
    std::vector<host::Array> (*inputs)();
    const char* error;  // empty for a call that succeeds
};

void PrintTo(const GatewayCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> ramp(size_t n, double first) {
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = static_cast<double>(i) / static_cast<double>(n);
    if (n > 0) values[0] = first;
    return values;
}

std::vector<double> noisyTrend(size_t n) {
    std::vector<double> values(n);
    uint64_t state = 7;
    for (size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        values[i] = static_cast<double>(i) / static_cast<double>(n) +
                    static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    }
    return values;
}


class GatewayAllocations : public testing::TestWithParam<GatewayCase> {};

// Nothing but the host allocates during the call; the host was seen making
// the result, so the interposition was in place.
TEST_P(GatewayAllocations, OnlyTheHostAllocates) {
    const GatewayCase& c = GetParam();
    const std::vector<host::Array> inputs = c.inputs();
    const CallCounts counted = countedCall(c.plugin, pointersOf(inputs));
    EXPECT_EQ(counted.error, c.error);
    EXPECT_EQ(counted.calls, 1);
    EXPECT_EQ(counted.byPlugin, 0);
    if (std::string(c.error).empty()) {
        EXPECT_EQ(counted.resultsCreated, 1);
        EXPECT_GT(counted.byHost, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothPlugins, GatewayAllocations,
    testing::Values(
        GatewayCase{"TarvexOneElement", "tarvex",
                    [] { return arrays(host::makeScalar(5), host::makeScalar(1)); }, ""},
        GatewayCase{"TarvexEmpty", "tarvex",
                    [] { return arrays(host::makeDouble({0, 3}, {}), host::makeScalar(1)); }, ""},
        GatewayCase{"TarvexColumn", "tarvex",
                    [] { return arrays(host::makeDouble({1000, 1}, noisyTrend(1000)), host::makeScalar(1)); },
                    ""},
        GatewayCase{"TarvexFourDimensions", "tarvex",
                    [] {
                        return arrays(host::makeDouble({3, 4, 5, 6}, noisyTrend(360)),
                                      host::makeArray(mxINT32_CLASS, {1, 1}));
                    },
                    ""},
        // Large enough that the result is streamed past the cache.
        GatewayCase{"TarvexLarge", "tarvex",
                    [] {
                        return arrays(host::makeDouble({1 << 21, 2}, noisyTrend(size_t{1} << 22)),
                                      host::makeScalar(1e6));
                    },
                    ""},
        GatewayCase{"TarvexRefused", "tarvex",
                    [] { return arrays(host::makeArray(mxDOUBLE_CLASS, {2, 2}, true), host::makeScalar(1)); },
                    expected::complexValues},
        GatewayCase{"MollunOneRow", "mollun",
                    [] {
                        return arrays(host::makeDouble({1, 4}, {3, 1, 2, 0}),
                                      host::makeDouble({1, 4}, {1, 1, 1, 1}));
                    },
                    ""},
        GatewayCase{"MollunMatrix", "mollun",
                    [] {
                        return arrays(host::makeDouble({100, 50}, noisyTrend(5000)),
                                      host::makeDouble({100, 50}, std::vector<double>(5000, 1.0)));
                    },
                    ""},
        GatewayCase{"MollunNoisyColumn", "mollun",
                    [] {
                        return arrays(host::makeDouble({100000, 1}, noisyTrend(100000)),
                                      host::makeDouble({100000, 1}, ramp(100000, 1)));
                    },
                    ""},
        GatewayCase{"MollunEarlyOutlier", "mollun",
                    [] {
                        return arrays(host::makeDouble({20000, 1}, ramp(20000, 10)),
                                      host::makeDouble({20000, 1}, std::vector<double>(20000, 1.0)));
                    },
                    ""},
        GatewayCase{"MollunStaircase", "mollun",
                    [] {
                        std::vector<double> steps(2000);
                        for (size_t i = 0; i + 1 < steps.size(); ++i) steps[i] = static_cast<double>(i + 1);
                        return arrays(host::makeDouble({2000, 1}, steps),
                                      host::makeDouble({2000, 1}, std::vector<double>(2000, 1.0)));
                    },
                    ""},
        GatewayCase{"MollunRefused", "mollun",
                    [] {
                        return arrays(host::makeDouble({2, 2}, {1, 2, 3, 4}),
                                      host::makeDouble({2, 3}, {1, 1, 1, 1, 1, 1}));
                    },
                    "Inputs must have the same size"}),
    caseName<GatewayCase>);

}  // namespace

// The Linux plug-ins' own new[] (common/plugin_allocation.cpp), linked into
// this test in place of the C++ runtime's, as it is into each plug-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "host.h"

// A failed allocation ends the call through the host's error report, as
// every failure of a plug-in does, rather than throwing std::bad_alloc.
TEST(PluginAllocation, FailureIsReportedThroughTheHost) {
    volatile std::size_t tooLarge = SIZE_MAX / 2;
    try {
        void* block = ::operator new[](tooLarge);
        ::operator delete[](block);
        FAIL() << "half of the address space was allocated";
    } catch (const host::CallError& error) {
        EXPECT_STREQ(error.what(), "Out of memory");
    }
}

// A zero-sized new[] still gives distinct blocks, as new[] must.
TEST(PluginAllocation, ZeroSizedBlocksAreDistinct) {
    volatile std::size_t none = 0;
    void* first = ::operator new[](none);
    void* second = ::operator new[](none);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    ::operator delete[](first);
    ::operator delete[](second);
}

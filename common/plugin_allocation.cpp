// The plug-ins' own array allocation, their only use of the C++ runtime: the
// projection's scratch block when it is called in place. The block comes from
// the C heap, and a failed allocation is reported through the host's error
// call like every other failure, so no exception ever starts in a plug-in.
#include <cstdlib>
#include <new>

#include "mex_api.h"

void* operator new[](std::size_t size) {
    // Even a zero-sized new[] gives a distinct pointer.
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    mexErrMsgTxt("Out of memory");
}

void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// The stand-in host's own view of its arrays, shared by its libraries only.
#pragma once

#include <vector>

#include "host.h"

struct mxArray_tag {
    mxClassID classId = mxDOUBLE_CLASS;
    bool complex = false;
    bool sparse = false;
    std::vector<mwSize> dims;
    std::vector<unsigned char> real;  // column-major elements (non-zeros if sparse)
    std::vector<unsigned char> imag;  // same layout as `real`, complex arrays only
};

namespace host {

// Arrays created by a plug-in during a call are recorded from beginCall to
// endCall; endCall frees all of them except `kept` (the call's result).
HOST_API void beginCall();
HOST_API void endCall(const mxArray* kept);

}  // namespace host

// The stand-in host: makes host arrays for tests, loads a plug-in by its file
// name and calls its gateway the way a host does. It owns every array it
// makes, including each call's result, and frees them.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/mex_api.h"

#if defined(_WIN32)
#define HOST_API __declspec(dllexport)
#else
#define HOST_API __attribute__((visibility("default")))
#endif

namespace host {

// Thrown by mexErrMsgTxt: unwinds the gateway and becomes the call's error.
class HOST_API CallError : public std::runtime_error {
public:
    explicit CallError(const std::string& message);
    ~CallError() override;
};

struct HOST_API ArrayDeleter {
    void operator()(mxArray* array) const;
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// An array of any class with exactly these extents (any number of them,
// trailing ones kept), real or complex. Numeric, logical and char arrays are
// zero-filled. Cells, structs and function handles (make the latter 1 x 1)
// hold no numeric elements: their mxGetData is null and their mxGetScalar 0,
// so a plug-in that read them as numbers would fault at once.
HOST_API Array makeArray(mxClassID classId, const std::vector<mwSize>& dims, bool complex = false);
// A real double array holding `values` in column-major order.
HOST_API Array makeDouble(const std::vector<mwSize>& dims, const std::vector<double>& values);
HOST_API Array makeScalar(double value);
// A rows x cols sparse double array holding `values` as its non-zeros.
HOST_API Array makeSparse(mwSize rows, mwSize cols, const std::vector<double>& values);
// An array with these extents, which may be huge or negative, but no element
// storage (its data pointer is null): for calls that must be refused, or
// touch no element, before any element is read.
HOST_API Array makeShapeOnly(const std::vector<mwSize>& dims, mxClassID classId = mxDOUBLE_CLASS);
// The same array marked sparse: its elements are taken as its stored
// non-zeros, which is all that a sparse host array's buffer holds.
HOST_API Array asSparse(Array array);

// Extents as the host reports them, trailing ones beyond the second dropped.
HOST_API std::vector<mwSize> shapeOf(const mxArray* array);
// Every byte that describes the array: class, flags, extents and elements.
HOST_API std::vector<unsigned char> snapshot(const mxArray* array);
// The real elements of a double array.
HOST_API std::vector<double> doubles(const mxArray* array);
// The file name of plug-in `name` beside the running executable.
HOST_API std::string pluginPath(const std::string& name);

struct CallResult {
    Array output;       // plhs[0] of a successful call
    std::string error;  // the message of a refused call, empty on success
    bool ok() const { return error.empty(); }
};

// A plug-in loaded by its file name, whose gateway can be called.
class HOST_API Plugin {
public:
    explicit Plugin(const std::string& path);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Calls the gateway with these inputs and `nlhs` requested outputs.
    CallResult call(int nlhs, const std::vector<const mxArray*>& inputs) const;

private:
    void* library_;
    using Gateway = void (*)(int, mxArray**, int, const mxArray**);
    Gateway gateway_;
};

}  // namespace host

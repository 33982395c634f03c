// The host's MEX interface, as the plug-ins use it.
//
// By default these are the project's own declarations of the host's
// 32-bit-dimension interface (mwSize is a 32-bit signed integer). Define
// USE_HOST_MEX_H to compile the same sources against a host's own <mex.h>
// instead, as when building for GNU Octave, whose mwSize is 64-bit.
#pragma once

#ifdef USE_HOST_MEX_H
#include <mex.h>
#else

#include <cstdint>

// Marks the gateway as the plug-in's one exported symbol.
#if defined(_WIN32)
#define MEX_EXPORT __declspec(dllexport)
#else
#define MEX_EXPORT __attribute__((visibility("default")))
#endif

// The stand-in host's Windows libraries export the operations they define.
#if defined(_WIN32) && defined(BUILDING_STANDIN_HOST)
#define MX_API __declspec(dllexport)
#else
#define MX_API
#endif

extern "C" {

typedef int32_t mwSize;  // extents and sizes of the 32-bit-dimension interface

typedef struct mxArray_tag mxArray;  // a host array; opaque to the plug-ins

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS = 1,
    mxSTRUCT_CLASS = 2,
    mxLOGICAL_CLASS = 3,
    mxCHAR_CLASS = 4,
    mxVOID_CLASS = 5,
    mxDOUBLE_CLASS = 6,
    mxSINGLE_CLASS = 7,
    mxINT8_CLASS = 8,
    mxUINT8_CLASS = 9,
    mxINT16_CLASS = 10,
    mxUINT16_CLASS = 11,
    mxINT32_CLASS = 12,
    mxUINT32_CLASS = 13,
    mxINT64_CLASS = 14,
    mxUINT64_CLASS = 15,
    mxFUNCTION_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

// libmx: host arrays.
MX_API bool mxIsComplex(const mxArray* array);
MX_API bool mxIsSparse(const mxArray* array);
MX_API mxClassID mxGetClassID(const mxArray* array);
MX_API mwSize mxGetNumberOfDimensions_700(const mxArray* array);
MX_API void* mxGetData(const mxArray* array);
MX_API const mwSize* mxGetDimensions_700(const mxArray* array);
MX_API double mxGetScalar(const mxArray* array);
MX_API mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID classid,
                                         mxComplexity flag);

// libmex: ends the current call with `message` as its error; never returns.
[[noreturn]] MX_API void mexErrMsgTxt(const char* message);

// The gateway each plug-in exports.
MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // extern "C"

// The host exports these three under their _700 names; the plug-ins call
// them by their plain names, as with a host's own header.
inline mwSize mxGetNumberOfDimensions(const mxArray* array) {
    return mxGetNumberOfDimensions_700(array);
}
inline const mwSize* mxGetDimensions(const mxArray* array) { return mxGetDimensions_700(array); }
inline mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                                     mxComplexity flag) {
    return mxCreateNumericArray_700(ndim, dims, classid, flag);
}

#endif  // USE_HOST_MEX_H

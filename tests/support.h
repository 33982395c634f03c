// Helpers shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "host.h"
#include "matrix_view.h"

// Whether the processor and the operating system offer AVX2, as the
// processor's own feature bits say (independently of the compiler's runtime,
// which the product's dispatch asks). False wherever it cannot be read.
bool processorReportsAvx2();

// Whether NaNs are compared with their payloads (and signs), as everywhere
// but under an emulator whose NaN results are not the processor's: qemu's
// x86 keeps the NaN of larger payload where the hardware keeps the first
// operand's. TEST_NAN_PAYLOADS=unchecked, which only the baseline-processor
// leg sets (tests/CMakeLists.txt), makes every NaN compare as the one NaN
// kUncheckedNaN; every other bit is still compared.
inline bool nanPayloadsChecked() {
    static const bool checked = [] {
        const char* setting = std::getenv("TEST_NAN_PAYLOADS");
        return !(setting && std::strcmp(setting, "unchecked") == 0);
    }();
    return checked;
}
inline constexpr uint64_t kUncheckedNaN = 0xfff8000000000000;

// The bit pattern of a double: results are compared to the bit.
inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (value != value && !nanPayloadsChecked()) return kUncheckedNaN;
    return bits;
}
inline std::vector<uint64_t> bitsOf(const std::vector<double>& values) {
    std::vector<uint64_t> bits;
    for (double value : values) bits.push_back(bitsOf(value));
    return bits;
}

// The refusals that both plug-ins share, word for word.
namespace expected {
inline constexpr const char* complexValues = "Complex values not supported";
inline constexpr const char* wrongClass = "The template type does not match the matrix typed";
inline constexpr const char* tooManyDims = "The array cannot have more than 4 dimensions";
inline constexpr const char* sparse = "Sparse arrays are not supported";
inline constexpr const char* tooLarge = "The array dimensions exceed the supported size";
inline constexpr const char* outputCount = "This function gives 1 output";
}  // namespace expected

// Binds `view` to `array`; returns the refusal message, empty if bound.
std::string bindMessage(MatrixView<double>& view, const mxArray* array);

// Plug-in `name` from beside the test executable, loaded once per run.
const host::Plugin& loadedPlugin(const std::string& name);

// Calls the plug-in and checks that none of the inputs changed, whatever
// the call's outcome.
host::CallResult callChecked(const host::Plugin& plugin, int nlhs,
                             const std::vector<const mxArray*>& inputs);

// The arrays as a host hands them to a gateway.
std::vector<const mxArray*> pointersOf(const std::vector<host::Array>& arrays);

// The inputs of a call, in order (host arrays can only be moved into a list).
std::vector<host::Array> arrays(host::Array first);
std::vector<host::Array> arrays(host::Array first, host::Array second);

// Parameterised cases are named by their `name` field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

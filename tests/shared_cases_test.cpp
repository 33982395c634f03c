// The shared cases of data/shared_cases.txt through both plug-ins. With
// SHARED_CASES_OUTPUT set, the results (extents and bit patterns, one case a
// line) go to that file, which a last test compares with the Windows and
// Octave builds' results (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support.h"

namespace {

// Parses the token as a bit pattern, not as a decimal number, so NaN payloads and the sign of zero
// reach the plug-in intact: 3ff0000000000000 gives 1.0, 8000000000000000 gives -0.0.
double readDouble(std::istream& tokens) {
    std::string hex;
    tokens >> hex;
    const uint64_t bits = std::strtoull(hex.c_str(), nullptr, 16);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Extents such as 2x3, then that many doubles.
host::Array readArray(std::istream& tokens) {
    std::string text;
    tokens >> text;
    std::vector<mwSize> extents;
    size_t count = 1;
    // The stream holds its own copy of the text, so getline may overwrite `text` with each part.
    // 2x3 yields extents 2 and 3 and a count of 6; an extent of 0 makes the count 0, and no
    // doubles are read.
    for (std::istringstream parts(text); std::getline(parts, text, 'x');) {
        extents.push_back(static_cast<mwSize>(std::stol(text)));
        count *= static_cast<size_t>(extents.back());
    }
    std::vector<double> values(count);
    for (double& value : values) value = readDouble(tokens);
    return host::makeDouble(extents, values);
}

// NAME EXTENTS DOUBLES..., as every build writes its results.
std::string resultLine(const std::string& name, const mxArray* x) {
    std::string line = name;
    const std::vector<mwSize> shape = host::shapeOf(x);
    for (size_t k = 0; k < shape.size(); ++k) line += (k ? "x" : " ") + std::to_string(shape[k]);
    // 16 hex digits and the terminating null.
    char hex[17];
    for (double value : host::doubles(x)) {
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bitsOf(value)));
        line += std::string(" ") + hex;
    }
    return line + "\n";
}

TEST(SharedCases, EachGivesAResultOfItsShape) {
    std::ifstream data(SHARED_CASES_FILE);
    ASSERT_TRUE(data) << "cannot read " << SHARED_CASES_FILE;
    std::string results;
    int cases = 0;
    for (std::string line; std::getline(data, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream tokens(line);
        std::string function, name;
        tokens >> function >> name;
        SCOPED_TRACE(function + " " + name);
        // Checked before the arrays are read, since the branch below takes every name but tarvex
        // as mollun.
        ASSERT_TRUE(function == "tarvex" || function == "mollun");
        host::Array y = readArray(tokens);
        std::vector<mwSize> shape = host::shapeOf(y.get());
        host::Array second;
        if (function == "tarvex") {
            // The radius is a bare double, with no extents before it.
            second = host::makeScalar(readDouble(tokens));
        } else {
            second = readArray(tokens);
            // mollun fits the first page alone, so y of 2x2x2 must give 2x2; tarvex keeps y's
            // whole shape.
            shape.resize(2);
        }
        std::string rest;
        // A leftover token means that the extents and the number of doubles disagree.
        ASSERT_FALSE(tokens >> rest) << "the line goes on with " << rest;

        const host::CallResult result =
            callChecked(loadedPlugin(function), 1, {y.get(), second.get()});
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(host::shapeOf(result.output.get()), shape);
        results += resultLine(name, result.output.get());
        ++cases;
    }
    // Without this, a file of comments alone would pass.
    EXPECT_GT(cases, 0);

    if (const char* output = std::getenv("SHARED_CASES_OUTPUT")) {
        // Binary mode keeps each line end a single \n on every platform, so that results compare
        // byte for byte.
        std::ofstream file(output, std::ios::binary);
        file << results;
        // Closing flushes the buffer, so a write that fails only then still shows in the check
        // below.
        file.close();
        EXPECT_TRUE(file) << "cannot write " << output;
    }
}

}  // namespace

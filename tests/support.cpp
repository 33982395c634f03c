#include "support.h"

#include <gtest/gtest.h>

std::string bindMessage(MatrixView<double>& view, const mxArray* array) {
    try {
        view.bind(array);
    } catch (const host::CallError& error) {
        return error.what();
    }
    return {};
}

host::CallResult callChecked(const host::Plugin& plugin, int nlhs,
                             const std::vector<const mxArray*>& inputs) {
    std::vector<std::vector<unsigned char>> before;
    for (const mxArray* input : inputs) before.push_back(host::snapshot(input));
    host::CallResult result = plugin.call(nlhs, inputs);
    for (size_t k = 0; k < inputs.size(); ++k)
        EXPECT_EQ(host::snapshot(inputs[k]), before[k]) << "input " << k << " was changed";
    return result;
}

#include "support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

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

std::vector<const mxArray*> pointersOf(const std::vector<host::Array>& arrays) {
    std::vector<const mxArray*> pointers;
    for (const host::Array& array : arrays) pointers.push_back(array.get());
    return pointers;
}

const host::Plugin& loadedPlugin(const std::string& name) {
    static std::map<std::string, std::unique_ptr<host::Plugin>> plugins;
    std::unique_ptr<host::Plugin>& plugin = plugins[name];
    if (!plugin) plugin = std::make_unique<host::Plugin>(host::pluginPath(name));
    return *plugin;
}

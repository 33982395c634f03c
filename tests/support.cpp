#include "support.h"

#include <gtest/gtest.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Ends the run when one test outlasts its time limit, naming the test: a fit
// or a pass that never ends fails in seconds instead of hanging the suite.
class TestTimeLimit : public testing::EmptyTestEventListener {
public:
    explicit TestTimeLimit(int seconds) : seconds_(seconds) {}

    void OnTestProgramStart(const testing::UnitTest&) override {
        watcher_ = std::thread([this] { watch(); });
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        changed_.notify_one();
        watcher_.join();
    }
    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        running_ = true;
        changed_.notify_one();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        changed_.notify_one();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!finished_) {
            if (!running_) {
                changed_.wait(lock);
            } else if (std::chrono::steady_clock::now() < deadline_) {
                changed_.wait_until(lock, deadline_);
            } else {
                std::fprintf(stderr, "%s did not end within %d s\n", name_.c_str(), seconds_);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const int seconds_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread watcher_;
    std::string name_;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false;
    bool finished_ = false;
};

// The limit comes from TEST_TIMEOUT_SECONDS, which ctest sets for each suite
// (longer under valgrind and Wine); without it no test is timed.
const bool timeLimitInstalled = [] {
    const char* setting = std::getenv("TEST_TIMEOUT_SECONDS");
    const int seconds = setting ? std::atoi(setting) : 0;
    if (seconds <= 0) return false;
    testing::UnitTest::GetInstance()->listeners().Append(new TestTimeLimit(seconds));
    return true;
}();

// A run that compares NaNs without their payloads says so first.
const bool nanPayloadsNoted = [] {
    if (!nanPayloadsChecked())
        std::printf("NaN payloads are not compared in this run (TEST_NAN_PAYLOADS=unchecked): "
                    "every NaN counts as one.\n");
    return true;
}();

}  // namespace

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

std::vector<host::Array> arrays(host::Array first) {
    std::vector<host::Array> list;
    list.push_back(std::move(first));
    return list;
}

std::vector<host::Array> arrays(host::Array first, host::Array second) {
    std::vector<host::Array> list = arrays(std::move(first));
    list.push_back(std::move(second));
    return list;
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

// Whether the processor and the operating system offer AVX2, read from the
// processor itself: CPUID leaf 1 ECX bits 27 (OSXSAVE) and 28 (AVX), XCR0
// bits 1 and 2 (the operating system saves the XMM and YMM registers), and
// CPUID leaf 7 EBX bit 5 (AVX2).
bool processorReportsAvx2() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ecx & (1u << 27)) || !(ecx & (1u << 28))) return false;
    unsigned xcr0Low, xcr0High;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & (1u << 5)) != 0;
#else
    return false;
#endif
}

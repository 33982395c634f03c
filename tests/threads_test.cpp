// The plug-ins keep no state: calls from 8 threads at once, each on arrays
// of its own, give the same bits as the same calls made one after another.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "random_calls.h"
#include "support.h"

namespace {

constexpr int threadCount = 8;
constexpr int callsPerThread = 200;
constexpr int rounds = 25;

struct Work {
    const host::Plugin* plugin;
    RandomCall call;
};

CallOutcome run(const Work& work) {
    return outcomeOf(work.plugin->call(work.call.nlhs, pointersOf(work.call.inputs)));
}

TEST(Threads, EightThreadsGiveTheBitsOfOneAfterAnother) {
    // Loaded before any thread starts: loading is not itself a plug-in call.
    const host::Plugin* plugins[] = {&loadedPlugin("tarvex"), &loadedPlugin("mollun")};
    std::vector<std::vector<Work>> work(threadCount);
    std::vector<std::vector<CallOutcome>> alone(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        std::mt19937_64 random(1000 + t);
        for (int k = 0; k < callsPerThread; ++k) {
            const host::Plugin* plugin = plugins[random() % 2];
            work[t].push_back({plugin, randomCall(plugin == plugins[0] ? "tarvex" : "mollun",
                                                  random)});
            alone[t].push_back(run(work[t].back()));
        }
    }

    // Each thread makes its calls several times over, all threads released
    // at once; outcomes are compared once they have all finished.
    std::vector<std::vector<CallOutcome>> together(threadCount);
    std::atomic<bool> start{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            while (!start.load()) std::this_thread::yield();
            for (int round = 0; round < rounds; ++round)
                for (const Work& item : work[t]) together[t].push_back(run(item));
        });
    start = true;
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < threadCount; ++t)
        for (int k = 0; k < rounds * callsPerThread; ++k) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", call " + std::to_string(k));
            ASSERT_TRUE(together[t][k] == alone[t][k % callsPerThread]);
        }
}

}  // namespace

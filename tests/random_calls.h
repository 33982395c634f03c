// Random calls of either plug-in, as a user's session makes them: mostly
// valid calls on random shapes and values, mixed with calls that are refused.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host.h"

struct RandomCall {
    int nlhs = 1;
    std::vector<host::Array> inputs;
    std::string expectedError;  // the refusal message, empty for a call that succeeds
};

// A random call of "tarvex" or "mollun" (`plugin`), drawn from `random`.
RandomCall randomCall(const std::string& plugin, std::mt19937_64& random);

// What a call gave, as bits: the result's extents and elements, or its refusal.
struct CallOutcome {
    std::string error;
    std::vector<mwSize> shape;
    std::vector<uint64_t> bits;
    bool operator==(const CallOutcome& other) const {
        return error == other.error && shape == other.shape && bits == other.bits;
    }
};
CallOutcome outcomeOf(const host::CallResult& result);

/*
 * Builds random plug-in calls paired with the refusal message each should give, and turns a call's
 * result into comparable bits. A refusal is drawn first, then inputs that carry it, then the
 * argument counts, and the message follows from the same draw, so call and expectation agree. The
 * engine is passed by reference through every step, so adding, removing or reordering a draw
 * changes the calls that follow from the same seed.
 */
#include "random_calls.h"

#include <limits>

#include "support.h"

namespace {

// Extents of 0 to 5, more often small; one to four of them.
std::vector<mwSize> randomExtents(std::mt19937_64& random) {
    // At least two extents are made, because callers read dims[0] and dims[1] unchecked.
    std::vector<mwSize> dims(2 + random() % 3);
    for (mwSize& extent : dims) extent = static_cast<mwSize>(random() % 6);
    return dims;
}

// One zero extent makes the count 0, so {3, 2, 0} gives an array with no elements.
size_t countOf(const std::vector<mwSize>& dims) {
    size_t count = 1;
    for (mwSize extent : dims) count *= static_cast<size_t>(extent);
    return count;
}

// Mostly normal values; now and then a NaN, an infinity or a tie.
host::Array randomDouble(const std::vector<mwSize>& dims, std::mt19937_64& random) {
    std::normal_distribution<double> normal(0, 2);
    std::vector<double> values(countOf(dims));
    for (double& value : values) {
        // Three draws in 32 give a special value; repeated ones supply exact ties, which normal
        // draws would hardly produce.
        switch (random() % 32) {
            case 0:
                value = std::numeric_limits<double>::quiet_NaN();
                break;
            case 1:
                value = -std::numeric_limits<double>::infinity();
                break;
            case 2:
                value = 1;
                break;
            default:
                value = normal(random);
        }
    }
    return host::makeDouble(dims, values);
}

// The ways a call is refused that both plug-ins share, in the order the
// gateways test them; `inputCount` is the plug-in's own wording.
enum class Refusal { none, inputCount, outputCount, complexValues, wrongClass, tooManyDims, sparse };

Refusal randomRefusal(std::mt19937_64& random) {
    // Draws 0 to 9 mean no refusal; 10 to 15 map to enumerators 1 to 6, so 10 gives inputCount and
    // 15 gives sparse. A new enumerator needs the range widened too.
    const unsigned draw = random() % 16;
    return draw < 10 ? Refusal::none : static_cast<Refusal>(draw - 9);
}

// An input refused by the view for `refusal`, or a valid one of `dims`.
host::Array dataInput(Refusal refusal, const std::vector<mwSize>& dims, std::mt19937_64& random) {
    switch (refusal) {
        case Refusal::complexValues:
            return host::makeArray(mxDOUBLE_CLASS, dims, true);
        case Refusal::wrongClass:
            return host::makeArray(random() % 2 ? mxINT32_CLASS : mxSINGLE_CLASS, dims);
        case Refusal::tooManyDims:
            // The last extent is 2 because MATLAB drops trailing extents of 1, which would leave
            // fewer dimensions.
            return host::makeArray(mxDOUBLE_CLASS, {dims[0], dims[1], 1, 1, 2});
        case Refusal::sparse:
            return host::makeSparse(dims[0], dims[1], {1, 2});
        // Refusals by count also land here: their data stays valid, so only the counts can cause
        // the refusal.
        default:
            return randomDouble(dims, random);
    }
}

const char* messageOf(Refusal refusal, const char* inputCount) {
    switch (refusal) {
        case Refusal::inputCount:
            return inputCount;
        case Refusal::outputCount:
            return expected::outputCount;
        case Refusal::complexValues:
            return expected::complexValues;
        case Refusal::wrongClass:
            return expected::wrongClass;
        case Refusal::tooManyDims:
            return expected::tooManyDims;
        case Refusal::sparse:
            return expected::sparse;
        default:
            return "";
    }
}

// The counts of a call refused for `refusal`, with `inputs` cut or padded.
void applyCounts(Refusal refusal, RandomCall& call, std::mt19937_64& random) {
    // Runs after both inputs are in place, leaving one or three. The output count may be wrong as
    // well, since the input count is tested first and decides the message.
    if (refusal == Refusal::inputCount) {
        if (random() % 2)
            call.inputs.pop_back();
        else
            call.inputs.push_back(host::makeScalar(1));
        call.nlhs = static_cast<int>(random() % 3);
    } else if (refusal == Refusal::outputCount) {
        call.nlhs = random() % 2 ? 0 : 2;
    }
}

RandomCall tarvexCall(std::mt19937_64& random) {
    RandomCall call;
    const Refusal refusal = randomRefusal(random);
    call.inputs.push_back(dataInput(refusal, randomExtents(random), random));
    std::uniform_real_distribution<double> radius(0.1, 4);
    // One call in four passes a 1 x 2 int8 array as the second input; the expected message is the
    // same either way.
    call.inputs.push_back(random() % 4 ? host::makeScalar(radius(random))
                                       : host::makeArray(mxINT8_CLASS, {1, 2}));
    applyCounts(refusal, call, random);
    call.expectedError = messageOf(refusal, "This function takes 2 inputs");
    return call;
}

RandomCall mollunCall(std::mt19937_64& random) {
    RandomCall call;
    const Refusal refusal = randomRefusal(random);
    std::vector<mwSize> dims = randomExtents(random);
    // Refused through y or through w, whose tests come second.
    const bool throughW = random() % 2;
    // The weights share y's first two extents; their third, 1 or 2, is drawn independently of y's.
    std::vector<mwSize> weightDims = {dims[0], dims[1], 1 + static_cast<mwSize>(random() % 2)};
    call.inputs.push_back(dataInput(throughW ? Refusal::none : refusal, dims, random));
    call.inputs.push_back(dataInput(throughW ? refusal : Refusal::none, weightDims, random));
    applyCounts(refusal, call, random);
    call.expectedError = messageOf(refusal, "This function takes 2 input");
    if (refusal != Refusal::none) return call;

    // A valid call may still be refused for its shapes.
    const bool fitsAPage = dims[0] >= 2 && dims[1] >= 1;
    // This replaces w with one that has an extra row, and takes precedence over the empty-page
    // case below.
    if (random() % 8 == 0) {
        call.inputs[1] = randomDouble({dims[0] + 1, dims[1]}, random);
        // With at least two rows and one column, a count of 0 must come from a later extent: {3,
        // 2, 0} is refused, {1, 2, 0} is not.
        call.expectedError = "Inputs must have the same size";
    } else if (fitsAPage && countOf(dims) == 0) {
        call.expectedError = "Inputs with a third or fourth dimension of 0 have no data to fit";
    }
    return call;
}

}  // namespace

RandomCall randomCall(const std::string& plugin, std::mt19937_64& random) {
    // Any name other than "tarvex" yields a mollun call.
    return plugin == "tarvex" ? tarvexCall(random) : mollunCall(random);
}

CallOutcome outcomeOf(const host::CallResult& result) {
    CallOutcome outcome;
    outcome.error = result.error;
    // Without an output, shape and bits stay empty, so refused calls compare by message alone.
    if (result.output) {
        outcome.shape = host::shapeOf(result.output.get());
        outcome.bits = bitsOf(host::doubles(result.output.get()));
    }
    return outcome;
}

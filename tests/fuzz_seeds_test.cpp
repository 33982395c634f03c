// The committed fuzz seeds that describe long arrays, read through the
// fuzzers' own generator: each seed gives what its name promises (the
// family, the rows, the dips and the path of the fit it reaches), so that a
// change of the generator that moves a seed off its path fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dense_pass.h"
#include "generated_arrays.h"
#include "listed_runs.h"
#include "run_totals.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The seeds named generated-* of one fuzzer's corpus, with the name that
// follows "generated-".
std::vector<std::pair<std::string, std::vector<uint8_t>>> seedsOf(const std::string& fuzzer) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    for (const auto& entry : fs::directory_iterator(fs::path(FUZZ_CORPUS_DIR) / fuzzer)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("generated-", 0) == 0) seeds.emplace_back(name.substr(10), readFile(entry.path()));
    }
    return seeds;
}

bool says(const std::string& name, const std::string& words) { return name.find(words) != std::string::npos; }

// The family a name states, if it states one.
bool familyNamed(const std::string& name, Family& family) {
    const struct {
        const char* words;
        Family family;
    } names[] = {
        {"nan-and-infinities", Family::nanAndInfinities},
        {"labels", Family::calibrationLabels},
        {"random-walk", Family::randomWalk},
        {"-ties-", Family::tiesOnAGrid},
        {"tiny", Family::nearSmallestNormal},
        {"near-smallest-normal", Family::nearSmallestNormal},
        {"signed-zeros", Family::signedZeros},
        {"ramp-with-outliers", Family::rampWithOutliers},
        {"-runs", Family::repeatingRuns},
    };
    for (const auto& n : names) {
        if (says(name, n.words)) {
            family = n.family;
            return true;
        }
    }
    return false;
}

// How many runs of two rows or more (maximal non-increasing stretches)
// v[first ... first + rows - 1] holds.
int64_t runsOfTwoRows(const std::vector<double>& v, size_t first, size_t rows) {
    int64_t runs = 0;
    for (size_t i = first + 1; i < first + rows; ++i)
        if (v[i - 1] >= v[i] && !(i >= first + 2 && v[i - 2] >= v[i - 1])) ++runs;
    return runs;
}

// The length of the longest stretch of rows that hold the same bits.
size_t longestStretch(const std::vector<double>& v) {
    size_t longest = 0;
    for (size_t i = 0, length = 0; i < v.size(); ++i) {
        length = i > 0 && bitsOf(v[i]) == bitsOf(v[i - 1]) ? length + 1 : 1;
        longest = std::max(longest, length);
    }
    return longest;
}

// A seed of columns to be fitted, read after the marker (and, for the
// gateway, the byte that chooses mollun) as the fuzzers read it.
void expectColumnsAsNamed(const std::string& name, FuzzInput input) {
    SCOPED_TRACE(name);
    FuzzInput descriptionOnly = input;
    const Description d = readDescription(descriptionOnly);
    const GeneratedColumns made = readGeneratedColumns(input);
    ASSERT_EQ(made.y.size(), size_t{made.rows} * made.columns);
    Family family;
    if (familyNamed(name, family)) {
        EXPECT_EQ(static_cast<int>(d.family), static_cast<int>(family));
    }
    EXPECT_EQ(made.columns, says(name, "three-columns") ? 3u : 1u);
    // The seeds ask for the longest columns their family allows, and get
    // them: a bound that shrank would cut them.
    if (d.family != Family::repeatingRuns) {
        EXPECT_EQ(made.rows, d.length);
    }
    const int64_t runs = runsOfTwoRows(made.y, 0, made.rows);
    if (says(name, "-runs")) {
        // The dips that the first pass replaces, one run each.
        const int64_t dips = std::stoll(name.substr(name.find_first_of("0123456789")));
        EXPECT_EQ(runs, dips);
        const bool listFits = dips <= ListedRuns::kCapacity;
        EXPECT_EQ(listFits, says(name, "revisit"));
        EXPECT_EQ(!listFits, says(name, "overflow"));
        // Revisited once few enough are left for the list; else every pass
        // scans the whole column.
        const bool revisited = int64_t{made.rows} >= dips * FitPolicy{}.rowsPerListedRun;
        EXPECT_EQ(revisited, !says(name, "whole-column"));
    }
    if (says(name, "dense")) {
        EXPECT_GE(int64_t{made.rows}, 256);
        for (uint32_t j = 0; j < made.columns; ++j) {
            EXPECT_GE(runsOfTwoRows(made.y, size_t{j} * made.rows, made.rows) * FitPolicy{}.rowsPerDenseRun(made.rows),
                      int64_t{made.rows})
                << "column " << j;
        }
    }
    // Stretches of equal values long enough for the closed form.
    if (says(name, "closed-form")) {
        EXPECT_GE(longestStretch(made.y), size_t{FitPolicy::kFoundStretchLength});
    }
    bool weightsDiffer = false, negativeWeight = false, tinyWeights = true;
    for (double w : made.w) {
        weightsDiffer = weightsDiffer || bitsOf(w) != bitsOf(made.w[0]);
        negativeWeight = negativeWeight || w < 0;
        tinyWeights = tinyWeights && std::fabs(w) < 4 * std::numeric_limits<double>::min();
    }
    if (says(name, "random-weights")) {
        EXPECT_TRUE(weightsDiffer);
    }
    if (says(name, "negative-weights")) {
        EXPECT_TRUE(negativeWeight);
    }
    if (says(name, "tiny-weights")) {
        EXPECT_TRUE(tinyWeights);
    }
    if (says(name, "nan-and-infinities")) {
        // NaNs of both signs and several payloads, and both infinities.
        bool positiveNaN = false, negativeNaN = false, positiveInfinity = false, negativeInfinity = false;
        std::set<uint64_t> payloads;
        for (double v : made.y) {
            if (std::isnan(v)) {
                (std::signbit(v) ? negativeNaN : positiveNaN) = true;
                payloads.insert(bitsOf(v) & ((uint64_t{1} << 51) - 1));
            }
            if (std::isinf(v)) (v < 0 ? negativeInfinity : positiveInfinity) = true;
        }
        EXPECT_TRUE(positiveNaN) << "no NaN with the sign bit clear";
        EXPECT_TRUE(negativeNaN) << "no NaN with the sign bit set";
        EXPECT_GT(payloads.size(), 1u) << "NaNs of one payload only";
        EXPECT_TRUE(positiveInfinity) << "no +Inf";
        EXPECT_TRUE(negativeInfinity) << "no -Inf";
    }
}

// A seed of an array to be projected, read as the fuzzers read it.
void expectVectorAsNamed(const std::string& name, FuzzInput input) {
    SCOPED_TRACE(name);
    const Description d = readDescription(input);
    const uint32_t n = generatedVectorLength(input.byte(), d.length);
    Family family;
    if (familyNamed(name, family)) {
        EXPECT_EQ(static_cast<int>(d.family), static_cast<int>(family));
    }
    constexpr uint32_t k2To20 = uint32_t{1} << 20;
    if (says(name, "4097-blocks-of-")) {
        // 4096 whole blocks of 2^s elements and a part of one more.
        const uint32_t block = static_cast<uint32_t>(std::stoul(name.substr(name.find("-of-") + 4)));
        EXPECT_GT(n, 4096 * block);
        EXPECT_LT(n, 4097 * block);
    }
    if (says(name, "streamed")) {
        EXPECT_GE(n, k2To20 - 8);
    }
    if (says(name, "streamed-2-20")) {
        EXPECT_LE(n, k2To20 + 8);
    }
    if (says(name, "1.25-2-20")) {
        EXPECT_EQ(n, k2To20 + k2To20 / 4);
    }
    EXPECT_EQ(generatedValues(d, n).size(), size_t{n});
}

// Every seed of the three fuzzers that read descriptions, each read with
// the marker byte that makes it one.
TEST(FuzzSeeds, EachGeneratedSeedGivesWhatItsNameSays) {
    for (const auto& [fuzzer, gateway] :
         {std::pair{"isotonic_columns_fuzzer", false}, {"project_simplex_fuzzer", false}, {"gateway_fuzzer", true}}) {
        const auto seeds = seedsOf(fuzzer);
        EXPECT_FALSE(seeds.empty()) << "no generated seeds in the corpus of " << fuzzer;
        for (const auto& [name, bytes] : seeds) {
            ASSERT_TRUE(describesGenerated(bytes.data(), bytes.size())) << fuzzer << ": " << name;
            FuzzInput input(bytes.data() + 1, bytes.size() - 1);
            bool columns = std::string(fuzzer) == "isotonic_columns_fuzzer";
            std::string promise = name;
            if (gateway) {
                // The gateway's first byte chooses the plug-in: low bit clear, mollun.
                const bool tarvex = input.flag();
                columns = !tarvex;
                EXPECT_EQ(name.rfind(tarvex ? "tarvex-" : "mollun-", 0), 0u) << name;
                promise = name.substr(7);
            }
            if (columns)
                expectColumnsAsNamed(promise, input);
            else
                expectVectorAsNamed(promise, input);
        }
    }
}

}  // namespace

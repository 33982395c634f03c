// Which stretches of the source held an element that the forward pass of the
// projection admitted.
//
// The threshold only rises (or turns NaN) after the forward pass, so an
// element that the forward pass skipped is not above the final threshold and
// its result is +0: the output pass writes zeros over a block with no
// admitted element without reading the source. The map has a fixed size on
// the stack; blocks grow with n so that at most `kMaxBlocks` cover it.
#pragma once

#include <algorithm>
#include <cstdint>

class AdmittedBlocks {
public:
    static constexpr uint32_t kMaxBlocks = 4096;
    // Small blocks would cost more to walk than they save.
    static constexpr int kMinShift = 4;

    explicit AdmittedBlocks(uint32_t n) {
        while ((uint64_t{n} >> shift_) > kMaxBlocks) ++shift_;
        blockCount_ = static_cast<uint32_t>((uint64_t{n} + blockSize() - 1) >> shift_);
        // Only the words in use are cleared: a short vector needs one.
        std::fill(words_, words_ + blockCount_ / 64 + 1, uint64_t{0});
    }

    void markElement(uint32_t i) {
        const uint32_t block = i >> shift_;
        words_[block >> 6] |= uint64_t{1} << (block & 63);
    }

    bool marked(uint32_t block) const { return (words_[block >> 6] >> (block & 63)) & 1; }
    uint32_t blockCount() const { return blockCount_; }
    uint32_t blockSize() const { return uint32_t{1} << shift_; }

private:
    uint64_t words_[kMaxBlocks / 64 + 1];
    int shift_ = kMinShift;  // each block holds 2^shift_ elements
    uint32_t blockCount_ = 0;
};

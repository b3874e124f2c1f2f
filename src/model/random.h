// A small, fast generator (PCG32) behind random_unit; any sequence will do, as
// long as every value is at least 0 and below 1.
#pragma once

#include <cstdint>

namespace qolt {

class Random {
public:
    void seed(std::uint32_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }

    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + INCREMENT;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
        const auto rot = static_cast<std::uint32_t>(old >> 59U);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31U));
    }

    // 24 random bits scaled by 2^-24: every float this gives is exact and below 1.
    float unit() { return static_cast<float>(next() >> 8U) * (1.0F / 16777216.0F); }

private:
    static constexpr std::uint64_t INCREMENT = 1442695040888963407ULL;
    std::uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace qolt

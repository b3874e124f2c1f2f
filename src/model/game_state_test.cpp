#include "model/game_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qolt {
namespace {

TEST(ToIndex, RoundsToNearestWithHalvesToEven) {
    struct Case {
        float value;
        int index;
    };
    // The last value is the largest float below 1; it must round up to 1 rather than be cut to 0.
    const Case cases[] = {
        {0.0F, 0},           {0.49F, 0},       {0.5F, 0},   {0.51F, 1},  {1.5F, 2},
        {2.5F, 2},           {3.5F, 4},        {69.5F, 70}, {68.5F, 68}, {-0.5F, 0},
        {-1.5F, -2},         {-2.5F, -2},      {-2.6F, -3}, {23.0F, 23}, {32767.0F, 32767},
        {-32768.0F, -32768}, {0.99999994F, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(to_index(c.value), c.index);
    }
}

TEST(RoundHalfEven, AgreesWithTheLibraryAcrossTheFloatRange) {
    // Halves, near-halves and values around 2^23, where adding 2^23 stops being exact.
    const float samples[] = {0.5F,       1.5F,       2.5F,        1e-30F,       0.49999997F,
                             8388607.5F, 8388606.5F, 8388608.0F,  8388609.0F,   16777215.0F,
                             1e30F,      3.4e38F,    -8388607.5F, -0.49999997F, -1e30F};
    for (float sample : samples) {
        SCOPED_TRACE(sample);
        // nearbyint follows the current rounding mode, which by default is to nearest with halves
        // to even, so it serves as the reference here.
        EXPECT_EQ(round_half_even(sample), std::nearbyint(sample));
    }
    // A step of 0.125 is exact in a float, so the loop meets the halves themselves and ends on 100
    // without drift.
    for (float value = -100.0F; value <= 100.0F; value += 0.125F) {
        ASSERT_EQ(round_half_even(value), std::nearbyint(value)) << value;
    }
    EXPECT_TRUE(std::isinf(round_half_even(std::numeric_limits<float>::infinity())));
}

TEST(DrawnIndex, RoundsTheFloatProduct) {
    // Draws whose exact product lies just off a half, where the float product is the half
    // itself: a wider intermediate would round the other way and lay a different board.
    struct Case {
        std::uint32_t draw;  // the draw is draw / 2^24
        float extent;
        int index;
    };
    // In the first row 14260634 * 10 / 2^24 is about 8.50000024. Floats near 8.5 lie about
    // 0.00000095 apart, so the product becomes 8.5 and rounds to the even 8; with more precision
    // it would give 9.
    const Case cases[] = {
        {14260634, 10, 8}, {15938355, 10, 10}, {5033165, 15, 4},  {16217976, 15, 14},
        {7130317, 20, 8},  {16357785, 20, 20}, {9847496, 23, 14}, {0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        const float unit = static_cast<float>(c.draw) / 16777216.0F;
        EXPECT_EQ(drawn_index(unit, c.extent), c.index);
    }
}

TEST(ToIndexDeathTest, AbortsOutsideTheSixteenBitRange) {
    // 32767.5 is a half above an odd number, so it rounds to 32768, one past the range. NaN fails
    // every comparison, which is why to_index tests for being inside the range and negates that.
    EXPECT_DEATH(to_index(32767.5F), "out of range");
    EXPECT_DEATH(to_index(std::numeric_limits<float>::quiet_NaN()), "out of range");
}

}  // namespace
}  // namespace qolt

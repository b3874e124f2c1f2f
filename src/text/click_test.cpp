/*
 * Checks that key::click and key::as_click are inverses for every cell and button, and that
 * as_click turns down other texts.
 */
#include "text/click.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/keys.h"

namespace qolt {
namespace {

TEST(ClickText, EveryCellAndButtonComesBackAsItWent) {
    for (const MouseButton button : {MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT}) {
        for (int row = 1; row <= Screen::ROWS; ++row) {
            for (int col = 1; col <= Screen::COLS; ++col) {
                const Click click{button, row, col};
                EXPECT_EQ(key::as_click(key::click(click)), click);
            }
        }
    }
}

TEST(ClickText, NoKeyAndNothingOffTheScreenReadsAsAClick) {
    std::vector<std::string> not_clicks{"", key::plain(key::ENTER), key::plain('\0')};
    // Code 255 matters most here: it equals CLICK_MARK, so the text starts as a click does and
    // only its length gives it away.
    for (int code = 0; code < 256; ++code) {
        not_clicks.push_back(key::extended(static_cast<unsigned char>(code)));
    }
    // Button, row and column are all at their upper limits, so 4, 26 and 81 below are each one too
    // many.
    const std::string good = key::click({MouseButton::RIGHT, 25, 80});
    // A byte of a click put out of its range: button, row, column.
    const std::vector<std::pair<std::size_t, int>> out_of_range{
        {2, 0}, {2, 4}, {3, 0}, {3, 26}, {4, 0}, {4, 81}, {4, 255},
    };
    for (const auto& [at, value] : out_of_range) {
        std::string off = good;
        off[at] = static_cast<char>(value);
        not_clicks.push_back(off);
    }
    // One byte short, one byte long, and a first byte other than 0.
    not_clicks.push_back(good.substr(0, 4));
    not_clicks.push_back(good + "x");
    not_clicks.push_back("x" + good.substr(1));
    for (const std::string& text : not_clicks) {
        EXPECT_FALSE(key::as_click(text).has_value()) << ::testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace qolt

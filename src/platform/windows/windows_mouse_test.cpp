/*
 * Sends sequences of console mouse events through a ConsoleMouse and compares the queued texts
 * with the clicks expected. The first test keeps the window at the buffer's origin and varies the
 * buttons and flags; the second varies the cell under a scrolled window. Order matters within a
 * sequence, because the object remembers which buttons the previous event left down.
 */
#include "platform/windows/windows_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/click.h"

namespace qolt {
namespace {

using win::BUTTON_LEFT;
using win::BUTTON_MIDDLE;
using win::BUTTON_RIGHT;
using win::EVENT_DOUBLE_CLICK;
using win::EVENT_HWHEELED;
using win::EVENT_MOVED;
using win::EVENT_WHEELED;

std::string click(MouseButton button, int row, int col) { return key::click({button, row, col}); }

// Cells are buffer cells counted from 0, while clicks count from 1: with the default place, (11,
// 4) is row 5, column 12.
ConsoleMouseEvent at(int x, int y, std::uint32_t buttons, std::uint32_t flags = 0) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), buttons, flags};
}

struct Case {
    const char* name;
    std::vector<ConsoleMouseEvent> events;
    std::vector<std::string> clicks;
};

// The window's top left at buffer cell (0, 0), showing the screen from row 1.
TEST(ConsoleMouse, PressesAreClicksAndNothingElseIs) {
    using enum MouseButton;
    // Clicks of one event are expected in the order left, middle, right. The last case needs the
    // held buttons to be updated even off the screen: the release at column 90 must count, or the
    // press at (3, 3) would look like a button still held.
    const std::vector<Case> cases{
        {"left press and release", {at(11, 4, BUTTON_LEFT), at(11, 4, 0)}, {click(LEFT, 5, 12)}},
        {"right and middle",
         {at(0, 0, BUTTON_RIGHT), at(0, 0, 0), at(79, 24, BUTTON_MIDDLE)},
         {click(RIGHT, 1, 1), click(MIDDLE, 25, 80)}},
        {"a button held is pressed once",
         {at(3, 3, BUTTON_LEFT), at(3, 3, BUTTON_LEFT)},
         {click(LEFT, 4, 4)}},
        {"a second button while one is held",
         {at(3, 3, BUTTON_LEFT), at(3, 3, BUTTON_LEFT | BUTTON_RIGHT)},
         {click(LEFT, 4, 4), click(RIGHT, 4, 4)}},
        {"both at once",
         {at(3, 3, BUTTON_LEFT | BUTTON_RIGHT)},
         {click(LEFT, 4, 4), click(RIGHT, 4, 4)}},
        {"a double click is two presses",
         {at(5, 5, BUTTON_LEFT), at(5, 5, 0), at(5, 5, BUTTON_LEFT, EVENT_DOUBLE_CLICK),
          at(5, 5, 0)},
         {click(LEFT, 6, 6), click(LEFT, 6, 6)}},
        {"moving with a button held",
         {at(5, 5, BUTTON_LEFT), at(6, 5, BUTTON_LEFT, EVENT_MOVED), at(7, 5, 0, EVENT_MOVED)},
         {click(LEFT, 6, 6)}},
        {"moving without one", {at(6, 5, 0, EVENT_MOVED)}, {}},
        // The wheel's turn is in the high word, where no button is.
        {"the wheel",
         {at(5, 5, 0x00780000U, EVENT_WHEELED), at(5, 5, 0xFF880000U, EVENT_HWHEELED)},
         {}},
        {"off the screen's 80 columns", {at(80, 3, BUTTON_LEFT), at(80, 3, 0)}, {}},
        {"below its 25 rows", {at(3, 25, BUTTON_LEFT), at(3, 25, 0)}, {}},
        {"released off the screen, pressed on it",
         {at(90, 3, BUTTON_LEFT), at(90, 3, 0), at(3, 3, BUTTON_LEFT)},
         {click(LEFT, 4, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own object, since some end with a button down, which would hide the
        // next case's press.
        ConsoleMouse mouse;
        std::deque<std::string> keys;
        for (const ConsoleMouseEvent& event : c.events) mouse.append_clicks(event, {}, keys);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), c.clicks);
    }
}

TEST(ConsoleMouse, CellsCountFromTheWindowAndTheRowItShowsFirst) {
    ConsoleMouse mouse;
    std::deque<std::string> keys;
    // The window scrolled to buffer cell (10, 100), its top row showing row 3; 23 rows.
    const ConsoleWindowPlace place{10, 100, 3, 23};
    // The first two cells are the window's corners: (89, 122) is window row 23, so screen row 23 +
    // 3 - 1 = 25, and column 80. The others lie one cell left of, above and below the window and
    // give nothing.
    for (const auto& [x, y] : {std::pair{10, 100}, {89, 122}, {9, 100}, {10, 99}, {10, 123}}) {
        mouse.append_clicks(at(x, y, BUTTON_RIGHT), place, keys);
        // Without this release the button would stay held, and the next cell's press would not
        // count as new.
        mouse.append_clicks(at(x, y, 0), place, keys);
    }
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{click(MouseButton::RIGHT, 3, 1),
                                        click(MouseButton::RIGHT, 25, 80)}));
}

}  // namespace
}  // namespace qolt

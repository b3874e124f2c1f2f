/*
 * Feeds console mouse events to a ConsoleMouse and compares the clicks it queues, written as short
 * words so that a failure can be read. The first test goes through sequences of button states with
 * the window at its default place; the second moves and scrolls the window to check how cells
 * become rows and columns.
 */
#include "platform/windows/windows_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qolt {
namespace {

using win::BUTTON_LEFT;
using win::BUTTON_MIDDLE;
using win::BUTTON_RIGHT;
using win::EVENT_DOUBLE_CLICK;
using win::EVENT_HWHEELED;
using win::EVENT_MOVED;
using win::EVENT_WHEELED;

// A press or a release as one word, the count after a press.
std::string click(MouseButton button, int row, int col, int count = 1) {
    // The button's enum value picks the letter: 0 shows as '?', and only values up to 3 have one.
    const char* buttons = "?LMR";
    return std::string("press ") + buttons[static_cast<int>(button)] + " " + std::to_string(row) +
           "," + std::to_string(col) + (count > 1 ? " x" + std::to_string(count) : "");
}
std::string release(MouseButton button, int row, int col) {
    // Cuts off the six characters of "press ", so "press L 5,12" becomes "release L 5,12".
    return "release " + click(button, row, col).substr(6);
}

std::vector<std::string> words(const std::deque<Input>& inputs) {
    std::vector<std::string> out;
    for (const Input& input : inputs) {
        const Click& c = input.click;
        // The count of a release is left out, so these tests do not check it.
        out.push_back(c.pressed ? click(c.button, c.row, c.col, c.count)
                                : release(c.button, c.row, c.col));
    }
    return out;
}

// The casts are needed because braces do not allow an int to narrow to the event's 16-bit fields.
ConsoleMouseEvent at(int x, int y, std::uint32_t buttons, std::uint32_t flags = 0) {
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), buttons, flags};
}

struct Case {
    const char* name;
    std::vector<ConsoleMouseEvent> events;
    std::vector<std::string> clicks;
};

// The window's top left at buffer cell (0, 0), showing the screen from row 1.
TEST(ConsoleMouse, PressesAndReleasesAreClicksAndNothingElseIs) {
    using enum MouseButton;
    // Events count cells from 0 and clicks from 1, so x 11, y 4 is row 5, column 12. In the last
    // two rows the events off the screen give no click but still update the held buttons, and so
    // the press that follows is a new one.
    const std::vector<Case> cases{
        {"left press and release",
         {at(11, 4, BUTTON_LEFT), at(11, 4, 0)},
         {click(LEFT, 5, 12), release(LEFT, 5, 12)}},
        {"right and middle",
         {at(0, 0, BUTTON_RIGHT), at(0, 0, 0), at(79, 24, BUTTON_MIDDLE)},
         {click(RIGHT, 1, 1), release(RIGHT, 1, 1), click(MIDDLE, 25, 80)}},
        {"a button held is pressed once",
         {at(3, 3, BUTTON_LEFT), at(3, 3, BUTTON_LEFT)},
         {click(LEFT, 4, 4)}},
        {"a second button while one is held",
         {at(3, 3, BUTTON_LEFT), at(3, 3, BUTTON_LEFT | BUTTON_RIGHT)},
         {click(LEFT, 4, 4), click(RIGHT, 4, 4)}},
        {"both at once",
         {at(3, 3, BUTTON_LEFT | BUTTON_RIGHT)},
         {click(LEFT, 4, 4), click(RIGHT, 4, 4)}},
        {"a double click is two presses, the second counted 2",
         {at(5, 5, BUTTON_LEFT), at(5, 5, 0), at(5, 5, BUTTON_LEFT, EVENT_DOUBLE_CLICK),
          at(5, 5, 0)},
         {click(LEFT, 6, 6), release(LEFT, 6, 6), click(LEFT, 6, 6, 2), release(LEFT, 6, 6)}},
        {"moving with a button held, released where it ends",
         {at(5, 5, BUTTON_LEFT), at(6, 5, BUTTON_LEFT, EVENT_MOVED), at(7, 5, 0, EVENT_MOVED)},
         {click(LEFT, 6, 6), release(LEFT, 6, 8)}},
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
        {"pressed on the screen, released off it",
         {at(3, 3, BUTTON_LEFT), at(90, 3, 0), at(3, 3, BUTTON_LEFT)},
         {click(LEFT, 4, 4), click(LEFT, 4, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new one for each case, since some end with a button still held, which would hide the
        // next case's press.
        ConsoleMouse mouse;
        std::deque<Input> keys;
        // The empty braces are the default place: top left at (0, 0), 25 rows from row 1.
        for (const ConsoleMouseEvent& event : c.events) mouse.append_clicks(event, {}, keys);
        EXPECT_EQ(words(keys), c.clicks);
    }
}

TEST(ConsoleMouse, CellsCountFromTheWindowAndTheRowItShowsFirst) {
    ConsoleMouse mouse;
    std::deque<Input> keys;
    // The window scrolled to buffer cell (10, 100), its top row showing row 3; 23 rows.
    const ConsoleWindowPlace place{10, 100, 3, 23};
    // The first two cells are the corners of what is shown: (89, 122) is column 80 and window row
    // 23, so screen row 25. The others lie just outside: column 0, window row 0 and window row 24
    // of 23.
    for (const auto& [x, y] : {std::pair{10, 100}, {89, 122}, {9, 100}, {10, 99}, {10, 123}}) {
        mouse.append_clicks(at(x, y, BUTTON_RIGHT), place, keys);
        // Lets the button go before the next cell, where the press would otherwise count as still
        // held.
        mouse.append_clicks(at(x, y, 0), place, keys);
    }
    EXPECT_EQ(words(keys),
              (std::vector<std::string>{
                  click(MouseButton::RIGHT, 3, 1), release(MouseButton::RIGHT, 3, 1),
                  click(MouseButton::RIGHT, 25, 80), release(MouseButton::RIGHT, 25, 80)}));
}

}  // namespace
}  // namespace qolt

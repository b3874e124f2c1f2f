// Windows console mouse events to clicks, pressed and released. Pure, so that it builds and is
// tested on every platform; the backend copies each MOUSE_EVENT_RECORD into a ConsoleMouseEvent.
#pragma once

#include <cstdint>
#include <deque>

#include "text/input.h"

namespace qolt {

// The fields of a MOUSE_EVENT_RECORD, with the values that Windows gives them.
struct ConsoleMouseEvent {
    std::int16_t x = 0;  // the cell in the screen buffer, from 0
    std::int16_t y = 0;
    std::uint32_t button_state = 0;
    std::uint32_t event_flags = 0;
};

// dwButtonState bits and dwEventFlags values, as <windows.h> defines them.
namespace win {
inline constexpr std::uint32_t BUTTON_LEFT = 0x0001;    // FROM_LEFT_1ST_BUTTON_PRESSED
inline constexpr std::uint32_t BUTTON_RIGHT = 0x0002;   // RIGHTMOST_BUTTON_PRESSED
inline constexpr std::uint32_t BUTTON_MIDDLE = 0x0004;  // FROM_LEFT_2ND_BUTTON_PRESSED
inline constexpr std::uint32_t EVENT_MOVED = 0x0001;
inline constexpr std::uint32_t EVENT_DOUBLE_CLICK = 0x0002;
inline constexpr std::uint32_t EVENT_WHEELED = 0x0004;
inline constexpr std::uint32_t EVENT_HWHEELED = 0x0008;
}  // namespace win

// Where the screen is in the console's buffer: the buffer cell of the window's top
// left, and the screen row that the window's top row shows.
struct ConsoleWindowPlace {
    int left = 0;
    int top = 0;
    int first_row = 1;
    int rows_shown = 25;
};

// Windows reports which buttons are down after each event, not what changed: the
// buttons held are kept from one event to the next.
class ConsoleMouse {
public:
    // Appends a click for each button that `event` pressed or released on a cell of the
    // screen, arrived at `at`; the second press of a double click counts 2.
    void append_clicks(const ConsoleMouseEvent& event, const ConsoleWindowPlace& place,
                       std::deque<Input>& inputs, Millis at = Millis{0});

private:
    std::uint32_t held_ = 0;
};

}  // namespace qolt

/*
 * Compares the buttons down in each console mouse event with those held after the last one, and
 * queues the differences as clicks at 1-based screen cells.
 */
#include "platform/windows/windows_mouse.h"

#include <array>
#include <utility>

#include "text/screen.h"

namespace qolt {

void ConsoleMouse::append_clicks(const ConsoleMouseEvent& event, const ConsoleWindowPlace& place,
                                 std::deque<Input>& inputs, Millis at) {
    // The wheel's events carry its turn in the high bits, not the buttons.
    if ((event.event_flags & (win::EVENT_WHEELED | win::EVENT_HWHEELED)) != 0) return;
    constexpr std::uint32_t BUTTONS = win::BUTTON_LEFT | win::BUTTON_RIGHT | win::BUTTON_MIDDLE;
    const std::uint32_t down = event.button_state & BUTTONS;
    // A drag presses nothing new, even if a button went down on the way.
    const bool moved = (event.event_flags & win::EVENT_MOVED) != 0;
    // With left held (1) and left and right down (3), pressed is 2 and released is 0.
    const std::uint32_t pressed = moved ? 0 : down & ~held_;
    const std::uint32_t released = held_ & ~down;
    // Stored before the bounds check, so a release off the screen still counts and the next press
    // is seen as new.
    held_ = down;
    const int device_row = event.y - place.top + 1;
    // With top 100 and first_row 3, buffer row 122 is window row 23 and screen row 25.
    const int row = device_row + place.first_row - 1;
    const int col = event.x - place.left + 1;
    if (device_row < 1 || device_row > place.rows_shown || row > Screen::ROWS || col < 1 ||
        col > Screen::COLS)
        return;
    const int count = (event.event_flags & win::EVENT_DOUBLE_CLICK) != 0 ? 2 : 1;
    constexpr std::array<std::pair<std::uint32_t, MouseButton>, 3> ORDER{{
        {win::BUTTON_LEFT, MouseButton::LEFT},
        {win::BUTTON_MIDDLE, MouseButton::MIDDLE},
        {win::BUTTON_RIGHT, MouseButton::RIGHT},
    }};
    for (const auto& [bit, button] : ORDER) {
        if ((released & bit) != 0) inputs.push_back(Input::of_click({button, row, col, false}, at));
        if ((pressed & bit) != 0)
            inputs.push_back(Input::of_click({button, row, col, true, count}, at));
    }
}

}  // namespace qolt

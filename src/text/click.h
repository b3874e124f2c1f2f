// A mouse button pressed on a cell of the screen, carried with the keys. Its text
// starts with character 0 like an extended key, then CLICK_MARK, a code no keyboard
// sends, so that code which knows only keys drops it as it drops any extended key
// it does not know, and no key can ever read as a click.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/screen.h"

namespace qolt {

enum class MouseButton : unsigned char { LEFT = 1, MIDDLE = 2, RIGHT = 3 };

struct Click {
    MouseButton button = MouseButton::LEFT;
    int row = 1;  // of the screen model, 1 to 25
    int col = 1;  // 1 to 80

    friend bool operator==(const Click&, const Click&) = default;
};

namespace key {

inline constexpr unsigned char CLICK_MARK = 0xFF;
inline constexpr std::size_t CLICK_SIZE = 5;

// Character 0, CLICK_MARK, the button, the row and the column, one byte each.
inline std::string click(const Click& at) {
    return std::string{'\0', static_cast<char>(CLICK_MARK), static_cast<char>(at.button),
                       static_cast<char>(at.row), static_cast<char>(at.col)};
}

// The click a key text holds; nothing for a key, or for a click off the screen.
inline std::optional<Click> as_click(std::string_view text) {
    if (text.size() != CLICK_SIZE || text[0] != '\0' ||
        static_cast<unsigned char>(text[1]) != CLICK_MARK)
        return std::nullopt;
    const auto button = static_cast<unsigned char>(text[2]);
    const int row = static_cast<unsigned char>(text[3]);
    const int col = static_cast<unsigned char>(text[4]);
    if (button < static_cast<unsigned char>(MouseButton::LEFT) ||
        button > static_cast<unsigned char>(MouseButton::RIGHT) || row < 1 || row > Screen::ROWS ||
        col < 1 || col > Screen::COLS)
        return std::nullopt;
    return Click{static_cast<MouseButton>(button), row, col};
}

inline bool is_click(std::string_view text) { return as_click(text).has_value(); }

}  // namespace key
}  // namespace qolt

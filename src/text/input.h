// What reaches the game from the player and the platform: a key, a mouse button or a
// finger on a cell of the screen, or the end of the run. Every edition turns its own
// events into these; what a click means is the screens' business alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "text/clock.h"

namespace qolt {

// How a run of the game ended.
enum class Ending : std::uint8_t {
    WON,          // every mine flagged
    LOST,         // a mine opened
    LEFT,         // Escape in the menu or during play, or on a device too small to show the game
    BROKEN,       // Ctrl+C in number entry
    INTERRUPTED,  // the platform ended it: a signal, Ctrl+Break, a closed window or terminal
};

enum class MouseButton : std::uint8_t { LEFT = 1, MIDDLE = 2, RIGHT = 3 };

// A finger on a touch screen only points; a mouse's buttons act.
enum class Pointer : std::uint8_t { MOUSE, TOUCH };

struct Click {
    MouseButton button = MouseButton::LEFT;
    int row = 1;          // of the screen model, 1 to 25
    int col = 1;          // 1 to 80
    bool pressed = true;  // false: the button went up
    // The platform's count of quick presses in one place: 2 for the second press of a
    // double click. 1 where the platform does not count.
    int count = 1;
    Pointer pointer = Pointer::MOUSE;

    friend bool operator==(const Click&, const Click&) = default;
};

struct Input {
    enum class Kind : std::uint8_t {
        NONE,   // nothing came
        KEY,    // `key`: one character, or character 0 and the PC scan code
        CLICK,  // `click`
        END,    // `ending`: the platform ended the run; no input follows
    };
    Kind kind = Kind::NONE;
    std::string key;
    Click click;
    Ending ending = Ending::INTERRUPTED;
    // When it arrived, on the backend's clock.
    Millis at{0};

    static Input of_key(std::string text, Millis at = Millis{0}) {
        Input input;
        input.kind = Kind::KEY;
        input.key = std::move(text);
        input.at = at;
        return input;
    }
    static Input of_click(const Click& click, Millis at = Millis{0}) {
        Input input;
        input.kind = Kind::CLICK;
        input.click = click;
        input.at = at;
        return input;
    }
    static Input of_end(Ending ending) {
        Input input;
        input.kind = Kind::END;
        input.ending = ending;
        return input;
    }

    bool is_key() const { return kind == Kind::KEY; }
    bool is_press() const { return kind == Kind::CLICK && click.pressed; }
    bool is_end() const { return kind == Kind::END; }
    bool is_key(std::string_view text) const { return kind == Kind::KEY && key == text; }

    friend bool operator==(const Input&, const Input&) = default;
};

}  // namespace qolt

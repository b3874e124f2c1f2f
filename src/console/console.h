// The console services: the game's only way to the screen, the keyboard, the
// clock and random numbers. One Console over a Backend; the terminal and the
// virtual test backend differ only in how bytes and keys come and go.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_syntax.h"
#include "text/keys.h"
#include "text/screen.h"

namespace qolt {

// How a run of the game ended.
enum class Ending {
    WON,          // every mine flagged
    LOST,         // a mine opened
    LEFT,         // Escape in the menu or during play, or on a device too small to show the game
    BROKEN,       // Ctrl+C in number entry
    INTERRUPTED,  // the platform ended it: a signal, Ctrl+Break, a closed window or terminal
};

// Thrown by a backend when the run must end from outside the game's flow, in
// the middle of any wait; caught where the run began, so that every destructor
// on the way runs.
struct RunEnded {
    Ending ending;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the device up to date with the screen model.
    virtual void present(const Screen& screen) = 0;
    // Appends the keys that have arrived to `keys`. Sleeps until at least one
    // new key arrives or `deadline` passes: a deadline not after now() only
    // looks, no deadline waits as long as it takes.
    virtual void read_keys(std::deque<std::string>& keys, std::optional<Millis> deadline) = 0;
    virtual Millis now() = 0;
    virtual std::int32_t seconds_since_midnight() = 0;
};

class Console {
public:
    explicit Console(Backend& backend) : backend_(backend) {}

    void console_clear() { screen_.clear(); }
    void console_set_color(int fg, std::optional<int> bg = std::nullopt) {
        screen_.set_color(fg, bg);
    }
    void console_move_cursor(int row, int col) { screen_.move_cursor(row, col); }
    void console_print_line(std::string_view text) { screen_.print_line(text); }

    // Never waits: the next buffered key, or the empty text.
    std::string console_poll_key();
    // Sleeps until console_poll_key has a key to give; keeps poll loops off the CPU.
    void console_wait_key();
    // Waits for the next key and removes it.
    std::string console_read_key();
    // Forgets the clicks that wait, which were made on a screen no longer shown; keys stay.
    void console_drop_clicks();
    // Returns after `seconds` or at the next key press, which stays buffered;
    // keys already waiting do not end it. 0 waits for a key only.
    void console_pause(std::int32_t seconds);
    // Shows the prompt, lets the player type and edit a line and returns the
    // number it holds, asking again while the line is refused. Nothing after
    // Ctrl+C: the break is shown and a key awaited, and the run is over.
    std::optional<double> console_read_number(std::string_view prompt, NumberKind kind);

    std::int32_t seconds_since_midnight() { return backend_.seconds_since_midnight(); }

    // Brings the device up to date with the screen, as before any wait.
    void present() { backend_.present(screen_); }

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

private:
    // Shows the screen, then lets the backend add keys; counts every key received.
    void take_keys(std::optional<Millis> deadline);

    Backend& backend_;
    Screen screen_;
    std::deque<std::string> keys_;
    std::uint64_t keys_received_ = 0;
};

}  // namespace qolt

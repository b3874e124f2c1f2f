// The console services: the game's only way to the screen, the keyboard, the
// clock and random numbers. One Console over a Backend; the terminal and the
// virtual test backend differ only in how bytes and keys come and go.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_syntax.h"
#include "text/clock.h"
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
    // Set once the platform has ended the run from outside the game's flow (a signal, a
    // closed window, Escape on a device too small to show the game), in any wait or while
    // presenting; from then on neither waits nor shows anything.
    virtual std::optional<Ending> ended() const { return std::nullopt; }
};

class Console {
public:
    explicit Console(Backend& backend) : backend_(backend) {}

    void clear() { screen_.clear(); }
    void set_color(int fg, std::optional<int> bg = std::nullopt) { screen_.set_color(fg, bg); }
    void move_cursor(int row, int col) { screen_.move_cursor(row, col); }
    void print_line(std::string_view text) { screen_.print_line(text); }

    // How the platform ended the run, once it has: every wait then returns at once with
    // no key, and each loop that reads keys gives this back as its ending.
    std::optional<Ending> ended() const { return ended_; }

    // Never waits: the next buffered key, or the empty text.
    std::string poll_key();
    // Sleeps until poll_key has a key to give; keeps poll loops off the CPU.
    void wait_key();
    // Waits for the next key and removes it.
    std::string read_key();
    // Forgets the clicks that wait, which were made on a screen no longer shown; keys stay.
    void drop_clicks();
    // Returns after `seconds` or at the next key press, which stays buffered;
    // keys already waiting do not end it. 0 waits for a key only.
    void pause(std::int32_t seconds);
    // Shows the prompt, lets the player type and edit a line and returns the
    // number it holds, asking again while the line is refused. Nothing after
    // Ctrl+C (the break is shown and a key awaited, and the run is over) or once the run
    // has ended.
    std::optional<double> read_number(std::string_view prompt, NumberKind kind);

    std::int32_t seconds_since_midnight() { return backend_.seconds_since_midnight(); }

    // Brings the device up to date with the screen, as before any wait.
    void present();

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

private:
    // Whether the backend has ended the run; keys that wait are then dropped.
    bool backend_ended();
    // Shows the screen, then lets the backend add keys; counts every key received.
    void take_keys(std::optional<Millis> deadline);

    Backend& backend_;
    Screen screen_;
    std::deque<std::string> keys_;
    std::uint64_t keys_received_ = 0;
    std::optional<Ending> ended_;
};

}  // namespace qolt

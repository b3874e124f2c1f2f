// The console services: the game's only way to the screen, the keyboard, the
// clock and random numbers. One Console over a Backend; the terminal and the
// virtual test backend differ only in how bytes and input come and go.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <variant>

#include "console/game_status.h"
#include "console/number_syntax.h"
#include "text/clock.h"
#include "text/input.h"
#include "text/keys.h"
#include "text/screen.h"

namespace qolt {

class Backend {
public:
    virtual ~Backend() = default;
    // Brings the device up to date with the screen model.
    virtual void present(const Screen& screen) = 0;
    // Appends what has arrived to `inputs`. Sleeps until at least one new input arrives
    // or `deadline` passes: a deadline not after now() only looks, no deadline waits as
    // long as it takes. Once the platform has ended the run from outside the game's flow
    // (a signal, a closed window, Escape on a device too small to show the game), an END,
    // at once, at every call.
    virtual void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) = 0;
    virtual Millis now() = 0;
    virtual std::int32_t seconds_since_midnight() = 0;
    // How soon after a press a second one in the same place is the second of a double
    // click, where the platform does not count the presses itself.
    virtual Millis double_click_time() const { return Millis{500}; }
    // What the game shows; a backend that only draws the screen ignores it. Comes before
    // the screen that shows it is presented.
    virtual void show_status(const GameStatus& /*status*/) {}
};

class Console {
public:
    explicit Console(Backend& backend) : backend_(backend) {}

    void clear() { screen_.clear(); }
    void set_color(int fg, std::optional<int> bg = std::nullopt) { screen_.set_color(fg, bg); }
    void move_cursor(int row, int col) { screen_.move_cursor(row, col); }
    void print_line(std::string_view text) { screen_.print_line(text); }

    // Never waits: the next key or press, or NONE when none waits. A button's release
    // means nothing to the game and never comes. Once the platform has ended the run,
    // END, at every call.
    Input poll_input();
    // Waits for the next key or press, or the end of the run, and removes it.
    Input read_input();
    // Returns after `seconds` or at the next key or press, which stays buffered; input
    // already waiting does not end it. 0 waits for a key or press only. What cut it
    // short (a copy), END when the run has ended, or nothing when the time ran out.
    std::optional<Input> pause(std::int32_t seconds);
    // Shows the prompt, lets the player type and edit a line and returns the number it
    // holds, asking again while the line is refused. Clicks do nothing meanwhile. After
    // Ctrl+C the break is shown and a key awaited: BROKEN, or how the run ended.
    std::variant<double, Ending> read_number(std::string_view prompt, NumberKind kind);

    // Forgets the presses that wait, and those the device holds: they were made on a
    // screen no longer shown.
    void drop_presses();
    // `press` chose something: the second press of its double click is no press of its
    // own, and is dropped as it comes (the same button on the same cell, counted as the
    // second by the platform or sooner than the double-click time).
    void take_double_click_with(const Input& press);

    std::int32_t seconds_since_midnight() { return backend_.seconds_since_midnight(); }

    // Brings the device up to date with the screen (and with the status, when it has
    // changed), as before any wait.
    void present();
    // The last screen shown; how the platform ended the run meanwhile, if it did.
    std::optional<Ending> finish();

    GameStatus& status() { return status_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

private:
    // Shows the screen, then lets the backend add input; counts each key and press.
    void take_input(std::optional<Millis> deadline);
    // Whether `input` is the second press of a double click that chose something.
    bool is_double_of_choice(const Input& input) const;
    // The next input that waits, removed; NONE when none.
    Input next_waiting();

    Backend& backend_;
    Screen screen_;
    std::deque<Input> inputs_;
    // What the backend handed over in its last look, before it is taken.
    std::deque<Input> arrived_;
    std::optional<Ending> ended_;
    std::optional<Input> choice_;
    GameStatus status_;
    std::optional<GameStatus> status_shown_;
};

}  // namespace qolt

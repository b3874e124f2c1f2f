// A backend for tests: input scripted on a fake clock, and a copy of the last
// screen presented, so that whole runs can be driven and read back.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace qolt {

class VirtualBackend : public Backend {
public:
    // Input that arrives `delay` after the previous scripted input (or after the
    // clock's present time, for the first one still to come).
    void type(Input input, Millis delay = Millis{0});
    // A key, by its text.
    void type(std::string key, Millis delay = Millis{0}) {
        type(Input::of_key(std::move(key)), delay);
    }
    // Several one-character keys, each arriving at once.
    void type_text(std::string_view text);
    // A press of `button` on a screen cell, then its release.
    void click(Click at, Millis delay = Millis{0});
    // The platform ends the run then, as a signal or a closed window would.
    void end_with(Ending ending, Millis delay = Millis{0}) { type(Input::of_end(ending), delay); }
    void set_seconds_since_midnight(std::int32_t seconds) { seconds_since_midnight_ = seconds; }

    void present(const Screen& screen) override;
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override;
    Millis now() override { return now_; }
    std::int32_t seconds_since_midnight() override { return seconds_since_midnight_; }
    void show_status(const GameStatus& status) override { statuses.push_back({now_, status}); }
    // A wait for input with none left in the script ends the run, as a closed terminal
    // would, instead of hanging: a test that forgot a key sees it here.
    bool script_ran_out() const { return ran_out_; }

    const Screen& shown() const { return shown_; }
    std::size_t keys_left() const { return script_.size(); }

    // Every status the game told, in order, with the time it was told.
    struct Told {
        Millis at;
        GameStatus status;
    };
    std::vector<Told> statuses;

private:
    struct Scripted {
        Millis at;
        Input input;
    };
    std::deque<Scripted> script_;
    Millis now_{0};
    bool ran_out_ = false;
    std::optional<Ending> ended_;
    std::int32_t seconds_since_midnight_ = 0;
    Screen shown_;
};

// A key's input, for tables of scripted input.
inline Input key_input(std::string text) { return Input::of_key(std::move(text)); }
// A press on a screen cell.
inline Input press_input(MouseButton button, int row, int col, int count = 1,
                         Pointer pointer = Pointer::MOUSE) {
    return Input::of_click({button, row, col, true, count, pointer});
}

}  // namespace qolt

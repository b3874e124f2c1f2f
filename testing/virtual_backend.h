// A backend for tests: keys scripted on a fake clock, and a copy of the last
// screen presented, so that whole runs can be driven and read back.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace qolt {

class VirtualBackend : public Backend {
public:
    // A key that arrives `delay` after the previous scripted key (or after
    // the clock's present time, for the first one still to come).
    void type(std::string key, Millis delay = Millis{0});
    // Several one-character keys, each arriving at once.
    void type_text(std::string_view text);
    void set_seconds_since_midnight(std::int32_t seconds) { seconds_since_midnight_ = seconds; }

    void present(const Screen& screen) override;
    void read_keys(std::deque<std::string>& keys, std::optional<Millis> deadline) override;
    Millis now() override { return now_; }
    std::int32_t seconds_since_midnight() override { return seconds_since_midnight_; }
    // A wait for a key with none left in the script ends the run, as a closed terminal
    // would, instead of hanging: a test that forgot a key sees it here.
    std::optional<Ending> ended() const override {
        if (ran_out_) return Ending::INTERRUPTED;
        return std::nullopt;
    }
    bool script_ran_out() const { return ran_out_; }

    const Screen& shown() const { return shown_; }
    std::size_t keys_left() const { return script_.size(); }

private:
    struct Scripted {
        Millis at;
        std::string key;
    };
    std::deque<Scripted> script_;
    Millis now_{0};
    bool ran_out_ = false;
    std::int32_t seconds_since_midnight_ = 0;
    Screen shown_;
};

}  // namespace qolt

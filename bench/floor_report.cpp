// The bytes of a whole short game (the title twice, the menu, the 10 x 10 board, ten
// moves, an opening, the way out) step by step, beside the floor model's fewest bytes for
// the same change, for terminals of several repertoires; then the cursor moves on the
// 20 x 20 board. Exits with status 1 when a step is above 1.1 times the floor, or the game
// above 2,600 bytes on a terminal that repeats.
//
//     qolt_floor [SECONDS_SINCE_MIDNIGHT]   (default: the first time of day from 0 on
//                                            whose mines leave the opened cell free)
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ansi/encoder.h"
#include "bench/floor_model.h"
#include "console/console.h"
#include "testing/virtual_backend.h"
#include "ui/game.h"

namespace qolt::bench {
namespace {

struct Repertoire {
    const char* name;
    TerminalCaps caps;
};

std::vector<Repertoire> repertoires() {
    TerminalCaps tmux = all_capabilities();
    tmux.repeat_beyond_ascii = false;
    TerminalCaps xfree86 = all_capabilities();
    xfree86.repeat = false;
    xfree86.repeat_beyond_ascii = false;
    TerminalCaps screen = xfree86;
    screen.back_colour_erase = false;
    screen.erase_chars = false;
    return {{"xterm (the whole repertoire)", all_capabilities()},
            {"tmux (a repeat of ASCII only)", tmux},
            {"xterm-xfree86, urxvt, st (no repeat)", xfree86},
            {"GNU screen (no erase in colour, no repeat)", screen},
            {"no entry (the safe encoding)", TerminalCaps{}}};
}

// What each key's screens cost, sent and at the floor.
struct Step {
    std::string key;
    std::size_t sent = 0;
    std::size_t floor = 0;
};

class MeasuringBackend : public VirtualBackend {
public:
    explicit MeasuringBackend(const TerminalCaps& caps) : encoder_(true, caps) {
        terminal_.caps = caps;
        steps.push_back({"start"});
        // As the terminal backend starts: the terminal erased, then the first screen.
        encoder_.clear(pending_);
    }

    void present(const Screen& screen) override {
        VirtualBackend::present(screen);
        const std::size_t floor = floor_bytes(
            terminal_, have_last_ ? &last_ : nullptr,
            have_last_ ? encoder_.state() : ScreenEncoder::State{},
            have_last_ ? std::optional<bool>(last_.cursor_visible()) : std::nullopt, screen);
        std::string out = std::move(pending_);
        pending_.clear();
        encoder_.encode(screen, out);
        steps.back().sent += out.size();
        steps.back().floor += floor;
        last_ = screen;
        have_last_ = true;
    }

    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        const std::size_t before = inputs.size();
        VirtualBackend::read_input(inputs, deadline);
        for (std::size_t i = before; i < inputs.size(); ++i) steps.push_back({inputs[i].key});
    }

    std::vector<Step> steps;

private:
    ScreenEncoder encoder_;
    FloorTerminal terminal_;
    std::string pending_;
    Screen last_;
    bool have_last_ = false;
};

struct Played {
    std::vector<Step> steps;
    bool lost = false;
};

Played play(const TerminalCaps& caps, std::int32_t seconds, const std::string& keys) {
    MeasuringBackend backend(caps);
    Console console(backend);
    Game game(console);
    backend.set_seconds_since_midnight(seconds);
    for (char c : keys) backend.type(std::string(1, c), Millis{100});
    // A script may run out before the game ends: the run then ends there.
    game.run_game();
    Played played{backend.steps, false};
    for (int row = 1; row <= Screen::ROWS; ++row)
        played.lost = played.lost || backend.shown().row_text(row).find('@') != std::string::npos;
    return played;
}

std::string key_name(const std::string& key) {
    if (key == "\r") return "Enter";
    if (key == " ") return "Space";
    if (key == "\x1b") return "Escape";
    return key;
}

}  // namespace
}  // namespace qolt::bench

int main(int argc, char** argv) {
    using namespace qolt::bench;
    const std::string game_keys = "xx1dddsssawds \x1b";
    std::int32_t seconds = 0;
    if (argc > 1) {
        seconds = std::atoi(argv[1]);
    } else {
        while (play(qolt::TerminalCaps{}, seconds, game_keys).lost) ++seconds;
    }
    std::printf(
        "Short game, mines from %d seconds since midnight, keys x x 1 d d d s s s a w d s "
        "Space Escape\n\n",
        seconds);
    int status = 0;
    for (const Repertoire& r : repertoires()) {
        const Played played = play(r.caps, seconds, game_keys);
        std::printf("%s\n%-10s %8s %8s %7s\n", r.name, "step", "sent", "floor", "ratio");
        std::size_t sent = 0;
        std::size_t floor = 0;
        double worst = 0;
        for (const Step& step : played.steps) {
            const double ratio =
                step.floor == 0 ? (step.sent == 0 ? 1.0 : 99.0)
                                : static_cast<double>(step.sent) / static_cast<double>(step.floor);
            worst = std::max(worst, ratio);
            std::printf("%-10s %8zu %8zu %7.3f\n", key_name(step.key).c_str(), step.sent,
                        step.floor, ratio);
            sent += step.sent;
            floor += step.floor;
        }
        std::printf("%-10s %8zu %8zu %7.3f   (worst step %.3f)\n\n", "game", sent, floor,
                    static_cast<double>(sent) / static_cast<double>(floor), worst);
        if (worst > 1.1 || (r.caps.repeat && sent > 2600)) status = 1;
    }

    std::printf("Cursor moves on the 20 x 20 board (d s a w after the board and four moves in)\n");
    for (const Repertoire& r : repertoires()) {
        const Played played = play(r.caps, seconds,
                                   "xx3ddss"
                                   "dsaw"
                                   "\x1b");
        std::printf("%-44s", r.name);
        const std::size_t n = played.steps.size();
        for (std::size_t i = n - 5; i < n - 1; ++i)
            std::printf(" %s %zu (floor %zu)", key_name(played.steps[i].key).c_str(),
                        played.steps[i].sent, played.steps[i].floor);
        std::printf("\n");
    }

    std::printf("\nThe largest cross (23 x 69 board without mines, opened in its middle)\n");
    const std::string to_middle = std::string(34, 'd') + std::string(11, 's');
    for (const Repertoire& r : repertoires()) {
        const Played played = play(r.caps, seconds, "xx423\r69\r0\r" + to_middle + " \x1b");
        const Step& open = played.steps[played.steps.size() - 2];
        std::printf("%-44s %zu (floor %zu)\n", r.name, open.sent, open.floor);
    }
    return status;
}

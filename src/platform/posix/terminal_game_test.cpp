// Whole runs of the game as the terminal edition draws them: each screen through the
// encoder to a strict interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/encoder.h"
#include "testing/ansi_interpreter.h"
#include "testing/terminal_configs.h"
#include "testing/virtual_backend.h"
#include "ui/game.h"

namespace qolt {
namespace {

using testing::AnsiInterpreter;
using testing::difference;
using testing::encoder_for;
using testing::terminal_configs;
using testing::TerminalConfig;

// A backend that sends every screen the game shows through an encoder to a strict
// interpreter, as the terminal backend would, and checks what the terminal then shows.
class InterpretingBackend : public VirtualBackend {
public:
    explicit InterpretingBackend(const TerminalConfig& config)
        : config_(config),
          encoder_(encoder_for(config)),
          term_(config.rows, config.cols, true, config.caps) {
        term_.scribble(U'Z');
    }

    void present(const Screen& screen) override {
        VirtualBackend::present(screen);
        std::string out;
        encoder_.encode(screen, out);
        term_.feed(out);
        bytes.push_back(out.size());
        if (!per_key.empty()) per_key.back() += out.size();
        const int rows_shown = std::min(config_.rows, Screen::ROWS);
        EXPECT_EQ(term_.errors(), std::vector<std::string>{}) << "screen " << bytes.size();
        EXPECT_EQ(difference(term_, screen, rows_shown, config_.utf8), "")
            << "screen " << bytes.size();
        out.clear();
        encoder_.encode(screen, out);
        EXPECT_EQ(out, "") << "screen " << bytes.size();
    }

    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        const std::size_t before = inputs.size();
        VirtualBackend::read_input(inputs, deadline);
        for (std::size_t i = before; i < inputs.size(); ++i) per_key.push_back(0);
    }

    std::vector<std::size_t> bytes;    // what each screen shown cost
    std::vector<std::size_t> per_key;  // what the screens after each key cost together

private:
    TerminalConfig config_;
    ScreenEncoder encoder_;
    AnsiInterpreter term_;
};

const std::string ESCAPE = key::plain(key::ESCAPE);

struct GameRun {
    InterpretingBackend backend;
    Console console{backend};
    Game game{console};

    explicit GameRun(const TerminalConfig& config) : backend(config) {}

    // Keys one at a time, each a tenth of a second after the one before.
    void type(std::string_view keys) {
        for (char c : keys) backend.type(std::string(1, c), Millis{100});
    }
    // The run must end the way a player leaves, having used every key: a script that
    // stops short, or a game that waits for more, fails.
    void play() {
        game.run_game();
        EXPECT_FALSE(backend.script_ran_out())
            << "the game waited for a key after the script's last";
        EXPECT_EQ(backend.keys_left(), 0U) << "keys the game never read";
    }
};

// Whole runs of the real game: the title both times, the menu, number entry, play in
// every direction, a flag, an opening, a loss and the way out.
TEST(ScreenEncoderGame, EveryScreenOfRealRunsShowsAsTheModel) {
    struct Script {
        const char* name;
        std::string keys;
        char last_screen_shows;  // 0: anything
    };
    const std::vector<Script> scripts{
        {"newbie board played", "xx1dddsswwaa\r \x1b", 0},
        {"largest custom board with its cross", "xx423\r69\r0\rddddddddddssssss \x1b", 0},
        {"professional board lost", "xx3 dsdsdsdsdsdsds x", '@'},
    };
    for (const TerminalConfig& config : terminal_configs()) {
        for (const Script& script : scripts) {
            SCOPED_TRACE(config.name + ": " + script.name);
            GameRun run(config);
            run.backend.set_seconds_since_midnight(3600);
            run.type(script.keys);
            run.play();
            EXPECT_GT(run.backend.bytes.size(), script.keys.size());
            if (script.last_screen_shows != 0) {
                bool found = false;
                for (int row = 1; row <= Screen::ROWS; ++row)
                    found = found || run.backend.shown().row_text(row).find(
                                         script.last_screen_shows) != std::string::npos;
                EXPECT_TRUE(found) << "no " << script.last_screen_shows << " on the last screen";
            }
        }
    }
}

// A board of the game's own after the keys, each later key's bytes measured.
std::vector<std::size_t> bytes_of_keys(const TerminalConfig& config, std::string_view setup,
                                       std::string_view keys) {
    GameRun run(config);
    run.backend.set_seconds_since_midnight(3600);
    run.type(setup);
    std::size_t before = 0;
    run.type(keys);
    run.backend.type(ESCAPE, Millis{100});
    run.play();
    // The keys of interest come before the Escape that ends the run.
    const std::vector<std::size_t>& all = run.backend.per_key;
    if (all.size() < keys.size() + 1) return {};
    before = all.size() - keys.size() - 1;
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end() - 1};
}

TEST(ScreenEncoderGame, CursorMovesOnThe20By20BoardAreCheap) {
    struct Case {
        const char* name;
        TerminalCaps caps;
        std::size_t most;
    };
    const std::vector<Case> cases{{"all of the repertoire", all_capabilities(), 12},
                                  {"none of it", {}, 19}};
    for (const Case& c : cases) {
        // Into the board first, so that every direction can move.
        const std::vector<std::size_t> moves =
            bytes_of_keys({c.name, c.caps}, "xx3ddddssss", "dsaw");
        ASSERT_EQ(moves.size(), 4U) << c.name;
        for (std::size_t bytes : moves) {
            EXPECT_GT(bytes, 0U) << c.name;
            EXPECT_LE(bytes, c.most) << c.name;
        }
    }
}

TEST(ScreenEncoderGame, TheLargestCrossIsCheapWithRepeat) {
    struct Case {
        const char* name;
        TerminalCaps caps;
        std::size_t most;
    };
    TerminalCaps ascii_repeat = all_capabilities();
    ascii_repeat.repeat_beyond_ascii = false;
    const std::vector<Case> cases{{"all of the repertoire", all_capabilities(), 125},
                                  {"a repeat of ASCII only", ascii_repeat, 320},
                                  {"none of it", {}, 400}};
    std::string to_middle(34, 'd');
    to_middle += std::string(11, 's');
    for (const Case& c : cases) {
        const std::vector<std::size_t> open =
            bytes_of_keys({c.name, c.caps}, "xx423\r69\r0\r" + to_middle, " ");
        ASSERT_EQ(open.size(), 1U);
        EXPECT_LE(open[0], c.most) << c.name;
    }
}

}  // namespace
}  // namespace qolt

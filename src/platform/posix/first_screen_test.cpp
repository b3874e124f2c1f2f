/*
 * Checks the bytes prepared for the game's first screen against what taking_bytes() gives for the
 * same screen, capabilities and size, and checks which terminals have such bytes at all. An empty
 * result from prepared() means none were made: the first test passes over it, the second expects
 * it for the cases marked so. Both tests skip when any_made() finds the whole table empty.
 */
#include "platform/posix/first_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qolt::first_screen {
namespace {

bool any_made() {
    for (const auto& sizes : PREPARED)
        for (const std::string_view bytes : sizes)
            if (!bytes.empty()) return true;
    return false;
}

// Every size that has bytes made for it, of either repertoire, gets what the display would
// send there: the sizes of one class come out alike.
TEST(FirstScreen, EverySizeWithBytesGetsWhatTheDisplaySendsThere) {
    if (!any_made()) GTEST_SKIP() << "this build could not run the game to make the bytes";
    const Screen screen = game_first_screen();
    int with_bytes = 0;
    for (const TerminalCaps& caps : repertoires()) {
        for (int rows = 20; rows <= 60; ++rows) {
            for (const int cols : {60, 79, 80, 81, 100, 132, 200}) {
                const std::string_view bytes = prepared(caps, true, rows, cols);
                if (bytes.empty()) continue;
                ++with_bytes;
                EXPECT_EQ(bytes, taking_bytes(screen, caps, rows, cols)) << rows << " x " << cols;
            }
        }
    }
    // A lookup that came back empty for every size would otherwise pass, as nothing would have
    // been compared.
    EXPECT_GT(with_bytes, 0);
}

TEST(FirstScreen, MadeForTheCommonTerminalsOnly) {
    if (!any_made()) GTEST_SKIP() << "this build could not run the game to make the bytes";
    const TerminalCaps xterm = repertoires()[0];
    const TerminalCaps tmux = repertoires()[1];
    TerminalCaps no_repeat = xterm;
    // One capability changed is enough to lose the bytes, at a size that has them for xterm.
    no_repeat.repeat = false;
    struct Case {
        const char* what;
        TerminalCaps caps;
        bool utf8;
        int rows;
        int cols;
        bool made;
    };
    // Rows and columns count as a pair: 24 rows by 80 columns and 40 by 120 have bytes, 24 by 120
    // has none.
    for (const Case& c : {
             Case{"xterm, 80 x 25", xterm, true, 25, 80, true},
             Case{"xterm, 80 x 24", xterm, true, 24, 80, true},
             Case{"tmux, 80 x 24", tmux, true, 24, 80, true},
             Case{"xterm, 120 x 40", xterm, true, 40, 120, true},
             Case{"xterm, 120 x 24", xterm, true, 24, 120, false},
             Case{"xterm, 80 x 40", xterm, true, 40, 80, false},
             Case{"xterm, too small", xterm, true, 22, 80, false},
             Case{"xterm without UTF-8", xterm, false, 25, 80, false},
             Case{"another repertoire", no_repeat, true, 25, 80, false},
             Case{"no entry", TerminalCaps{}, true, 25, 80, false},
         }) {
        EXPECT_EQ(!prepared(c.caps, c.utf8, c.rows, c.cols).empty(), c.made) << c.what;
    }
}

}  // namespace
}  // namespace qolt::first_screen

/*
 * Feeds the bytes AnsiDisplay returns to an AnsiInterpreter and compares what that terminal then
 * shows with the Screen model, so most checks rest on the effect of the bytes and not on their
 * form. The tests take a display through its life: resize, repaint to take the terminal, show for
 * changes, then give_back or crash_bytes. Strings must be fed in the order they were made, because
 * each counts on the state the one before it left.
 */
#include "ansi/ansi_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ansi_interpreter.h"
#include "testing/screen_fixtures.h"

namespace qolt {
namespace {

using testing::AnsiInterpreter;
using testing::difference;

using testing::title_like;

TEST(AnsiDisplay, On23RowsTheTerminalShowsTheRowsTheViewFollows) {
    AnsiDisplay display;
    display.resize(23, 80);
    AnsiInterpreter term(23, 80, false);
    Screen screen = title_like();
    term.feed(display.repaint());
    term.feed(display.show(screen));
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_TRUE(term.keypad_application());
    EXPECT_EQ(difference(term, screen, 23, true), "");

    // So far the terminal has rows 1 to 23 of the model. A cursor shown on row 24 moves the view
    // down by one, to rows 2 to 24, so the comparison below starts at model row 2.
    screen.move_cursor(24, 1);
    screen.write("typed on row 24");
    screen.set_cursor_visible(true);
    term.feed(display.show(screen));
    EXPECT_EQ(display.view().first_row(), 2);
    EXPECT_EQ(difference(term, screen, 23, true, 2), "");

    term.feed(display.give_back());
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_FALSE(term.keypad_application());
    EXPECT_TRUE(term.cursor_visible());
    // The row below the 23 in use does not exist, so giving back scrolls once and leaves the
    // cursor on the last row.
    EXPECT_EQ(term.cursor_row(), 23);
    EXPECT_EQ(term.scrolls(), 1);
}

TEST(AnsiDisplay, TooSmallShowsOnlyTheNoticeUntilTheSizeComesBack) {
    AnsiDisplay display;
    display.resize(20, 60);
    Screen screen;
    screen.write("the game goes on");
    // Nothing is written at this size, but the display keeps the screen, and the repaint after the
    // next resize shows it.
    EXPECT_EQ(display.show(screen), "");
    AnsiInterpreter small(20, 60, false);
    small.feed(display.repaint());
    EXPECT_EQ(small.errors(), std::vector<std::string>{});
    EXPECT_EQ(small.cell(2, 1).cp, U'M');

    display.resize(25, 80);
    AnsiInterpreter large(25, 80, false);
    large.scribble(U'Z');
    large.feed(display.repaint());
    EXPECT_EQ(large.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(large, screen, 25, true), "");
}

// The notice is the terminal's, not the game's: the same colours whatever the terminal
// can do, so that it looks alike everywhere.
TEST(AnsiDisplay, TheNoticeComesInTheTerminalsOwnColours) {
    for (const TerminalCaps& caps : {TerminalCaps{}, all_capabilities()}) {
        AnsiDisplay display;
        display.set_capabilities(caps);
        display.resize(20, 60);
        AnsiInterpreter small(20, 60, false, caps);
        small.feed(display.repaint());
        EXPECT_EQ(small.errors(), std::vector<std::string>{});
        EXPECT_EQ(small.cell(1, 1).cp, U'q');
        EXPECT_EQ(small.cell(1, 1).fg, 0) << caps.repeat;
        EXPECT_EQ(small.cell(1, 1).bg, 0) << caps.repeat;
        EXPECT_EQ(small.cell(10, 30).bg, 0) << caps.repeat;
    }
}

// Mouse reporting only where the entry says the terminal has it, and off again on
// the way out and in a crash's bytes, which a crash keeps only 64 of.
TEST(AnsiDisplay, MouseReportingWhileTheGameHoldsTheTerminalOnly) {
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        TerminalCaps caps = all_capabilities();
        caps.mouse_reports = mouse;
        AnsiDisplay display;
        display.set_capabilities(caps);
        display.resize(25, 80);
        EXPECT_EQ(display.mouse(), mouse);
        AnsiInterpreter term(25, 80, false, caps);
        const std::string taken = display.repaint();
        term.feed(taken);
        EXPECT_EQ(term.mouse_buttons(), mouse);
        EXPECT_EQ(term.mouse_sgr(), mouse);
        term.feed(display.show(title_like()));
        term.feed(display.give_back());
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_FALSE(term.mouse_buttons() || term.mouse_sgr());

        term.feed(display.repaint());
        EXPECT_EQ(term.mouse_buttons(), mouse);
        // Five-digit sizes lengthen a cursor address built from them, and the bytes must still fit
        // in 64.
        display.resize(65535, 65535);
        const std::string crash = display.crash_bytes();
        EXPECT_LE(crash.size(), 64U);
        // A fresh terminal gets only the taking and the crash bytes, as if the crash came right
        // after the first repaint.
        AnsiInterpreter crashed(25, 80, false, caps);
        crashed.feed(taken + crash);
        EXPECT_FALSE(crashed.mouse_buttons() || crashed.mouse_sgr());
        EXPECT_TRUE(crashed.cursor_visible());
        // Mode 1000 is xterm's mouse button reporting; without the capability not even the code
        // that turns it off may be sent.
        if (!mouse) {
            EXPECT_EQ((taken + crash).find("1000"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qolt

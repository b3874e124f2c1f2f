/*
 * Drives a Console over a scripted backend and checks its waits, pauses and number entry by the
 * virtual clock and the screen. A test queues its keys first, some with a delay, because the call
 * under test blocks until it has what it needs; backend.now() then tells how long it waited.
 * console.screen() is the model being written, while backend.shown() is what was last presented,
 * so the two can differ until something presents.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/virtual_backend.h"

namespace qolt {
namespace {

// Console keeps a reference to the backend, so backend is declared first: it is built before
// console and destroyed after it.
struct ConsoleTest : ::testing::Test {
    VirtualBackend backend;
    Console console{backend};
};

// The key is due only at 500 ms, so a poll that slept for it would return "x" and move the clock.
TEST_F(ConsoleTest, PollNeverWaits) {
    backend.type("x", Millis{500});
    EXPECT_EQ(console.poll_key(), "");
    EXPECT_EQ(backend.now(), Millis{0});
}

TEST_F(ConsoleTest, WaitKeySleepsUntilAKeyArrivesAndLeavesItForThePoll) {
    backend.type("x", Millis{500});
    console.wait_key();
    EXPECT_EQ(backend.now(), Millis{500});
    EXPECT_EQ(console.poll_key(), "x");
    EXPECT_EQ(console.poll_key(), "");
}

TEST_F(ConsoleTest, PauseRunsItsTimeWhenNoKeyComes) {
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{2000});
}

TEST_F(ConsoleTest, KeyPressEndsPauseAndStaysBuffered) {
    backend.type("1", Millis{300});
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{300});
    EXPECT_EQ(console.poll_key(), "1");
}

// The first pause has "1" at once and still runs its 2000 ms. The second starts with "1" buffered
// and ends when "2" comes 100 ms later, at 2100. A pause must therefore react to newly received
// keys, not to a buffer that holds some.
TEST_F(ConsoleTest, KeyAlreadyWaitingDoesNotEndPause) {
    backend.type("1");
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{2000});
    backend.type("2", Millis{100});
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{2100});
    EXPECT_EQ(console.poll_key(), "1");
    EXPECT_EQ(console.poll_key(), "2");
}

TEST_F(ConsoleTest, PauseOfZeroWaitsForAKeyOnly) {
    backend.type(key::plain(key::ENTER), Millis{60000});
    console.pause(0);
    EXPECT_EQ(backend.now(), Millis{60000});
}

// With no deadline and no key left the wait could never finish, so the backend ends the run and
// the console passes that on through ended().
TEST_F(ConsoleTest, PauseOfZeroWithNoKeyEverComingIsAScriptError) {
    console.pause(0);
    EXPECT_TRUE(backend.script_ran_out());
    EXPECT_EQ(console.ended(), Ending::INTERRUPTED);
}

TEST_F(ConsoleTest, EveryWaitShowsTheScreenFirst) {
    console.print_line("hello");
    backend.type("k");
    console.pause(1);
    // Read from the backend's copy, since the console's own screen holds "hello" even if nothing
    // was presented.
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 5), "hello");
}

TEST_F(ConsoleTest, PresentShowsTheScreenWithoutAWait) {
    console.print_line("bye");
    console.present();
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 3), "bye");
}

// On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased.
std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

const char* const HEIGHT = "                              height = ";
const char* const BOMBS = "                         number of bombs = ";

struct ReadNumberTest : ::testing::Test {
    VirtualBackend backend;
    Console console{backend};

    // Colours 5 on 0 differ from the default 7 on 0, so cell checks can tell that prompt and echo
    // use the colours in effect.
    void SetUp() override {
        console.set_color(5, 0);
        console.move_cursor(6, 1);
    }
    void line(std::string_view text) {
        backend.type_text(text);
        backend.type(key::plain(key::ENTER));
    }
    const Screen& screen() const { return console.screen(); }
};

// The prompt fills 39 columns, with its "h" in column 31, so the first typed character lands in
// column 40.
TEST_F(ReadNumberTest, ReturnsTheNumberTypedAfterThePrompt) {
    line("12.5");
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), 12.5);
    EXPECT_EQ(trimmed(screen(), 6), std::string(HEIGHT) + "12.5");
    EXPECT_EQ(screen().cell(6, 31), (Cell{'h', 5, 0, false}));
    EXPECT_EQ(screen().cell(6, 40), (Cell{'1', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 7);
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_FALSE(screen().cursor_visible());
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST_F(ReadNumberTest, PromptIsShownUnchangedWithTheCursorVisibleWhileTyping) {
    // No key at all: the wait for the first one shows the screen, then fails.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), std::nullopt);
    EXPECT_TRUE(backend.script_ran_out());
    EXPECT_EQ(backend.shown().row_text(6).substr(0, 39), HEIGHT);
    EXPECT_EQ(trimmed(backend.shown(), 6), "                              height =");
    EXPECT_EQ(backend.shown().cursor_row(), 6);
    EXPECT_EQ(backend.shown().cursor_col(), 40);
    EXPECT_TRUE(backend.shown().cursor_visible());
}

// An empty line parses as a decimal without digits, which is accepted as 0 rather than refused.
TEST_F(ReadNumberTest, EmptyLineGivesZero) {
    line("");
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), 0);
    EXPECT_EQ(screen().cursor_row(), 7);
}

// "19", Left and Backspace remove the 1 and leave the cursor before the 9; typing 2 there gives
// "29".
TEST_F(ReadNumberTest, TheEditedLineIsWhatCounts) {
    backend.type_text("19");
    backend.type(key::extended(key::LEFT));
    backend.type(key::plain(key::BACKSPACE));
    line("2");
    EXPECT_EQ(console.read_number(BOMBS, NumberKind::INTEGER16), 29);
    EXPECT_EQ(trimmed(screen(), 6), std::string(BOMBS) + "29");
}

TEST_F(ReadNumberTest, RefusedLineGivesEmptyRowRedoFromStartAndThePromptAgain) {
    line("1x");
    line("7");
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), 7);
    EXPECT_EQ(trimmed(screen(), 6), std::string(HEIGHT) + "1x");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 9), std::string(HEIGHT) + "7");
    EXPECT_EQ(trimmed(screen(), 10), "");
    EXPECT_EQ(screen().cell(8, 1), (Cell{'R', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 10);
    EXPECT_EQ(screen().cursor_col(), 1);
}

// 40000 is above 32767 and is refused. 3.5 lies halfway between two integers and goes to the even
// one, 4.
TEST_F(ReadNumberTest, OutOfRangeGivesOverflowBeforeRedoFromStart) {
    line("40000");
    line("3.5");
    EXPECT_EQ(console.read_number(BOMBS, NumberKind::INTEGER16), 4);
    EXPECT_EQ(trimmed(screen(), 6), std::string(BOMBS) + "40000");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Overflow");
    EXPECT_EQ(trimmed(screen(), 9), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 10), std::string(BOMBS) + "3.5");
    EXPECT_EQ(screen().cursor_row(), 11);
}

// Four line ends happen on row 24: after "x", the empty row, the message and "5". Each scrolls
// once, so the first prompt ends up on row 20 and the cursor stays on row 24.
TEST_F(ReadNumberTest, RefusalOnRow24ScrollsTheSameLayoutUp) {
    console.move_cursor(24, 1);
    line("x");
    line("5");
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), 5);
    EXPECT_EQ(trimmed(screen(), 20), std::string(HEIGHT) + "x");
    EXPECT_EQ(trimmed(screen(), 21), "");
    EXPECT_EQ(trimmed(screen(), 22), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 23), std::string(HEIGHT) + "5");
    EXPECT_EQ(trimmed(screen(), 24), "");
    EXPECT_EQ(trimmed(screen(), 25), "");
    EXPECT_EQ(screen().cursor_row(), 24);
}

TEST_F(ReadNumberTest, CtrlCBreaksAndGivesNoNumberAfterAKey) {
    backend.type_text("12");
    backend.type(key::plain(key::CTRL_C));
    backend.type("x", Millis{700});
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), std::nullopt);
    EXPECT_EQ(backend.now(), Millis{700});
    const Screen& shown = backend.shown();
    EXPECT_EQ(trimmed(shown, 6), std::string(HEIGHT) + "12");
    EXPECT_EQ(trimmed(shown, 7), "*Break*");
    EXPECT_EQ(trimmed(shown, 8), "Hit any key to return to system");
    EXPECT_EQ(trimmed(shown, 9), "");
    EXPECT_FALSE(shown.cursor_visible());
}

// The Ctrl+C must not count as the key awaited after the break, so with nothing else queued the
// script runs out there.
TEST_F(ReadNumberTest, AfterCtrlCOnlyANewKeyPressEnds) {
    backend.type(key::plain(key::CTRL_C));
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), std::nullopt);
    EXPECT_TRUE(backend.script_ran_out());
    EXPECT_EQ(trimmed(backend.shown(), 7), "*Break*");
    EXPECT_EQ(trimmed(backend.shown(), 8), "Hit any key to return to system");
}

}  // namespace
}  // namespace qolt

/*
 * Checks how Console reads input, pauses, shows the screen and asks for numbers, on a backend with
 * a scripted queue of input and a clock of its own. A test queues keys and clicks, each with an
 * optional delay in milliseconds, then calls the console and compares the answer with the
 * backend's time, the screen it was last shown and the statuses it got. Waits move that clock, so
 * a two-second pause is checked by reading 2000 ms from it. If a wait finds nothing left in the
 * script that could end it, it returns INTERRUPTED and script_ran_out() is true.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "testing/virtual_backend.h"

namespace qolt {
namespace {

// GoogleTest builds a new fixture for each test, so the clock starts at 0 and the queue empty. The
// backend stands first because members are built in order and the console is constructed from it.
struct ConsoleTest : ::testing::Test {
    VirtualBackend backend;
    Console console{backend};
};

TEST_F(ConsoleTest, PollNeverWaits) {
    backend.type("x", Millis{500});
    EXPECT_EQ(console.poll_input().key, "");
    // The key is due at 500 ms; a clock still at 0 shows that polling did not wait for it.
    EXPECT_EQ(backend.now(), Millis{0});
}

TEST_F(ConsoleTest, ReadSleepsUntilInputArrives) {
    backend.type("x", Millis{500});
    backend.type("y");
    EXPECT_EQ(console.read_input(), Input::of_key("x", Millis{500}));
    EXPECT_EQ(backend.now(), Millis{500});
    // The "y" has no delay of its own, so it is due as soon as "x" is and a poll finds it without
    // a further wait.
    EXPECT_EQ(console.poll_input().key, "y");
    EXPECT_EQ(console.poll_input().kind, Input::Kind::NONE);
}

TEST_F(ConsoleTest, PauseRunsItsTimeWhenNoKeyComes) {
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{2000});
}

TEST_F(ConsoleTest, KeyPressEndsPauseAndStaysBuffered) {
    backend.type("1", Millis{300});
    console.pause(2);
    EXPECT_EQ(backend.now(), Millis{300});
    // The pause reports the key but does not consume it: the next read must still get it.
    EXPECT_EQ(console.poll_input().key, "1");
}

TEST_F(ConsoleTest, KeyAlreadyWaitingDoesNotEndPause) {
    backend.type("1");
    console.pause(2);
    // The "1" was in the queue before the pause began, so the pause runs its full 2 seconds.
    EXPECT_EQ(backend.now(), Millis{2000});
    backend.type("2", Millis{100});
    console.pause(2);
    // The second delay counts from the 2000 ms already reached, so the new key cuts this pause at
    // 2100, although the older "1" still waits ahead of it.
    EXPECT_EQ(backend.now(), Millis{2100});
    EXPECT_EQ(console.poll_input().key, "1");
    EXPECT_EQ(console.poll_input().key, "2");
}

TEST_F(ConsoleTest, PauseOfZeroWaitsForAKeyOnly) {
    backend.type(key::plain(key::ENTER), Millis{60000});
    console.pause(0);
    // Zero means no time limit rather than no wait: the clock runs a whole minute, until Enter
    // comes.
    EXPECT_EQ(backend.now(), Millis{60000});
}

TEST_F(ConsoleTest, PauseOfZeroWithNoKeyEverComingIsAScriptError) {
    EXPECT_EQ(console.pause(0), Input::of_end(Ending::INTERRUPTED));
    EXPECT_TRUE(backend.script_ran_out());
}

TEST_F(ConsoleTest, PauseSaysWhatCutItShort) {
    backend.type("1");
    EXPECT_EQ(console.pause(2), std::nullopt);
    backend.type("2", Millis{100});
    // An empty result means the time ran out. Otherwise the result is the input that ended the
    // pause, with its time of arrival: 2000 ms from the first pause plus 100.
    EXPECT_EQ(console.pause(2), Input::of_key("2", Millis{2100}));
}

TEST_F(ConsoleTest, OnceThePlatformEndsTheRunEveryWaitSaysSoAndNothingWaitingCounts) {
    backend.type("a");
    backend.end_with(Ending::INTERRUPTED, Millis{10});
    backend.type("b");
    EXPECT_EQ(console.poll_input().key, "a");
    // With "a" taken, the end at 10 ms is next. From here each call gives the same end, and the
    // "b" queued behind it is not delivered.
    EXPECT_EQ(console.read_input(), Input::of_end(Ending::INTERRUPTED));
    EXPECT_EQ(console.read_input(), Input::of_end(Ending::INTERRUPTED));
    EXPECT_EQ(console.poll_input(), Input::of_end(Ending::INTERRUPTED));
    EXPECT_EQ(console.pause(5), Input::of_end(Ending::INTERRUPTED));
    // Even the five-second pause took no time, since the run was already over when it was called.
    EXPECT_EQ(backend.now(), Millis{10});
    EXPECT_EQ(console.finish(), Ending::INTERRUPTED);
}

TEST_F(ConsoleTest, ReleasesNeverReachTheGame) {
    backend.click({MouseButton::RIGHT, 3, 4});
    backend.type("k");
    const Input press = console.read_input();
    EXPECT_TRUE(press.is_press());
    EXPECT_EQ(press.click.button, MouseButton::RIGHT);
    // A release passed on by the console would turn up here in place of "k", or in the poll after
    // it.
    EXPECT_EQ(console.read_input().key, "k");
    EXPECT_EQ(console.poll_input().kind, Input::Kind::NONE);
}

TEST_F(ConsoleTest, DropPressesForgetsThePressesThatWaitAndKeepsTheKeys) {
    backend.click({MouseButton::LEFT, 2, 2});
    backend.type("a");
    backend.click({MouseButton::LEFT, 2, 3});
    console.drop_presses();
    // Presses on both sides of the key are gone, so dropping them must search the whole queue and
    // not just its front.
    EXPECT_EQ(console.read_input().key, "a");
    EXPECT_EQ(console.poll_input().kind, Input::Kind::NONE);
}

// The second press of a double click on what a press chose: the platform's count, or the
// same cell within the double-click time; anything else is a press of its own.
TEST_F(ConsoleTest, TheSecondPressOfAChoosingDoubleClickIsDropped) {
    struct Case {
        const char* what;
        Input second;
        Millis after;
        bool dropped;
    };
    // Each case plays a second input, due the given time after a left press on row 4, column 25.
    // Without a platform count the limit is exclusive: 499 ms is dropped, 500 ms is a press of its
    // own. A count of 2 is enough by itself, even at 900 ms.
    const std::vector<Case> cases{
        {"same cell, 120 ms", press_input(MouseButton::LEFT, 4, 25), Millis{120}, true},
        {"same cell, counted 2 late", press_input(MouseButton::LEFT, 4, 25, 2), Millis{900}, true},
        {"same cell, just in time", press_input(MouseButton::LEFT, 4, 25), Millis{499}, true},
        {"same cell, at the time", press_input(MouseButton::LEFT, 4, 25), Millis{500}, false},
        {"another button", press_input(MouseButton::RIGHT, 4, 25), Millis{120}, false},
        {"the next cell", press_input(MouseButton::LEFT, 4, 26), Millis{120}, false},
        {"the next row", press_input(MouseButton::LEFT, 5, 25), Millis{120}, false},
        {"a key", key_input(" "), Millis{120}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own device and console, so that no time or pending double click
        // carries over from the case before.
        VirtualBackend device;
        Console on{device};
        device.type(press_input(MouseButton::LEFT, 4, 25), Millis{1000});
        device.type(c.second, c.after);
        device.type("z", Millis{1000});
        const Input first = on.read_input();
        // The console is told after the first press is read that this press chose something; the
        // call comes before the next read, which is where the second press would appear.
        on.take_double_click_with(first);
        const Input next = on.read_input();
        // When the second press is dropped, the read goes on to the "z" queued a second later.
        // Otherwise it must return the second input itself, with its kind and click intact.
        if (c.dropped) {
            EXPECT_EQ(next.key, "z");
        } else {
            EXPECT_EQ(next.kind, c.second.kind);
            EXPECT_EQ(next.click, c.second.click);
        }
    }
}

TEST_F(ConsoleTest, ADroppedSecondPressDoesNotCutAPauseShort) {
    backend.type(press_input(MouseButton::LEFT, 10, 10), Millis{100});
    backend.type(press_input(MouseButton::LEFT, 10, 10), Millis{120});
    const std::optional<Input> cut = console.pause(2);
    ASSERT_TRUE(cut && cut->is_press());
    console.take_double_click_with(*cut);
    // The press that cut the pause is still buffered, so it is read out here; it is the first
    // press, not the one to be dropped.
    EXPECT_EQ(console.read_input().kind, Input::Kind::CLICK);
    // The second press comes at 100 + 120 = 220 ms, inside this pause. As it is dropped, the pause
    // runs from 100 to 2100 ms and reports nothing.
    EXPECT_EQ(console.pause(2), std::nullopt);
    EXPECT_EQ(backend.now(), Millis{2100});
}

TEST_F(ConsoleTest, TheStatusGoesOutWhenItChangesBeforeTheScreenThatShowsIt) {
    console.status().phase = GameStatus::Phase::MENU;
    console.present();
    console.present();
    console.status().phase = GameStatus::Phase::BOARD;
    console.status().board_width = 10;
    backend.type("x");
    EXPECT_EQ(console.read_input().key, "x");
    // Two presents with the same status send it once. The change to BOARD goes out with the read,
    // though no present() follows it and "x" is already due.
    ASSERT_EQ(backend.statuses.size(), 2U);
    EXPECT_EQ(backend.statuses[0].status.phase, GameStatus::Phase::MENU);
    EXPECT_EQ(backend.statuses[1].status.phase, GameStatus::Phase::BOARD);
    EXPECT_EQ(backend.statuses[1].status.board_width, 10);
}

TEST_F(ConsoleTest, EveryWaitShowsTheScreenFirst) {
    console.print_line("hello");
    backend.type("k");
    console.pause(1);
    // The screen was printed to but not presented, so it can reach the backend only through the
    // pause.
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 5), "hello");
}

TEST_F(ConsoleTest, PresentShowsTheScreenWithoutAWait) {
    console.print_line("bye");
    console.present();
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 3), "bye");
}

std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The 30 blanks put the "h" in column 31, and the prompt's closing blank in column 39, so typing
// starts in column 40.
const char* const HEIGHT = "                              height = ";
const char* const BOMBS = "                         number of bombs = ";

using Answer = std::variant<double, Ending>;

struct ReadNumberTest : ::testing::Test {
    VirtualBackend backend;
    Console console{backend};

    // Colour 5 on 0 and row 6 are the starting point of the cell and row numbers expected below,
    // unless a test moves the cursor itself.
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

TEST_F(ReadNumberTest, ReturnsTheNumberTypedAfterThePrompt) {
    line("12.5");
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{12.5});
    EXPECT_EQ(trimmed(screen(), 6), std::string(HEIGHT) + "12.5");
    // The prompt and the echo are both drawn in the colours set before the call.
    EXPECT_EQ(screen().cell(6, 31), (Cell{'h', 5, 0, false}));
    EXPECT_EQ(screen().cell(6, 40), (Cell{'1', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 7);
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_FALSE(screen().cursor_visible());
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST_F(ReadNumberTest, PromptIsShownUnchangedWithTheCursorVisibleWhileTyping) {
    // No key at all: the wait for the first one shows the screen, then fails.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{Ending::INTERRUPTED});
    EXPECT_TRUE(backend.script_ran_out());
    EXPECT_EQ(backend.shown().row_text(6).substr(0, 39), HEIGHT);
    EXPECT_EQ(trimmed(backend.shown(), 6), "                              height =");
    EXPECT_EQ(backend.shown().cursor_row(), 6);
    EXPECT_EQ(backend.shown().cursor_col(), 40);
    EXPECT_TRUE(backend.shown().cursor_visible());
}

TEST_F(ReadNumberTest, EmptyLineGivesZero) {
    line("");
    // An empty line is accepted as 0 and not refused, so it moves on to row 7 without a message.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{0.0});
    EXPECT_EQ(screen().cursor_row(), 7);
}

TEST_F(ReadNumberTest, TheEditedLineIsWhatCounts) {
    backend.type_text("19");
    backend.type(key::extended(key::LEFT));
    backend.type(key::plain(key::BACKSPACE));
    line("2");
    // Left puts the cursor between "1" and "9", Backspace removes the "1", and the "2" goes in
    // before the "9": the line reads 29.
    EXPECT_EQ(console.read_number(BOMBS, NumberKind::INTEGER16), Answer{29.0});
    EXPECT_EQ(trimmed(screen(), 6), std::string(BOMBS) + "29");
}

TEST_F(ReadNumberTest, RefusedLineGivesEmptyRowRedoFromStartAndThePromptAgain) {
    line("1x");
    // Typed later, so that the question asked again is shown with its refusal.
    backend.type("7", Millis{10});
    line("");
    // The "x" cannot belong to a number, so the line is refused as a whole and its leading 1 is
    // not used. The "7" and the bare Enter after it make up the second line.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{7.0});
    EXPECT_EQ(console.status().phase, GameStatus::Phase::NUMBER_ENTRY);
    EXPECT_EQ(console.status().question, "height =");
    ASSERT_FALSE(backend.statuses.empty());
    EXPECT_EQ(backend.statuses.back().status.refusal, GameStatus::Refusal::REDO);
    EXPECT_EQ(trimmed(screen(), 6), std::string(HEIGHT) + "1x");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 9), std::string(HEIGHT) + "7");
    EXPECT_EQ(trimmed(screen(), 10), "");
    EXPECT_EQ(screen().cell(8, 1), (Cell{'R', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 10);
    EXPECT_EQ(screen().cursor_col(), 1);
}

TEST_F(ReadNumberTest, OutOfRangeGivesOverflowBeforeRedoFromStart) {
    line("40000");
    backend.type("3", Millis{10});
    line(".5");
    // 40000 is above 32767, the largest 16-bit integer. The second line is "3" and ".5" together:
    // 3.5 is a tie and rounds to the even neighbour, 4, while row 10 keeps showing 3.5 as typed.
    EXPECT_EQ(console.read_number(BOMBS, NumberKind::INTEGER16), Answer{4.0});
    ASSERT_FALSE(backend.statuses.empty());
    EXPECT_EQ(backend.statuses.back().status.refusal, GameStatus::Refusal::OVERFLOW);
    EXPECT_EQ(backend.statuses.back().status.question, "number of bombs =");
    EXPECT_EQ(trimmed(screen(), 6), std::string(BOMBS) + "40000");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Overflow");
    EXPECT_EQ(trimmed(screen(), 9), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 10), std::string(BOMBS) + "3.5");
    EXPECT_EQ(screen().cursor_row(), 11);
}

TEST_F(ReadNumberTest, RefusalOnRow24ScrollsTheSameLayoutUp) {
    console.move_cursor(24, 1);
    line("x");
    line("5");
    // Four line ends happen at row 24: after the refused line, the empty row, the message and the
    // accepted line. Each scrolls once, so the first prompt ends on row 24 - 4 = 20.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{5.0});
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
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{Ending::BROKEN});
    // The break does not return at once: it waits for the "x" at 700 ms, and the "12" typed before
    // it is given up.
    EXPECT_EQ(backend.now(), Millis{700});
    const Screen& shown = backend.shown();
    EXPECT_EQ(trimmed(shown, 6), std::string(HEIGHT) + "12");
    EXPECT_EQ(trimmed(shown, 7), "*Break*");
    EXPECT_EQ(trimmed(shown, 8), "Hit any key to return to system");
    EXPECT_EQ(trimmed(shown, 9), "");
    EXPECT_FALSE(shown.cursor_visible());
}

TEST_F(ReadNumberTest, AfterCtrlCOnlyANewKeyPressEnds) {
    backend.type(key::plain(key::CTRL_C));
    // Ctrl+C itself does not count as the key that the message asks for. With nothing else queued
    // the wait runs out, so the answer is INTERRUPTED and not BROKEN.
    EXPECT_EQ(console.read_number(HEIGHT, NumberKind::SINGLE), Answer{Ending::INTERRUPTED});
    EXPECT_TRUE(backend.script_ran_out());
    EXPECT_EQ(trimmed(backend.shown(), 7), "*Break*");
    EXPECT_EQ(trimmed(backend.shown(), 8), "Hit any key to return to system");
}

}  // namespace
}  // namespace qolt

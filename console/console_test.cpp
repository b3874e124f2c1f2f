/*
 * Checks Console's waiting, key polling, exit and random numbers against a scripted backend. Keys
 * are queued with a delay, and time is the backend's own clock, so a pause of two seconds is read
 * off as 2000 ms without really waiting. The tests compare that clock, the keys left to poll and
 * the screen last shown.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/virtual_backend.h"

namespace qolt {
namespace {

struct ConsoleTest : ::testing::Test {
    VirtualBackend backend;
    // Built from `backend`, so it has to be declared after it.
    Console console{backend};
};

TEST_F(ConsoleTest, PollNeverWaits) {
    backend.type("x", Millis{500});
    // An empty string means that no key is there; the queued one is due only at 500 ms.
    EXPECT_EQ(console.console_poll_key(), "");
    EXPECT_EQ(backend.now(), Millis{0});
}

TEST_F(ConsoleTest, WaitKeySleepsUntilAKeyArrivesAndLeavesItForThePoll) {
    backend.type("x", Millis{500});
    console.console_wait_key();
    EXPECT_EQ(backend.now(), Millis{500});
    EXPECT_EQ(console.console_poll_key(), "x");
    EXPECT_EQ(console.console_poll_key(), "");
}

TEST_F(ConsoleTest, PauseRunsItsTimeWhenNoKeyComes) {
    console.console_pause(2);
    EXPECT_EQ(backend.now(), Millis{2000});
}

TEST_F(ConsoleTest, KeyPressEndsPauseAndStaysBuffered) {
    backend.type("1", Millis{300});
    console.console_pause(2);
    EXPECT_EQ(backend.now(), Millis{300});
    EXPECT_EQ(console.console_poll_key(), "1");
}

// Only a key that arrives during the pause ends it. The second delay counts from the clock's
// current 2000 ms, so that pause ends at 2100, and both keys are then polled in order of arrival.
TEST_F(ConsoleTest, KeyAlreadyWaitingDoesNotEndPause) {
    backend.type("1");
    console.console_pause(2);
    EXPECT_EQ(backend.now(), Millis{2000});
    backend.type("2", Millis{100});
    console.console_pause(2);
    EXPECT_EQ(backend.now(), Millis{2100});
    EXPECT_EQ(console.console_poll_key(), "1");
    EXPECT_EQ(console.console_poll_key(), "2");
}

TEST_F(ConsoleTest, PauseOfZeroWaitsForAKeyOnly) {
    backend.type(key::plain(key::kEnter), Millis{60000});
    console.console_pause(0);
    EXPECT_EQ(backend.now(), Millis{60000});
}

// Nothing could end this wait, so the backend throws instead of hanging the test.
TEST_F(ConsoleTest, PauseOfZeroWithNoKeyEverComingIsAScriptError) {
    EXPECT_THROW(console.console_pause(0), VirtualBackend::ScriptExhausted);
}

TEST_F(ConsoleTest, EveryWaitShowsTheScreenFirst) {
    console.console_print_line("hello");
    backend.type("k");
    console.console_pause(1);
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 5), "hello");
}

TEST_F(ConsoleTest, ProgramExitShowsTheScreenAndUnwinds) {
    console.console_print_line("bye");
    try {
        console.program_exit();
        FAIL() << "program_exit returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
        EXPECT_EQ(exit.signal, 0);
    }
    EXPECT_EQ(backend.shown().row_text(1).substr(0, 3), "bye");
}

TEST_F(ConsoleTest, RandomIsSeededFromTheClockAndStaysBelowOne) {
    backend.set_seconds_since_midnight(3600);
    console.random_seed_from_clock();
    const float first = console.random_unit();
    // The clock has not moved, so the same seed must give the same first number; one second more
    // must change it.
    console.random_seed_from_clock();
    EXPECT_EQ(console.random_unit(), first);
    backend.set_seconds_since_midnight(3601);
    console.random_seed_from_clock();
    EXPECT_NE(console.random_unit(), first);
    for (int i = 0; i < 1'000'000; ++i) {
        const float r = console.random_unit();
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
    }
}

}  // namespace
}  // namespace qolt

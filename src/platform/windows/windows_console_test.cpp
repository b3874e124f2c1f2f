// The backend on the console this test runs in (wine's on a terminal, in CI).
#include "platform/windows/windows_console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/cell_image.h"
#include "testing/input_words.h"
#include "ui/run_once.h"

namespace qolt {
namespace {

using testing::click_word;

// What the backend hands over, as texts: a key's own and a click's word. The end of the
// run adds nothing; ended() says how it ended.
void read_keys(WindowsConsoleBackend& backend, std::deque<std::string>& keys,
               std::optional<Millis> deadline) {
    // Starting empty lets read_input return as soon as this call brings anything; the words are
    // appended, so those the caller already holds in keys stay.
    std::deque<Input> inputs;
    backend.read_input(inputs, deadline);
    for (std::string& word : testing::input_words(inputs)) keys.push_back(std::move(word));
}

// Opens its own handles to the console and records its modes, cursor and attributes before the
// backend takes it. The tests then act as the user through the input queue and as the eye through
// the screen buffer, and compare the console with that record once the backend is gone.
struct WindowsConsole : ::testing::Test {
    void SetUp() override {
        // The console itself: the test's report goes elsewhere.
        in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // GetConsoleMode also fails on an invalid handle, so this covers a failed CreateFileW too.
        // After a skip TearDown still runs, with a null backend.
        if (!GetConsoleMode(in, &input_mode) || !GetConsoleMode(out, &output_mode))
            GTEST_SKIP() << "not run in a console";
        // Read before open(), which hides the cursor and repaints the window; later they would
        // describe the game's console, not the one found.
        ASSERT_TRUE(GetConsoleCursorInfo(out, &cursor));
        ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
        // Records left in the queue would otherwise be read as this test's input.
        FlushConsoleInputBuffer(in);
        std::string error;
        backend = WindowsConsoleBackend::open(error);
        ASSERT_NE(backend, nullptr) << error;
    }

    // All events go in with one write, so they stand in the queue together and in order.
    void type(const std::vector<KEY_EVENT_RECORD>& events) {
        std::vector<INPUT_RECORD> records;
        for (const KEY_EVENT_RECORD& event : events) {
            INPUT_RECORD record{};
            record.EventType = KEY_EVENT;
            record.Event.KeyEvent = event;
            records.push_back(record);
        }
        send(records);
    }

    void send(const std::vector<INPUT_RECORD>& records) {
        DWORD written = 0;
        // A failed ASSERT leaves only this helper; a caller that must stop as well wraps the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(
            WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written));
        ASSERT_EQ(written, records.size());
    }

    // The cell at model row and column, when the model shows from the window's top.
    CHAR_INFO shown(int row, int col) const {
        // Model rows and columns count from 1, buffer cells from 0: with the window at (0, 0),
        // shown(2, 6) reads X 5, Y 1. The window's place is the one SetUp found, not the present
        // one.
        CHAR_INFO cell{};
        SMALL_RECT rect{static_cast<SHORT>(info.srWindow.Left + col - 1),
                        static_cast<SHORT>(info.srWindow.Top + row - 1),
                        static_cast<SHORT>(info.srWindow.Left + col - 1),
                        static_cast<SHORT>(info.srWindow.Top + row - 1)};
        // EXPECT, since ASSERT needs a function that returns void.
        EXPECT_TRUE(ReadConsoleOutputW(out, &cell, COORD{1, 1}, COORD{0, 0}, &rect));
        return cell;
    }

    // Call it only after backend.reset(). The cursor's position is not compared, because the
    // backend leaves it below the last screen on purpose.
    void expect_given_back() const {
        DWORD mode = 0;
        ASSERT_TRUE(GetConsoleMode(in, &mode));
        EXPECT_EQ(mode, input_mode);
        ASSERT_TRUE(GetConsoleMode(out, &mode));
        EXPECT_EQ(mode, output_mode);
        CONSOLE_CURSOR_INFO now{};
        ASSERT_TRUE(GetConsoleCursorInfo(out, &now));
        EXPECT_EQ(now.bVisible, cursor.bVisible);
        EXPECT_EQ(now.dwSize, cursor.dwSize);
        CONSOLE_SCREEN_BUFFER_INFO after{};
        ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &after));
        EXPECT_EQ(after.wAttributes, info.wAttributes);
    }

    void TearDown() override {
        // A test that stops early leaves its backend open. Resetting it here gives the console
        // back and clears the flag that allows one backend at a time, or the next test's open()
        // would fail.
        backend.reset();
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    }

    // The value CreateFileW returns on failure, so TearDown needs a single check for both "never
    // opened" and "could not open".
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::unique_ptr<WindowsConsoleBackend> backend;
};

// The same clock as the backend's now(), but usable without a backend: the handler test reads it
// on a thread that may outlive one.
Millis backend_clock() { return Millis{static_cast<std::int64_t>(GetTickCount64())}; }

KEY_EVENT_RECORD key_event(bool down, WORD vk, WORD scan, wchar_t ch, DWORD state = 0) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = down ? TRUE : FALSE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = vk;
    event.wVirtualScanCode = scan;
    event.uChar.UnicodeChar = ch;
    event.dwControlKeyState = state;
    return event;
}

TEST_F(WindowsConsole, TakesInputUnprocessedAndGivesTheConsoleBack) {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in, &mode));
    // With processed input on, Ctrl+C would come as a console event and never as a key record.
    EXPECT_EQ(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0U);
    CONSOLE_CURSOR_INFO now{};
    ASSERT_TRUE(GetConsoleCursorInfo(out, &now));
    // Nothing has been presented yet, so the cursor stays hidden after the first repaint.
    EXPECT_FALSE(now.bVisible);
    backend.reset();
    expect_given_back();
}

TEST_F(WindowsConsole, KeysFromTheInputQueueAsKeyTexts) {
    // Six events give four texts: the release of W and Shift on its own add none. Escape carries
    // no character here, so its text has to come from the virtual key.
    type({key_event(true, 'W', 17, L'w'), key_event(false, 'W', 17, L'w'),
          key_event(true, VK_SHIFT, 42, 0, SHIFT_PRESSED),
          key_event(true, VK_UP, 72, 0, SHIFT_PRESSED | ENHANCED_KEY),
          key_event(true, VK_ESCAPE, 1, 0), key_event(true, 'C', 46, L'\x03', LEFT_CTRL_PRESSED)});
    std::deque<std::string> keys;
    // No deadline is needed: the records already wait, and one call takes them all.
    read_keys(*backend, keys, std::nullopt);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{"w", key::extended(key::UP), "\x1b", "\x03"}));
}

MOUSE_EVENT_RECORD mouse_event(SHORT x, SHORT y, DWORD buttons, DWORD flags = 0) {
    MOUSE_EVENT_RECORD event{};
    event.dwMousePosition = COORD{x, y};
    event.dwButtonState = buttons;
    event.dwEventFlags = flags;
    return event;
}

TEST_F(WindowsConsole, MouseRecordsAreClicksWithQuickEditOffUntilTheEnd) {
    DWORD mode = 0;
    ASSERT_TRUE(GetConsoleMode(in, &mode));
    EXPECT_NE(mode & ENABLE_MOUSE_INPUT, 0U);
    EXPECT_EQ(mode & ENABLE_QUICK_EDIT_MODE, 0U);

    const SHORT left = info.srWindow.Left;
    const SHORT top = info.srWindow.Top;
    // Positions are buffer cells counted from 0, so left + 11, top + 4 is column 12, row 5. The
    // move and the wheel must add nothing: six records give four click words, and the left release
    // is reported at column 13, where it happened.
    std::vector<INPUT_RECORD> records;
    for (const MOUSE_EVENT_RECORD& event :
         {mouse_event(left + 11, top + 4, FROM_LEFT_1ST_BUTTON_PRESSED),
          mouse_event(left + 12, top + 4, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED),
          mouse_event(left + 12, top + 4, 0),
          mouse_event(left + 2, top, 0x00780000U, MOUSE_WHEELED),
          mouse_event(left + 2, top, RIGHTMOST_BUTTON_PRESSED), mouse_event(left + 2, top, 0)}) {
        INPUT_RECORD record{};
        record.EventType = MOUSE_EVENT;
        record.Event.MouseEvent = event;
        records.push_back(record);
    }
    ASSERT_NO_FATAL_FAILURE(send(records));
    // The key comes last, so a word wrongly made from the move or the wheel would stand before it
    // and spoil the comparison.
    type({key_event(true, 'D', 32, L'd')});
    std::deque<std::string> keys;
    // A call returns once it has any input, so the words may come in parts. A pass that adds none
    // within two seconds fails the test instead of looping forever.
    while (keys.size() < 5) {
        const std::size_t before = keys.size();
        read_keys(*backend, keys, backend_clock() + Millis{2000});
        ASSERT_GT(keys.size(), before) << "no more input came";
    }
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{click_word({MouseButton::LEFT, 5, 12}),
                                        click_word({MouseButton::LEFT, 5, 13, false}),
                                        click_word({MouseButton::RIGHT, 1, 3}),
                                        click_word({MouseButton::RIGHT, 1, 3, false}), "d"}));
    backend.reset();
    expect_given_back();
}

// A whole run: the menu's "3" double clicked, as Windows reports it (a press, its
// release, a press marked DOUBLE_CLICK, its release), where the board's cell (20, 4) is
// drawn next: the board comes with every cell covered, and keys act on it.
TEST_F(WindowsConsole, ADoubleClickOnAMenuChoiceBringsItsBoardAllCovered) {
    // The game draws on another thread and signals nothing, so the screen is polled: 500 looks 10
    // ms apart, about five seconds at most.
    const auto wait_for = [this](int row, int col, wchar_t ch) {
        for (int i = 0; i < 500; ++i) {
            if (shown(row, col).Char.UnicodeChar == ch) return true;  // NOLINT(*-union-access)
            Sleep(10);
        }
        return false;
    };
    const auto mouse = [this](SHORT x, SHORT y, DWORD buttons, DWORD flags = 0) {
        INPUT_RECORD record{};
        record.EventType = MOUSE_EVENT;
        record.Event.MouseEvent =
            mouse_event(static_cast<SHORT>(info.srWindow.Left + x),
                        static_cast<SHORT>(info.srWindow.Top + y), buttons, flags);
        send({record});
    };
    // Starts as a value the test does not expect, so the check for LEFT passes only if the run
    // really ended that way.
    Ending ending = Ending::INTERRUPTED;
    // run_once blocks until the game is over, so it gets its own thread while this one plays the
    // user. Only the game's thread uses the backend until join(), after which ending can be read
    // without a lock.
    std::thread game([&] { ending = run_once(*backend); });
    type({key_event(true, 'X', 45, L'x')});
    ASSERT_TRUE(wait_for(23, 4, L'M'));
    type({key_event(true, 'X', 45, L'x')});
    // Row 4, column 25: the "3" of "3: Professional: 20x20".
    ASSERT_TRUE(wait_for(4, 25, L'3'));
    mouse(24, 3, FROM_LEFT_1ST_BUTTON_PRESSED);
    mouse(24, 3, 0);
    // Well inside Windows' default double-click time of 500 ms.
    Sleep(120);
    mouse(24, 3, FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK);
    mouse(24, 3, 0);
    // The board's x is offset by 5 columns, as in the loop below: x 20 is column 25, so this is
    // the cell at its bottom right.
    const bool board = wait_for(20, 25, L'#');
    // A cell uncovered by mistake cannot be waited for, only given time to appear.
    Sleep(200);
    type({key_event(true, 'D', 32, L'd')});
    Sleep(200);
    std::wstring rows;
    for (int y = 1; y <= 20; ++y) {
        for (int x = 1; x <= 20; ++x)
            rows += shown(y, x + 5).Char.UnicodeChar;  // NOLINT(*-union-access)
    }
    // Column 7 is x 2 of the first row. The low four bits are the foreground, expected red there
    // once the "d" has been handled.
    const WORD cursor_cell = shown(1, 7).Attributes;
    type({key_event(true, VK_ESCAPE, 1, 0)});
    game.join();
    EXPECT_TRUE(board);
    EXPECT_EQ(ending, Ending::LEFT);
    EXPECT_EQ(rows, std::wstring(400, L'#'));
    EXPECT_EQ(cursor_cell & 0x0F, FOREGROUND_RED);
    backend.reset();
    expect_given_back();
}

TEST_F(WindowsConsole, ADeadlineWithoutKeysEndsTheWait) {
    std::deque<std::string> keys;
    const Millis start = backend->now();
    read_keys(*backend, keys, start + Millis{150});
    EXPECT_TRUE(keys.empty());
    // GetTickCount64 moves in steps of roughly 10 to 16 ms, so a full wait can measure slightly
    // under 150.
    EXPECT_GE((backend->now() - start).count(), 140);
    // A deadline already past only looks.
    type({key_event(true, 'A', 30, L'a')});
    // read_input empties the queue before it compares the deadline, so the waiting key is still
    // handed over.
    read_keys(*backend, keys, start);
    EXPECT_EQ(keys.size(), 1U);
}

TEST_F(WindowsConsole, PresentWritesTheModelsCellsAndTheCursor) {
    // The window's edges are inclusive, hence the + 1: rows 0 to 24 are 25. In a lower window the
    // view may follow the cursor, and shown() would read the wrong row.
    if (info.srWindow.Bottom - info.srWindow.Top + 1 < 25 ||
        info.srWindow.Right - info.srWindow.Left + 1 < 80)
        GTEST_SKIP() << "needs a console of at least 80 x 25";
    Screen screen;
    screen.set_color(15, 4);
    screen.move_cursor(2, 6);
    screen.write("#*");
    screen.set_color(14, 1);
    screen.write(std::string(1, static_cast<char>(219)));
    screen.move_cursor(5, 10);
    screen.set_cursor_visible(true);
    backend->present(screen);
    for (int col = 6; col <= 8; ++col) {
        // The expected cell comes from console_cell itself, so this checks that cells land in the
        // right place with the right contents, not the conversion.
        const ConsoleCell want = console_cell(screen.cell(2, col), false);
        const CHAR_INFO cell = shown(2, col);
        EXPECT_EQ(static_cast<char16_t>(cell.Char.UnicodeChar), want.ch) << col;
        EXPECT_EQ(cell.Attributes, want.attributes) << col;
    }
    CONSOLE_SCREEN_BUFFER_INFO now{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &now));
    // The model's row 5, column 10 counts from 1, so the offsets are 4 and 9.
    EXPECT_EQ(now.dwCursorPosition.X, info.srWindow.Left + 9);
    EXPECT_EQ(now.dwCursorPosition.Y, info.srWindow.Top + 4);
    CONSOLE_CURSOR_INFO visible{};
    ASSERT_TRUE(GetConsoleCursorInfo(out, &visible));
    EXPECT_TRUE(visible.bVisible);

    // The end: the cursor goes below the last row that shows anything.
    backend.reset();
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &now));
    EXPECT_EQ(now.dwCursorPosition.X, info.srWindow.Left);
    // Only row 2 holds text, so the cursor goes to row 3, offset 2; its last place on row 5 does
    // not count.
    EXPECT_EQ(now.dwCursorPosition.Y, info.srWindow.Top + 2);
    expect_given_back();
}

// The attributes a cell shows while waits of `step` go by for `span`.
std::set<WORD> attributes_seen(WindowsConsole& t, Millis span, Millis step) {
    std::set<WORD> seen;
    std::deque<std::string> keys;
    const Millis end = t.backend->now() + span;
    while (t.backend->now() < end) {
        // Blinking cells are redrawn only inside read_input, so time has to pass in waits; a plain
        // Sleep would leave the cell unchanged.
        read_keys(*t.backend, keys, t.backend->now() + step);
        seen.insert(t.shown(3, 4).Attributes);
    }
    return seen;
}

TEST_F(WindowsConsole, BlinkingCellsTurnByATimerOnlyWhileOneShows) {
    Screen screen;
    screen.set_color(20, 0);  // blinking red
    screen.move_cursor(3, 4);
    screen.write("M");
    backend->present(screen);
    // Each phase lasts 500 ms, so 1300 ms reaches both wherever the blink stands at the start. The
    // hidden phase is black on black, 0x00.
    EXPECT_EQ(attributes_seen(*this, Millis{1300}, Millis{100}), (std::set<WORD>{0x04, 0x00}));

    screen.set_color(4, 0);
    screen.move_cursor(3, 4);
    screen.write("M");
    backend->present(screen);
    // Longer than two phases, so a blink that went on would show its 0x00 here.
    EXPECT_EQ(attributes_seen(*this, Millis{1100}, Millis{100}), (std::set<WORD>{0x04}));
}

// Not every console reports a new size (wine's does not): it is read at each wait.
TEST_F(WindowsConsole, ASmallerWindowShowsTheNoticeAtTheNextWaitAndEscapeLeaves) {
    // Inclusive edges again: + 59 and + 19 make 60 columns by 20 rows, the size the notice names.
    SMALL_RECT small{info.srWindow.Left, info.srWindow.Top,
                     static_cast<SHORT>(info.srWindow.Left + 59),
                     static_cast<SHORT>(info.srWindow.Top + 19)};
    if (SetConsoleWindowInfo(out, TRUE, &small) == FALSE)
        GTEST_SKIP() << "this console's window cannot be made smaller";
    std::deque<std::string> keys;
    type({key_event(true, 'W', 17, L'w')});
    // With the deadline at now the call makes one pass: it finds the new size, paints the notice,
    // then reads the W, which the viewport holds back.
    read_keys(*backend, keys, backend->now());
    EXPECT_TRUE(keys.empty()) << "a key reached the game behind the notice";
    std::wstring row;
    for (int col = 1; col <= 55; ++col) row += shown(1, col).Char.UnicodeChar;
    EXPECT_EQ(row, L"qolt needs a terminal of at least 80 x 23 (now 60 x 20)");

    type({key_event(true, VK_ESCAPE, 1, 0)});
    read_keys(*backend, keys, backend->now() + Millis{2000});
    // Escape behind the notice ends the run. The end itself comes as an input without a word, so
    // keys stays empty although the call returned.
    EXPECT_EQ(backend->ended(), Ending::LEFT);
    EXPECT_TRUE(keys.empty());
    // The backend never resizes the window, so the test must, or the ones after it would find it
    // small.
    SetConsoleWindowInfo(out, TRUE, &info.srWindow);
}

// Windows calls the handler on a thread of its own, and for a closed window or a
// logoff ends the process once it returns; wine sends none of these events.
TEST_F(WindowsConsole, CtrlBreakClosingAndLogoffEndTheWaitAndGiveTheConsoleBack) {
    for (const DWORD event :
         {DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}}) {
        SCOPED_TRACE(event);
        // SetUp opened the first one; later rounds also show that a console can be taken again
        // after an interrupted run.
        if (!backend) {
            std::string error;
            backend = WindowsConsoleBackend::open(error);
            ASSERT_NE(backend, nullptr) << error;
        }
        BOOL handled = FALSE;
        Millis handler_took{-1};
        // The handler blocks until the console is given back, so called on this thread it would
        // sit out its whole four-second wait.
        std::thread windows([&] {
            const Millis start = backend_clock();
            handled = console_event_handler(event);
            handler_took = backend_clock() - start;
        });
        std::deque<std::string> keys;
        // No deadline: the handler's flag and wake event end this call whether they come before
        // the wait or during it.
        read_keys(*backend, keys, std::nullopt);
        const std::optional<Ending> ended = backend->ended();
        // Must come before join(): giving the console back is what releases the handler. ended()
        // is read earlier because the answer goes with the backend.
        backend.reset();
        windows.join();
        EXPECT_EQ(ended, Ending::INTERRUPTED);
        EXPECT_TRUE(handled);
        // Given back by the game, well within the time Windows allows.
        EXPECT_LT(handler_took.count(), 1000);
        expect_given_back();
    }
}

TEST_F(WindowsConsole, CtrlCAsAnEventIsTheKey) {
    // Group 0 means every process on this console, this one included. The backend's handler
    // reports the event as handled, so the default one does not end the test.
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    std::deque<std::string> keys;
    // The event arrives on another thread at some later moment; five seconds is only the limit, as
    // the wait ends when the handler wakes it.
    read_keys(*backend, keys, backend->now() + Millis{5000});
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()),
              (std::vector<std::string>{key::plain(key::CTRL_C)}));
}

}  // namespace
}  // namespace qolt

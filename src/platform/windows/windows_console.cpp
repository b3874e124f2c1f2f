#include "platform/windows/windows_console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "platform/windows/cell_image.h"
#include "platform/windows/windows_keys.h"
#include "platform/windows/windows_mouse.h"
#include "text/viewport.h"

namespace qolt {
namespace {

// Each phase of the blink, shown and hidden, as a console's cursor blinks.
constexpr Millis BLINK_PHASE{500};
// Windows ends a process about five seconds after its window is closed or the user
// logs off; the console is given back well before that.
constexpr DWORD GIVE_BACK_WAIT = 4000;

// What the console event handler (on a thread of its own) shares with the game.
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_ctrl_c{false};
HANDLE g_wake = nullptr;        // set by the handler: the wait ends
HANDLE g_given_back = nullptr;  // set once the console is as it was found
std::atomic<bool> g_session_open{false};
// What the handler restores itself if the game does not get there in time.
HANDLE g_input = nullptr;
HANDLE g_output = nullptr;
DWORD g_saved_input_mode = 0;
CONSOLE_CURSOR_INFO g_saved_cursor{};

// The input mode found, as SetConsoleMode takes it back: quick edit and insert mode
// count only with the flag that says they are given.
DWORD found_input_mode() {
    const DWORD extended = ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
    return (g_saved_input_mode & extended) != 0 ? g_saved_input_mode | ENABLE_EXTENDED_FLAGS
                                                : g_saved_input_mode;
}

}  // namespace

BOOL WINAPI console_event_handler(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        // Only another program (or wine, which leaves the terminal's Ctrl+C a signal)
        // sends it while input is unprocessed: it is the key all the same.
        g_ctrl_c = true;
        SetEvent(g_wake);
        return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
    }
    g_interrupted = true;
    SetEvent(g_wake);
    if (WaitForSingleObject(g_given_back, GIVE_BACK_WAIT) != WAIT_OBJECT_0) {
        SetConsoleCursorInfo(g_output, &g_saved_cursor);
        SetConsoleMode(g_input, found_input_mode());
    }
    // Handled: after Ctrl+Break the game ends itself, after the others Windows does.
    return TRUE;
}

namespace {

Millis tick_now() { return Millis{static_cast<std::int64_t>(GetTickCount64())}; }

// A handle to the console's input or screen buffer: the standard one when it is the
// console, else the console itself, as /dev/tty is a terminal's.
HANDLE console_handle(DWORD standard, const wchar_t* name, bool& owned) {
    owned = false;
    HANDLE handle = GetStdHandle(standard);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetConsoleMode(handle, &mode) != FALSE)
        return handle;
    handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    owned = true;
    return handle;
}

SHORT as_short(int value) { return static_cast<SHORT>(value); }

}  // namespace

struct WindowsConsoleBackend::Session {
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    bool owns_in = false;
    bool owns_out = false;
    DWORD saved_input_mode = 0;
    DWORD saved_output_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor{};
    WORD found_attributes = 0x07;

    Viewport view;
    ConsoleMouse mouse;
    CellImage image;
    COORD origin{0, 0};  // the window's top left cell in the screen buffer
    Screen last;
    bool have_last = false;
    bool taken = false;
    Millis blink_epoch{0};
    bool cursor_visible = false;
    COORD cursor{-1, -1};
    std::vector<CHAR_INFO> cells_out;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session(Session&&) = delete;
    Session& operator=(Session&&) = delete;
    ~Session() {
        if (owns_in) CloseHandle(in);
        if (owns_out) CloseHandle(out);
    }

    // Reads the window's place and size; true when either changed.
    bool read_geometry() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(out, &info) == FALSE) return false;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        const int cols = info.srWindow.Right - info.srWindow.Left + 1;
        const COORD at{info.srWindow.Left, info.srWindow.Top};
        if (rows == view.rows() && cols == view.cols() && at.X == origin.X && at.Y == origin.Y)
            return false;
        origin = at;
        view.set_size(rows, cols);
        return true;
    }

    bool blink_hidden() const { return ((tick_now() - blink_epoch) / BLINK_PHASE) % 2 == 1; }
    Millis next_blink_turn(Millis now) const {
        return blink_epoch + ((now - blink_epoch) / BLINK_PHASE + 1) * BLINK_PHASE;
    }
    bool blinking() const {
        return have_last && !view.too_small() &&
               shows_blinking(last, view.first_row(), view.rows_shown());
    }

    void write_rect(const CellRect& rect) {
        cells_out.clear();
        const auto& cells = image.cells();
        for (int row = rect.top; row <= rect.bottom; ++row) {
            for (int col = rect.left; col <= rect.right; ++col) {
                const ConsoleCell& cell = cells[static_cast<std::size_t>(row * Screen::COLS + col)];
                CHAR_INFO info{};
                // The console's records are unions; Unicode is the member written.
                info.Char.UnicodeChar = static_cast<WCHAR>(cell.ch);  // NOLINT(*-union-access)
                info.Attributes = cell.attributes;
                cells_out.push_back(info);
            }
        }
        SMALL_RECT region{as_short(origin.X + rect.left), as_short(origin.Y + rect.top),
                          as_short(origin.X + rect.right), as_short(origin.Y + rect.bottom)};
        WriteConsoleOutputW(out, cells_out.data(),
                            COORD{as_short(rect.width()), as_short(rect.height())}, COORD{0, 0},
                            &region);
    }

    void show_cursor(bool visible) {
        if (visible == cursor_visible) return;
        CONSOLE_CURSOR_INFO info = saved_cursor;
        info.bVisible = visible ? TRUE : FALSE;
        SetConsoleCursorInfo(out, &info);
        cursor_visible = visible;
    }

    void place_cursor(int device_row, int device_col) {
        const COORD at{as_short(origin.X + device_col - 1), as_short(origin.Y + device_row - 1)};
        if (at.X == cursor.X && at.Y == cursor.Y) return;
        SetConsoleCursorPosition(out, at);
        cursor = at;
    }

    // Writes the cells that differ from what the console shows; the text cursor
    // stays on its cell even while hidden, so that the console keeps it in sight.
    void draw() {
        if (!have_last || view.too_small()) return;
        if (view.follow(last)) image.reset(view.rows_shown(), view.first_row());
        for (const CellRect& rect : image.update(last, blink_hidden())) write_rect(rect);
        // A hidden cursor may sit on a row that does not show; it stays in the window.
        const int row = std::clamp(last.cursor_row() - view.first_row() + 1, 1, view.rows_shown());
        place_cursor(row, std::min(last.cursor_col(), view.cols()));
        show_cursor(last.cursor_visible());
    }

    // Blanks the window and shows the whole area again (or the notice).
    void repaint_whole() {
        show_cursor(false);
        DWORD done = 0;
        for (int row = 0; row < view.rows(); ++row) {
            const COORD at{origin.X, as_short(origin.Y + row)};
            const auto width = static_cast<DWORD>(view.cols());
            FillConsoleOutputCharacterW(out, L' ', width, at, &done);
            FillConsoleOutputAttribute(out, found_attributes, width, at, &done);
        }
        if (view.too_small()) {
            int row = 0;
            for (const std::string& line : view.notice()) {
                const std::wstring text(line.begin(), line.end());
                WriteConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()),
                                             COORD{origin.X, as_short(origin.Y + row++)}, &done);
            }
            place_cursor(row + 1, 1);
            return;
        }
        image.reset(view.rows_shown(), view.first_row());
        draw();
    }

    void take() {
        // Mouse records for the game; quick edit off, or a click would select text.
        SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
        taken = true;
        read_geometry();
        repaint_whole();
    }

    // The last screen stays, the cursor below it, the modes as they were found.
    void give_back() {
        if (!taken) return;
        taken = false;
        const int row = view.exit_row(have_last ? &last : nullptr);
        if (row <= view.rows()) {
            place_cursor(row, 1);
        } else {
            place_cursor(view.rows(), 1);
            // A line end moves everything up one row, as at the end of a terminal.
            SetConsoleMode(out, saved_output_mode | ENABLE_PROCESSED_OUTPUT);
            DWORD written = 0;
            WriteConsoleW(out, L"\n", 1, &written, nullptr);
        }
        SetConsoleMode(out, saved_output_mode);
        SetConsoleCursorInfo(out, &saved_cursor);
        // Keys never read do not spill into the shell.
        FlushConsoleInputBuffer(in);
        SetConsoleMode(in, found_input_mode());
        SetEvent(g_given_back);
    }

    // Set when the run ends from outside the game's flow; every wait returns at once then.
    std::optional<Ending> ended;

    void interrupted() {
        if (!ended) ended = Ending::INTERRUPTED;
    }

    // Takes every input record that waits, without waiting, after a Ctrl+C that the
    // handler saw. While only the notice shows, the viewport holds them back.
    void read_input(std::deque<Input>& inputs, bool ctrl_c) {
        const Millis at = tick_now();
        std::deque<Input> arrived;
        if (ctrl_c) arrived.push_back(Input::of_key(key::plain(key::CTRL_C), at));
        bool resized = false;
        std::array<INPUT_RECORD, 64> records{};
        for (;;) {
            DWORD waiting = 0;
            if (GetNumberOfConsoleInputEvents(in, &waiting) == FALSE) {
                interrupted();
                return;
            }
            if (waiting == 0) break;
            DWORD got = 0;
            if (ReadConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &got) ==
                FALSE) {
                interrupted();
                return;
            }
            for (DWORD i = 0; i < got; ++i) take_record(records[i], at, arrived, resized);
        }
        if (resized && read_geometry()) repaint_whole();
        if (view.hold_back_keys(arrived)) {
            ended = Ending::LEFT;
            return;
        }
        for (Input& input : arrived) inputs.push_back(std::move(input));
    }

    // What one input record gives: keys, clicks, or a change of the window's size.
    void take_record(const INPUT_RECORD& record, Millis at, std::deque<Input>& arrived,
                     bool& resized) {
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        // Which member of these unions holds the event is what EventType says.
        if (record.EventType == MOUSE_EVENT) {
            const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;  // NOLINT(*-union-access)
            mouse.append_clicks(
                {m.dwMousePosition.X, m.dwMousePosition.Y, m.dwButtonState, m.dwEventFlags},
                {origin.X, origin.Y, view.first_row(), view.rows_shown()}, arrived, at);
        }
        if (record.EventType != KEY_EVENT) return;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;  // NOLINT(*-union-access)
        keys.clear();
        append_key_texts(
            {k.bKeyDown != FALSE, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
             static_cast<char16_t>(k.uChar.UnicodeChar),  // NOLINT(*-union-access)
             k.dwControlKeyState},
            keys);
        for (std::string& text : keys) arrived.push_back(Input::of_key(std::move(text), at));
    }

    // The key texts of one key event, kept to save making a deque for each.
    std::deque<std::string> keys;
};

WindowsConsoleBackend::WindowsConsoleBackend(std::unique_ptr<Session> session)
    : session_(std::move(session)) {}

std::unique_ptr<WindowsConsoleBackend> WindowsConsoleBackend::open(std::string& error) {
    if (g_session_open.exchange(true)) {
        error = "the console is already in use";
        return nullptr;
    }
    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.in = console_handle(STD_INPUT_HANDLE, L"CONIN$", s.owns_in);
    s.out = console_handle(STD_OUTPUT_HANDLE, L"CONOUT$", s.owns_out);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (s.in == nullptr || s.out == nullptr || GetConsoleMode(s.in, &s.saved_input_mode) == FALSE ||
        GetConsoleMode(s.out, &s.saved_output_mode) == FALSE ||
        GetConsoleScreenBufferInfo(s.out, &info) == FALSE ||
        GetConsoleCursorInfo(s.out, &s.saved_cursor) == FALSE) {
        error = "no console to play on (run it in a console window)";
        g_session_open = false;
        return nullptr;
    }
    if (g_wake == nullptr) g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_given_back == nullptr) g_given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_wake == nullptr || g_given_back == nullptr) {
        error = "cannot set up the console";
        g_session_open = false;
        return nullptr;
    }
    ResetEvent(g_wake);
    ResetEvent(g_given_back);
    g_interrupted = false;
    g_ctrl_c = false;
    s.found_attributes = info.wAttributes;
    s.cursor_visible = s.saved_cursor.bVisible != FALSE;
    s.blink_epoch = tick_now();
    g_input = s.in;
    g_output = s.out;
    g_saved_input_mode = s.saved_input_mode;
    g_saved_cursor = s.saved_cursor;
    // The handler comes first, so that no way out finds the console taken and unguarded.
    SetConsoleCtrlHandler(console_event_handler, TRUE);
    s.take();
    return std::unique_ptr<WindowsConsoleBackend>(new WindowsConsoleBackend(std::move(session)));
}

WindowsConsoleBackend::~WindowsConsoleBackend() {
    session_->give_back();
    SetConsoleCtrlHandler(console_event_handler, FALSE);
    session_.reset();
    g_session_open = false;
}

void WindowsConsoleBackend::present(const Screen& screen) {
    Session& s = *session_;
    if (s.ended) return;
    s.last = screen;
    s.have_last = true;
    s.draw();
}

void WindowsConsoleBackend::read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) {
    Session& s = *session_;
    const std::size_t before = inputs.size();
    for (;;) {
        if (s.ended) {
            inputs.push_back(Input::of_end(*s.ended));
            return;
        }
        // Reset before the flags are read, so that an event after the look wakes the wait.
        ResetEvent(g_wake);
        if (g_interrupted) {
            s.interrupted();
            continue;
        }
        const bool ctrl_c = g_ctrl_c.exchange(false);
        // Not every console reports a change of size (wine's does not): look at each wait.
        if (s.read_geometry()) s.repaint_whole();
        s.read_input(inputs, ctrl_c);
        if (s.ended) continue;
        if (inputs.size() > before) return;
        const Millis start = tick_now();
        if (deadline && start >= *deadline) return;
        std::optional<Millis> wake = deadline;
        const bool blinking = s.blinking();
        if (blinking) {
            const Millis turn = s.next_blink_turn(start);
            wake = wake ? std::min(*wake, turn) : turn;
        }
        DWORD timeout = INFINITE;
        if (wake) {
            const auto left = std::clamp<std::int64_t>((*wake - start).count(), 0, 0x7FFFFFFF);
            timeout = static_cast<DWORD>(left);
        }
        const std::array<HANDLE, 2> handles{s.in, g_wake};
        if (WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   timeout) == WAIT_FAILED) {
            s.interrupted();
            continue;
        }
        if (blinking) s.draw();
    }
}

Millis WindowsConsoleBackend::now() { return tick_now(); }

Millis WindowsConsoleBackend::double_click_time() const {
    return Millis{static_cast<std::int64_t>(GetDoubleClickTime())};
}

std::optional<Ending> WindowsConsoleBackend::ended() const { return session_->ended; }

std::int32_t WindowsConsoleBackend::seconds_since_midnight() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
}

void end_interrupted() { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace qolt

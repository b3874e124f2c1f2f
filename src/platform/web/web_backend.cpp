#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <array>
#include <cmath>

#include "platform/web/browser_keys.h"
#include "text/cp437.h"

namespace {

qolt::WebBackend* open_backend = nullptr;

// The page writes a key event's key and code here before it calls qolt_key_down.
constexpr std::size_t FIELD_SIZE = 64;
std::array<char, 2 * FIELD_SIZE> key_event_fields{};

}  // namespace

// NOLINTBEGIN: JavaScript bodies, and the C names the page calls.
// clang-format off
EM_JS(void, qolt_page_present, (const std::uint16_t* frame, int length), {
    if (Module.qoltPresent) Module.qoltPresent(HEAPU16.subarray(frame >> 1, (frame >> 1) + length));
});

// Resolves at the next key (qolt_page_wake) or after `ms`; a negative `ms` sets no timer.
EM_ASYNC_JS(void, qolt_page_wait, (double ms), {
    await new Promise(function(resolve) {
        var timer = 0;
        function done() {
            if (timer) clearTimeout(timer);
            if (Module.qoltWake === done) Module.qoltWake = null;
            resolve();
        }
        if (ms >= 0) timer = setTimeout(done, ms);
        Module.qoltWake = done;
    });
});

// Called from inside the key event's own call into the program: the wait ends
// once that call has returned, still in the same task.
EM_JS(void, qolt_page_wake, (), {
    var wake = Module.qoltWake;
    if (wake) Promise.resolve().then(wake);
});

EM_JS(double, qolt_page_now, (), { return performance.now(); });

// What the game shows, for the page's phone view, its announcements and its taps.
// Phases: 0 title, 1 menu, 2 number entry, 3 board, 4 ended. Refusals: 0 none, 1 "Redo
// from start", 2 "Overflow". Endings: 0 won, 1 lost, 2 left, 3 broken, 4 interrupted.
EM_JS(void, qolt_page_status, (int phase, const char* question, int refusal, int asked, int width,
                               int height, int row, int col, int x, int y, int flags, int ending), {
    if (Module.qoltStatus) {
        Module.qoltStatus({phase: phase, question: UTF8ToString(question), refusal: refusal,
                           asked: asked, board: {width: width, height: height, row: row, col: col},
                           cursor: {x: x, y: y}, flags: flags, ending: ending});
    }
});

// The program runs and takes the page's input from here on.
EM_JS(void, qolt_page_ready, (), {
    if (Module.qoltReady) Module.qoltReady();
});

EM_JS(int, qolt_page_seconds_since_midnight, (), {
    var d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
});

// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE char* qolt_key_fields() { return key_event_fields.data(); }

// Bits of `modifiers`: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta. Returns 1 when the page
// should stop the browser's own action for the key.
EMSCRIPTEN_KEEPALIVE int qolt_key_down(int modifiers) {
    key_event_fields[FIELD_SIZE - 1] = '\0';
    key_event_fields[2 * FIELD_SIZE - 1] = '\0';
    qolt::BrowserKey event;
    event.key = key_event_fields.data();
    event.code = key_event_fields.data() + FIELD_SIZE;
    event.shift = (modifiers & 1) != 0;
    event.ctrl = (modifiers & 2) != 0;
    event.alt = (modifiers & 4) != 0;
    event.meta = (modifiers & 8) != 0;
    if (open_backend) return open_backend->key_down(event) ? 1 : 0;
    return qolt::leave_to_browser(event) ? 0 : 1;
}

// `button`: 1 left, 2 middle, 3 right; `row` 1 to 25 and `col` 1 to 80 of the screen;
// `pressed` 1 for a press, 0 for a release; `count` the browser's click count; `touch` 1
// for a finger, 0 for a mouse.
EMSCRIPTEN_KEEPALIVE void qolt_click(int button, int row, int col, int pressed, int count,
                                     int touch) {
    if (!open_backend || button < 1 || button > 3 || row < 1 || row > qolt::Screen::ROWS ||
        col < 1 || col > qolt::Screen::COLS)
        return;
    open_backend->click({static_cast<qolt::MouseButton>(button), row, col, pressed != 0,
                         count < 1 ? 1 : count,
                         touch != 0 ? qolt::Pointer::TOUCH : qolt::Pointer::MOUSE});
}
}
// NOLINTEND

namespace qolt {

// The page reads these numbers as the comment on qolt_page_status says.
static_assert(static_cast<int>(GameStatus::Phase::TITLE) == 0 &&
              static_cast<int>(GameStatus::Phase::MENU) == 1 &&
              static_cast<int>(GameStatus::Phase::NUMBER_ENTRY) == 2 &&
              static_cast<int>(GameStatus::Phase::BOARD) == 3 &&
              static_cast<int>(GameStatus::Phase::ENDED) == 4);
static_assert(static_cast<int>(GameStatus::Refusal::REDO) == 1 &&
              static_cast<int>(GameStatus::Refusal::OVERFLOW) == 2);
static_assert(static_cast<int>(Ending::WON) == 0 && static_cast<int>(Ending::LOST) == 1 &&
              static_cast<int>(Ending::LEFT) == 2 && static_cast<int>(Ending::BROKEN) == 3 &&
              static_cast<int>(Ending::INTERRUPTED) == 4);

WebBackend::WebBackend() {
    open_backend = this;
    qolt_page_ready();
}

WebBackend::~WebBackend() {
    if (open_backend == this) open_backend = nullptr;
}

bool WebBackend::key_down(const BrowserKey& event) {
    std::string text = key_text(event);
    if (!text.empty()) {
        arrived_.push_back(Input::of_key(std::move(text), now()));
        qolt_page_wake();
    }
    return !leave_to_browser(event);
}

void WebBackend::click(const Click& at) {
    arrived_.push_back(Input::of_click(at, now()));
    qolt_page_wake();
}

void WebBackend::show_status(const GameStatus& status) {
    const std::string question(status.question);
    qolt_page_status(static_cast<int>(status.phase), question.c_str(),
                     static_cast<int>(status.refusal), status.asked, status.board_width,
                     status.board_height, status.board_row, status.board_col, status.cursor_x,
                     status.cursor_y, status.flags, static_cast<int>(status.ending));
}

void WebBackend::present(const Screen& screen) {
    std::size_t at = 0;
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            const Cell& cell = screen.cell(row, col);
            frame_[at++] = static_cast<std::uint16_t>(cp437_to_unicode(cell.ch));
            frame_[at++] =
                static_cast<std::uint16_t>(cell.fg | (cell.bg << 4) | (cell.blink ? 0x80 : 0));
        }
    }
    frame_[at++] = static_cast<std::uint16_t>(screen.cursor_row());
    frame_[at++] = static_cast<std::uint16_t>(screen.cursor_col());
    frame_[at] = screen.cursor_visible() ? 1 : 0;
    qolt_page_present(frame_.data(), static_cast<int>(frame_.size()));
}

void WebBackend::read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) {
    while (arrived_.empty()) {
        double wait_ms = -1;
        if (deadline) {
            const Millis left = *deadline - now();
            if (left.count() <= 0) return;
            wait_ms = static_cast<double>(left.count());
        }
        qolt_page_wait(wait_ms);
        if (deadline && now() >= *deadline) break;
    }
    while (!arrived_.empty()) {
        inputs.push_back(std::move(arrived_.front()));
        arrived_.pop_front();
    }
}

Millis WebBackend::now() { return Millis{static_cast<std::int64_t>(std::floor(qolt_page_now()))}; }

std::int32_t WebBackend::seconds_since_midnight() { return qolt_page_seconds_since_midnight(); }

}  // namespace qolt

#include "ansi/ansi_display.h"

#include <string_view>

namespace qolt {
namespace {

// Modes the game sets and gives back. The keypad in application mode, as full-screen
// programs set it, so that terminals send the sequences the key decoder knows.
constexpr std::string_view TAKE_MODES = "\x1b[?25l\x1b[?7l\x1b[?1h\x1b=";
constexpr std::string_view CLEAR_IN_OWN_COLOURS = "\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view RESTORE_MODES = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1l\x1b>";
// Button presses and releases, reported in SGR's form; the older form only from
// terminals that know no other. Off first on the way out, so that no late click
// reaches the shell.
constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

std::string cursor_to(int row, int col) {
    std::string s = "\x1b[";
    s += std::to_string(row);
    s.push_back(';');
    s += std::to_string(col);
    s.push_back('H');
    return s;
}

}  // namespace

void AnsiDisplay::resize(int rows, int cols) {
    view_.set_size(rows, cols);
    encoder_.set_geometry(view_.rows_shown(), cols > Screen::COLS, rows > view_.rows_shown());
}

std::string AnsiDisplay::repaint() {
    encoder_.invalidate();
    std::string out(TAKE_MODES);
    if (mouse_) out += MOUSE_ON;
    if (view_.too_small()) {
        // The notice is no part of the game's screen: it comes in the terminal's own colours.
        out += CLEAR_IN_OWN_COLOURS;
        const std::vector<std::string> lines = view_.notice();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) out += "\r\n";
            out += lines[i];
        }
        return out;
    }
    encoder_.clear(out);
    if (last_) {
        view_.follow(*last_);
        encode(*last_, out);
    }
    return out;
}

std::string AnsiDisplay::show(const Screen& screen) {
    last_ = screen;
    if (view_.too_small()) return {};
    // A move of the rows shown is one more change for the encoder to find.
    view_.follow(screen);
    std::string out;
    encode(screen, out);
    return out;
}

std::string AnsiDisplay::give_back() const {
    return std::string(mouse_ ? MOUSE_OFF : "") +
           cursor_below(view_.exit_row(last_ ? &*last_ : nullptr)) + std::string(RESTORE_MODES);
}

std::string AnsiDisplay::crash_bytes() const {
    return std::string(mouse_ ? MOUSE_OFF : "") +
           cursor_below(std::min(view_.rows_shown(), view_.rows()) + 1) +
           std::string(RESTORE_MODES);
}

void AnsiDisplay::encode(const Screen& screen, std::string& out) {
    if (view_.first_row() == 1) {
        encoder_.encode(screen, out);
    } else {
        encode_moved(screen, out);
    }
}

void AnsiDisplay::encode_moved(const Screen& screen, std::string& out) {
    encoder_.encode(device_screen(screen), out);
}

Screen AnsiDisplay::device_screen(const Screen& screen) const {
    const int shift = view_.first_row() - 1;
    Screen device = screen;
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            device.cell(row, col) =
                row + shift <= Screen::ROWS ? screen.cell(row + shift, col) : Cell{};
        }
    }
    const int cursor_row = std::max(1, screen.cursor_row() - shift);
    if (screen.cursor_col() > Screen::COLS) {
        device.move_cursor_past_end(cursor_row);
    } else {
        device.move_cursor(cursor_row, screen.cursor_col());
    }
    return device;
}

std::string AnsiDisplay::cursor_below(int row) const {
    if (row <= view_.rows()) return cursor_to(row, 1);
    std::string s = cursor_to(view_.rows(), 1);
    s += "\r\n";
    return s;
}

}  // namespace qolt

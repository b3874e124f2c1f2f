// The number syntax and the line editor. The first byte chooses: even, the
// rest is a typed line for parse_number (bits 1-3 of the first byte set how
// often blanks are put into it); odd, the line editor, with the next two bytes
// giving the row and column it starts at and every byte after that one key.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/number_syntax.h"
#include "fuzz/fuzz_check.h"
#include "text/screen.h"

namespace {

using qolt::LineEditor;
using qolt::NumberKind;
using qolt::ParsedNumber;
using qolt::Screen;
using qolt::fuzz::escaped;
using qolt::fuzz::require;
using Status = ParsedNumber::Status;

const char* kind_name(NumberKind kind) { return kind == NumberKind::SINGLE ? "single" : "integer"; }

std::string shown(std::string_view line, NumberKind kind, const ParsedNumber& number) {
    const char* status = number.status == Status::OK         ? "ok"
                         : number.status == Status::OVERFLOW ? "overflow"
                                                             : "redo";
    return std::string("\"") + escaped(line) + "\" as " + kind_name(kind) + ": " + status + " " +
           std::to_string(number.value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The line without its blanks and with D for an exponent made E, as the C
// library reads numbers; nothing for a line with characters outside the
// syntax, which the library might read as hexadecimal, inf or nan.
std::optional<std::string> library_form(std::string_view line) {
    std::string text;
    for (const char c : line) {
        if (c == ' ') continue;
        if (!is_digit(c) && c != '.' && c != '+' && c != '-' && c != 'e' && c != 'E' && c != 'd' &&
            c != 'D') {
            return std::nullopt;
        }
        text.push_back(c == 'd' || c == 'D' ? 'E' : c);
    }
    if (text.empty()) return std::nullopt;
    return text;
}

void check_value(std::string_view line, NumberKind kind, const ParsedNumber& number) {
    if (number.status != Status::OK) {
        require(number.value == 0, "a refused line gives no value",
                [&] { return shown(line, kind, number); });
        return;
    }
    require(std::isfinite(number.value), "a value is finite",
            [&] { return shown(line, kind, number); });
    if (kind == NumberKind::INTEGER16) {
        require(number.value == std::nearbyint(number.value), "an integer is whole",
                [&] { return shown(line, kind, number); });
        require(number.value >= -32768 && number.value <= 32767, "an integer fits in 16 bits",
                [&] { return shown(line, kind, number); });
    } else {
        require(static_cast<double>(static_cast<float>(number.value)) == number.value,
                "a single value is exactly a float", [&] { return shown(line, kind, number); });
    }
}

// Against the C library, where it reads the same line: the nearest float for a
// single value, and for an integer within a half of the decimal value (the
// library's double cannot tell which side of a half a long fraction lies on).
void check_against_library(std::string_view line, NumberKind kind, const ParsedNumber& number) {
    const std::optional<std::string> text = library_form(line);
    if (!text) return;
    char* end = nullptr;
    if (kind == NumberKind::SINGLE) {
        const float value = std::strtof(text->c_str(), &end);
        if (end != text->c_str() + text->size()) return;
        if (std::isinf(value)) {
            require(number.status == Status::OVERFLOW, "a single past the largest float overflows",
                    [&] { return shown(line, kind, number); });
        } else {
            require(number.status == Status::OK, "a single the library reads is taken",
                    [&] { return shown(line, kind, number); });
            require(
                number.value == static_cast<double>(value), "a single is the nearest float", [&] {
                    return shown(line, kind, number) + " (library: " + std::to_string(value) + ")";
                });
        }
        return;
    }
    const double value = std::strtod(text->c_str(), &end);
    if (end != text->c_str() + text->size()) return;
    constexpr double SLACK = 1e-6;
    if (std::fabs(value) < 32767) {
        require(number.status == Status::OK, "an integer well inside the range is taken",
                [&] { return shown(line, kind, number); });
        require(std::fabs(number.value - value) <= 0.5 + SLACK, "an integer is the nearest one",
                [&] { return shown(line, kind, number); });
    } else if (std::fabs(value) > 32769) {
        require(number.status == Status::OVERFLOW, "an integer far outside the range overflows",
                [&] { return shown(line, kind, number); });
    }
    // An exact half, where the library's double is exact too, goes to the even neighbour.
    const std::size_t point = text->find('.');
    const bool exact_half = point != std::string::npos && point + 1 < text->size() &&
                            (*text)[point + 1] == '5' &&
                            text->find_first_not_of('0', point + 2) == std::string::npos;
    if (exact_half && number.status == Status::OK) {
        require(std::fmod(number.value, 2.0) == 0, "an exact half goes to the even integer",
                [&] { return shown(line, kind, number); });
    }
}

void check_parse(std::uint8_t choice, std::string_view line) {
    const std::size_t stride = ((choice >> 1U) & 7U) + 1;
    std::string blanked = " ";
    for (std::size_t i = 0; i < line.size(); ++i) {
        blanked.push_back(line[i]);
        if ((i + 1) % stride == 0) blanked.push_back(' ');
    }
    blanked.push_back(' ');

    std::string digits;
    for (const char c : line) {
        if (is_digit(c)) digits.push_back(c);
    }

    for (const NumberKind kind : {NumberKind::SINGLE, NumberKind::INTEGER16}) {
        const ParsedNumber number = qolt::parse_number(line, kind);
        check_value(line, kind, number);
        check_against_library(line, kind, number);

        const ParsedNumber with_blanks = qolt::parse_number(blanked, kind);
        require(with_blanks.status == number.status && with_blanks.value == number.value,
                "blanks change nothing", [&] {
                    return shown(line, kind, number) + " / " + shown(blanked, kind, with_blanks);
                });

        const ParsedNumber whole = qolt::parse_number(digits, kind);
        require(whole.status != Status::REDO, "digits alone always read as a number",
                [&] { return shown(digits, kind, whole); });
        const std::size_t significant = digits.find_first_not_of('0');
        const std::size_t length =
            significant == std::string::npos ? 0 : digits.size() - significant;
        if (kind == NumberKind::INTEGER16 && length <= 5) {
            const long exact = length == 0 ? 0 : std::stol(digits.substr(significant));
            const Status want = exact <= 32767 ? Status::OK : Status::OVERFLOW;
            require(whole.status == want &&
                        (want != Status::OK || whole.value == static_cast<double>(exact)),
                    "digits read as their integer", [&] { return shown(digits, kind, whole); });
        }
        if (kind == NumberKind::SINGLE && length <= 38) {
            require(whole.status == Status::OK, "digits below 10^38 are a single",
                    [&] { return shown(digits, kind, whole); });
        }
    }
}

// --- The line editor -------------------------------------------------------

// Keys that are not a character, from the top of the byte range down.
constexpr std::array<unsigned char, 12> EXTENDED_KEYS{
    qolt::key::LEFT,   qolt::key::RIGHT,      qolt::key::HOME,    qolt::key::END,
    qolt::key::INSERT, qolt::key::DELETE_KEY, qolt::key::LEFT,    qolt::key::RIGHT,
    qolt::key::UP,     qolt::key::DOWN,       qolt::key::PAGE_UP, qolt::key::F1,
};

std::string key_of(std::uint8_t byte) {
    const std::size_t from_top = 0xFFU - byte;
    if (from_top < EXTENDED_KEYS.size()) return qolt::key::extended(EXTENDED_KEYS.at(from_top));
    return qolt::key::plain(static_cast<char>(byte));
}

// Where the text of one entry stands, worked out from the rule that the text
// runs on from its first cell row after row, and that a row past the last of
// rows 1 to 24 scrolls them up one and goes on at row 24 (row 25 never moves).
class Field {
public:
    explicit Field(const Screen& screen)
        : first_row_(screen.cursor_row()),
          offset_(static_cast<std::size_t>(screen.cursor_col() - 1)),
          before_(screen) {}

    void grew_to(std::size_t length) {
        if (length > longest_) longest_ = length;
    }
    std::size_t longest() const { return longest_; }
    int rows_used() const {
        return longest_ == 0 ? 1 : static_cast<int>((offset_ + longest_ - 1) / Screen::COLS) + 1;
    }
    int row_of_line(int line) const {
        const int used = rows_used();
        if (first_row_ > Screen::SCROLL_ROWS) {
            return line == 0 ? first_row_ : Screen::ROWS - used + line;
        }
        const int scrolled = std::max(0, first_row_ + used - 1 - Screen::SCROLL_ROWS);
        return first_row_ - scrolled + line;
    }
    int line_of(std::size_t index) const {
        return static_cast<int>((offset_ + index) / Screen::COLS);
    }
    int col_of(std::size_t index) const {
        return static_cast<int>((offset_ + index) % Screen::COLS) + 1;
    }
    std::size_t offset() const { return offset_; }
    // The screen as the entry found it, for the cells before its start.
    const Screen& before() const { return before_; }
    int first_row() const { return first_row_; }

private:
    int first_row_;
    std::size_t offset_;
    Screen before_;
    std::size_t longest_ = 0;
};

std::string place(int row, int col) {
    return "(" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

void check_editor(const Screen& screen, const LineEditor& editor, const Field& field,
                  LineEditor::Outcome outcome, const std::string& typed) {
    const std::string& text = editor.text();
    const auto context = [&] { return "keys " + typed + "\ntext \"" + escaped(text) + "\""; };
    require(text.size() <= LineEditor::MAX_LENGTH, "the text is at most 255 long", context);
    require(editor.position() <= text.size(), "the position lies within the text", context);
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= Screen::ROWS &&
                screen.cursor_col() >= 1 && screen.cursor_col() <= Screen::COLS + 1,
            "the text cursor is on the screen", [&] {
                return context() + "\ncursor " + place(screen.cursor_row(), screen.cursor_col());
            });

    // The cells before the field keep the prompt; the field shows the text,
    // and blanks where a longer text stood.
    const int first = field.row_of_line(0);
    for (int col = 1; col <= static_cast<int>(field.offset()); ++col) {
        require(screen.cell(first, col) == field.before().cell(field.first_row(), col),
                "the cells before the field are kept",
                [&] { return context() + "\nat " + place(first, col); });
    }
    for (std::size_t i = 0; i < field.longest(); ++i) {
        const int row = field.row_of_line(field.line_of(i));
        const int col = field.col_of(i);
        const qolt::Cell& cell = screen.cell(row, col);
        const char want = i < text.size() ? text[i] : ' ';
        require(cell.ch == static_cast<unsigned char>(want), "the field shows the text", [&] {
            return context() + "\ncharacter " + std::to_string(i) + " at " + place(row, col) +
                   " shows \"" + escaped(std::string(1, static_cast<char>(cell.ch))) + "\"";
        });
        require(cell.fg == screen.foreground() && cell.bg == screen.background() &&
                    cell.blink == screen.blinking(),
                "the field is in the colours in effect",
                [&] { return context() + "\nat " + place(row, col); });
    }

    // While typing the cursor stands where the next character goes, or just
    // past column 80 when that is on a row the text has not reached; after
    // Enter it stands just after the last character (or the prompt).
    const bool editing = outcome == LineEditor::Outcome::EDITING;
    int want_row = first;
    int want_col = static_cast<int>(field.offset()) + 1;
    if (editing) {
        const std::size_t at = editor.position();
        const int line = field.line_of(at);
        want_row = field.row_of_line(line < field.rows_used() ? line : line - 1);
        want_col = line < field.rows_used() ? field.col_of(at) : Screen::COLS + 1;
    } else if (!text.empty()) {
        want_row = field.row_of_line(field.line_of(text.size() - 1));
        want_col = field.col_of(text.size() - 1) + 1;
    }
    require(screen.cursor_row() == want_row && screen.cursor_col() == want_col,
            "the cursor stands at the position", [&] {
                return context() + "\nposition " + std::to_string(editor.position()) + ", cursor " +
                       place(screen.cursor_row(), screen.cursor_col()) + ", want " +
                       place(want_row, want_col);
            });
    require(screen.cursor_visible() == editing, "the cursor shows only while typing", context);
}

void check_editing(qolt::fuzz::Input& input) {
    constexpr std::size_t MAX_KEYS = 4096;
    Screen screen;
    // Every cell marked, so that a cell written by mistake shows.
    screen.set_color(1, 1);
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            screen.move_cursor(row, col);
            screen.write(std::string(1, static_cast<char>('a' + (row * 7 + col) % 26)));
        }
    }
    const int row = input.byte() % Screen::ROWS + 1;
    const int col = input.byte() % (Screen::COLS + 1) + 1;
    screen.set_color(14, 0);
    // Column 81 is where writing in column 80 leaves the cursor.
    screen.move_cursor(row, std::min(col, Screen::COLS));
    if (col > Screen::COLS) screen.write("?");

    std::size_t keys = 0;
    while (!input.empty() && keys < MAX_KEYS) {
        Field field(screen);
        LineEditor editor(screen);
        std::string typed;
        LineEditor::Outcome outcome = LineEditor::Outcome::EDITING;
        while (outcome == LineEditor::Outcome::EDITING && !input.empty() && keys < MAX_KEYS) {
            const std::string key = key_of(input.byte());
            ++keys;
            typed += "[" + escaped(key) + "]";
            outcome = editor.handle(key);
            field.grew_to(editor.text().size());
            check_editor(screen, editor, field, outcome, typed);
        }
        // What read_number does after a line, before the next one.
        screen.line_end();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qolt::fuzz::Input input(data, size);
    const std::uint8_t choice = input.byte();
    if ((choice & 1U) == 0) {
        check_parse(choice, input.bytes(400));
    } else {
        check_editing(input);
    }
    return 0;
}

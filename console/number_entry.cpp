#include "console/number_entry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace qolt {

namespace {

using Status = ParsedNumber::Status;

// Exponents are only ever compared with small bounds, so a typed one is held
// at this size instead of overflowing.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

// A typed number as exact decimal: 0.digits times ten to the exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    std::int64_t exponent = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_mark(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// An exponent mark with its optional sign and digits at s[i], if there is one;
// leaves i after what it read. No digits count as 0.
std::int64_t read_exponent(std::string_view s, std::size_t& i) {
    std::int64_t exponent = 0;
    if (i >= s.size() || !is_exponent_mark(s[i])) return exponent;
    ++i;
    bool negative = false;
    if (i < s.size() && is_sign(s[i])) negative = s[i++] == '-';
    for (; i < s.size() && is_digit(s[i]); ++i) {
        exponent = std::min(kExponentCap, exponent * 10 + (s[i] - '0'));
    }
    return negative ? -exponent : exponent;
}

std::optional<Decimal> read_decimal(std::string_view line) {
    std::string s;
    for (char c : line) {
        if (c != ' ') s.push_back(c);
    }
    Decimal number;
    if (s.empty()) return number;
    std::size_t i = 0;
    if (i < s.size() && is_sign(s[i])) number.negative = s[i++] == '-';

    std::string mantissa;
    std::size_t whole_digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            mantissa.push_back(s[i]);
            if (!point) ++whole_digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissa.empty()) return std::nullopt;

    const std::int64_t exponent = read_exponent(s, i);
    if (i != s.size()) return std::nullopt;

    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return number;
    const std::size_t last = mantissa.find_last_not_of('0');
    number.digits = mantissa.substr(first, last - first + 1);
    number.exponent =
        exponent + static_cast<std::int64_t>(whole_digits) - static_cast<std::int64_t>(first);
    return number;
}

ParsedNumber to_single(const Decimal& number) {
    if (number.digits.empty()) return {Status::kOk, 0};
    // At least 10^39: beyond the largest float. Below 10^-50: far under half
    // the smallest one, so it rounds to 0.
    if (number.exponent > 39) return {Status::kOverflow, 0};
    if (number.exponent < -50) return {Status::kOk, 0};
    // An integer mantissa keeps the locale's decimal point out of it.
    const std::int64_t scale = number.exponent - static_cast<std::int64_t>(number.digits.size());
    const std::string text = number.digits + "e" + std::to_string(scale);
    const float magnitude = std::strtof(text.c_str(), nullptr);
    if (std::isinf(magnitude)) return {Status::kOverflow, 0};
    if (magnitude == 0.0F) return {Status::kOk, 0};
    return {Status::kOk, static_cast<double>(number.negative ? -magnitude : magnitude)};
}

ParsedNumber to_integer16(const Decimal& number) {
    if (number.digits.empty()) return {Status::kOk, 0};
    // At least 10^5 cannot round into range; below 0.1 rounds to 0.
    if (number.exponent > 5) return {Status::kOverflow, 0};
    std::int64_t magnitude = 0;
    if (number.exponent >= 0) {
        const auto whole = static_cast<std::size_t>(number.exponent);
        for (std::size_t k = 0; k < whole; ++k) {
            const int digit = k < number.digits.size() ? number.digits[k] - '0' : 0;
            magnitude = magnitude * 10 + digit;
        }
        if (whole < number.digits.size()) {
            const char first_fraction = number.digits[whole];
            // Trailing zeros are gone, so any digit after it makes the rest non-zero.
            const bool above_half = whole + 1 < number.digits.size();
            if (first_fraction > '5' ||
                (first_fraction == '5' && (above_half || magnitude % 2 == 1))) {
                ++magnitude;
            }
        }
    }
    const std::int64_t value = number.negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) return {Status::kOverflow, 0};
    return {Status::kOk, static_cast<double>(value)};
}

bool is_printable(unsigned char c) { return (c >= 32 && c <= 126) || c >= 128; }

}  // namespace

ParsedNumber parse_number(std::string_view line, NumberKind kind) {
    const std::optional<Decimal> number = read_decimal(line);
    if (!number) return {Status::kRedo, 0};
    return kind == NumberKind::kSingle ? to_single(*number) : to_integer16(*number);
}

LineEditor::LineEditor(Screen& screen)
    : screen_(screen),
      start_offset_(static_cast<std::size_t>(screen.cursor_col() - 1)),
      rows_{screen.cursor_row()} {
    screen_.set_cursor_visible(true);
}

LineEditor::Outcome LineEditor::handle(std::string_view key) {
    if (key.size() == 1 && (key[0] == key::kEnter || key[0] == key::kCtrlC)) {
        show_cursor_after_text();
        screen_.set_cursor_visible(false);
        return key[0] == key::kEnter ? Outcome::kDone : Outcome::kBreak;
    }
    if (key.size() == 1) edit_with_character(key[0]);
    if (key.size() == 2 && key[0] == '\0') edit_with_extended(static_cast<unsigned char>(key[1]));
    show_cursor_at(position_);
    return Outcome::kEditing;
}

void LineEditor::edit_with_character(char c) {
    const std::size_t old_length = text_.size();
    if (c == key::kBackspace) {
        if (position_ == 0) return;
        text_.erase(--position_, 1);
        redraw(position_, old_length);
    } else if (c == key::kEscape) {
        text_.clear();
        position_ = 0;
        redraw(0, old_length);
    } else if (is_printable(static_cast<unsigned char>(c))) {
        type(c);
    }
}

void LineEditor::edit_with_extended(unsigned char scan_code) {
    const std::size_t old_length = text_.size();
    switch (scan_code) {
    case key::kLeft:
        if (position_ > 0) --position_;
        break;
    case key::kRight:
        if (position_ < text_.size()) ++position_;
        break;
    case key::kHome: position_ = 0; break;
    case key::kEnd: position_ = text_.size(); break;
    case key::kInsert: overwrite_ = !overwrite_; break;
    case key::kDelete:
        if (position_ < text_.size()) {
            text_.erase(position_, 1);
            redraw(position_, old_length);
        }
        break;
    default: break;
    }
}

void LineEditor::type(char c) {
    const std::size_t old_length = text_.size();
    if (overwrite_ && position_ < text_.size()) {
        text_[position_] = c;
    } else if (text_.size() < kMaxLength) {
        text_.insert(position_, 1, c);
    } else {
        return;
    }
    redraw(position_, old_length);
    ++position_;
}

void LineEditor::redraw(std::size_t from, std::size_t old_length) {
    make_rows(text_.size());
    const std::size_t end = std::max(text_.size(), old_length);
    for (std::size_t i = from; i < end; ++i) {
        const Place place = place_of(i);
        screen_.move_cursor(place.row, place.col);
        screen_.write(std::string(1, i < text_.size() ? text_[i] : ' '));
    }
}

void LineEditor::make_rows(std::size_t length) {
    if (length == 0) return;
    const std::size_t needed = (start_offset_ + length - 1) / Screen::kCols + 1;
    while (rows_.size() < needed) {
        if (rows_.back() < Screen::kScrollRows) {
            rows_.push_back(rows_.back() + 1);
            continue;
        }
        // What printing past the end of row 24 (or 25) does: rows 1-24 move
        // up and the text goes on at row 24.
        screen_.scroll();
        for (int& row : rows_) {
            if (row <= Screen::kScrollRows) --row;
            assert(row >= 1);
        }
        rows_.push_back(Screen::kScrollRows);
    }
}

LineEditor::Place LineEditor::place_of(std::size_t index) const {
    const std::size_t offset = start_offset_ + index;
    const std::size_t row = offset / Screen::kCols;
    assert(row < rows_.size());
    return {rows_[row], static_cast<int>(offset % Screen::kCols) + 1};
}

void LineEditor::show_cursor_at(std::size_t index) {
    const std::size_t offset = start_offset_ + index;
    const std::size_t row = offset / Screen::kCols;
    if (row < rows_.size()) {
        screen_.move_cursor(rows_[row], static_cast<int>(offset % Screen::kCols) + 1);
    } else {
        // Just after a character in column 80, on a row the text has not reached.
        screen_.move_cursor_past_end(rows_[row - 1]);
    }
}

void LineEditor::show_cursor_after_text() {
    // A text ending in column 80 leaves the cursor past that row's end, even
    // when an earlier, longer text reached the next row.
    // With no text the cell before the start stands in for its last character.
    Place last{rows_.front(), static_cast<int>(start_offset_)};
    if (!text_.empty()) last = place_of(text_.size() - 1);
    if (last.col == Screen::kCols) {
        screen_.move_cursor_past_end(last.row);
    } else {
        screen_.move_cursor(last.row, last.col + 1);
    }
}

double Console::console_read_number(std::string_view prompt, NumberKind kind) {
    for (;;) {
        screen_.write(prompt);
        LineEditor editor(screen_);
        LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
        while (outcome == LineEditor::Outcome::kEditing)
            outcome = editor.handle(console_read_key());
        screen_.line_end();
        if (outcome == LineEditor::Outcome::kBreak) {
            screen_.print_line("*Break*");
            screen_.print_line("Hit any key to return to system");
            console_pause(0);
            program_exit();
        }
        const ParsedNumber number = parse_number(editor.text(), kind);
        if (number.status == ParsedNumber::Status::kOk) return number.value;
        screen_.line_end();
        if (number.status == ParsedNumber::Status::kOverflow) screen_.print_line("Overflow");
        screen_.print_line("Redo from start");
    }
}

}  // namespace qolt

/*
 * Turns keys into edits of one text and keeps the screen and its cursor in step. handle() sends
 * one-byte keys and two-byte keys that start with a zero byte to separate edit methods; these
 * change text_ and position_ and redraw from the first changed character, and handle() then places
 * the cursor. rows_ maps the text's rows to screen rows and must be extended before a cell is
 * looked up.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <cassert>

namespace qolt {
namespace {

// Takes an unsigned char because a signed one would make bytes from 128 up negative and refuse
// them.
bool is_printable(unsigned char c) { return (c >= 32 && c <= 126) || c >= 128; }

}  // namespace

// A cursor past column 80 gives an offset of 80, so the first character falls at the start of a
// second row, which make_rows adds once something is typed.
LineEditor::LineEditor(Screen& screen)
    : screen_(screen),
      start_offset_(static_cast<std::size_t>(screen.cursor_col() - 1)),
      rows_{screen.cursor_row()} {
    screen_.set_cursor_visible(true);
}

LineEditor::Outcome LineEditor::handle(std::string_view key) {
    if (key.size() == 1 && (key[0] == key::ENTER || key[0] == key::CTRL_C)) {
        show_cursor_after_text();
        screen_.set_cursor_visible(false);
        return key[0] == key::ENTER ? Outcome::DONE : Outcome::BREAK;
    }
    if (key.size() == 1) edit_with_character(key[0]);
    if (key.size() == 2 && key[0] == '\0') edit_with_extended(static_cast<unsigned char>(key[1]));
    show_cursor_at(position_);
    return Outcome::EDITING;
}

void LineEditor::edit_with_character(char c) {
    const std::size_t old_length = text_.size();
    if (c == key::BACKSPACE) {
        if (position_ == 0) return;
        // position_ drops first, so the character before the cursor goes and the redraw starts at
        // its cell.
        text_.erase(--position_, 1);
        redraw(position_, old_length);
    } else if (c == key::ESCAPE) {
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
    case key::LEFT:
        if (position_ > 0) --position_;
        break;
    case key::RIGHT:
        if (position_ < text_.size()) ++position_;
        break;
    case key::HOME: position_ = 0; break;
    case key::END: position_ = text_.size(); break;
    case key::INSERT: overwrite_ = !overwrite_; break;
    case key::DELETE_KEY:
        if (position_ < text_.size()) {
            text_.erase(position_, 1);
            redraw(position_, old_length);
        }
        break;
    default: break;
    }
}

// Overwriting at the end of the text falls through to inserting, so it still obeys MAX_LENGTH.
void LineEditor::type(char c) {
    const std::size_t old_length = text_.size();
    if (overwrite_ && position_ < text_.size()) {
        text_[position_] = c;
    } else if (text_.size() < MAX_LENGTH) {
        text_.insert(position_, 1, c);
    } else {
        return;
    }
    redraw(position_, old_length);
    ++position_;
}

// From "abc" to "ab" the old length 3 makes index 2 a blank. Rows come first, since adding one may
// scroll and change where every cell lies.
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
    // The subtraction below would wrap around for length 0 at offset 0.
    if (length == 0) return;
    // From column 75 the offset is 74: 6 characters give 79 / 80 + 1 = 1 row, 7 give 2.
    const std::size_t needed = (start_offset_ + length - 1) / Screen::COLS + 1;
    while (rows_.size() < needed) {
        if (rows_.back() < Screen::SCROLL_ROWS) {
            rows_.push_back(rows_.back() + 1);
            continue;
        }
        // What printing past the end of row 24 (or 25) does: rows 1-24 move
        // up and the text goes on at row 24.
        screen_.scroll();
        for (int& row : rows_) {
            // Row 25 does not scroll, so a text that began there keeps it as its first row.
            if (row <= Screen::SCROLL_ROWS) --row;
            assert(row >= 1);
        }
        rows_.push_back(Screen::SCROLL_ROWS);
    }
}

LineEditor::Place LineEditor::place_of(std::size_t index) const {
    const std::size_t offset = start_offset_ + index;
    const std::size_t row = offset / Screen::COLS;
    assert(row < rows_.size());
    return {rows_[row], static_cast<int>(offset % Screen::COLS) + 1};
}

void LineEditor::show_cursor_at(std::size_t index) {
    const std::size_t offset = start_offset_ + index;
    const std::size_t row = offset / Screen::COLS;
    if (row < rows_.size()) {
        screen_.move_cursor(rows_[row], static_cast<int>(offset % Screen::COLS) + 1);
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
    if (last.col == Screen::COLS) {
        screen_.move_cursor_past_end(last.row);
    } else {
        // With no text and a start in column 1, last.col is 0 and the cursor goes to column 1.
        screen_.move_cursor(last.row, last.col + 1);
    }
}

}  // namespace qolt

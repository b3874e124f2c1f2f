// The line editor of number entry: typing with echo and editing keys, on the
// screen model, from wherever the text cursor stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/keys.h"
#include "text/screen.h"

namespace qolt {

// Edits one line typed on the screen, starting at the text cursor.
class LineEditor {
public:
    static constexpr std::size_t MAX_LENGTH = 255;
    enum class Outcome { EDITING, DONE, BREAK };

    explicit LineEditor(Screen& screen);
    // Applies one key; DONE after Enter, BREAK after Ctrl+C.
    Outcome handle(std::string_view key);
    const std::string& text() const { return text_; }
    // Where the next typed character goes, 0 to the text's length.
    std::size_t position() const { return position_; }
    bool overwriting() const { return overwrite_; }

private:
    struct Place {
        int row;
        int col;
    };

    void edit_with_character(char c);
    void edit_with_extended(unsigned char scan_code);
    void type(char c);
    // Shows the text from `from` on, blanking what is left of a longer old text.
    void redraw(std::size_t from, std::size_t old_length);
    // Gives the text enough rows, scrolling as printing past row 24 would.
    void make_rows(std::size_t length);
    Place place_of(std::size_t index) const;
    void show_cursor_at(std::size_t index);
    void show_cursor_after_text();

    Screen& screen_;
    std::string text_;
    std::size_t position_ = 0;
    bool overwrite_ = false;
    // Cells before the text's first character on its first row: 0 to 80.
    std::size_t start_offset_ = 0;
    // The screen row of each row the text has used, first row first.
    std::vector<int> rows_;
};

}  // namespace qolt

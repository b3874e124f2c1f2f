// Number entry: the number syntax and the line editor behind console_read_number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"

namespace qolt {

struct ParsedNumber {
    enum class Status { kOk, kRedo, kOverflow };
    Status status = Status::kRedo;
    double value = 0;  // a float's or a 16-bit integer's value when kOk
};

// Reads a typed line as one number of the given kind.
ParsedNumber parse_number(std::string_view line, NumberKind kind);

// Edits one line typed on the screen, starting at the text cursor.
class LineEditor {
public:
    static constexpr std::size_t kMaxLength = 255;
    enum class Outcome { kEditing, kDone, kBreak };

    explicit LineEditor(Screen& screen);
    // Applies one key; kDone after Enter, kBreak after Ctrl+C.
    Outcome handle(std::string_view key);
    const std::string& text() const { return text_; }

private:
    Screen& screen_;
    std::string text_;
};

}  // namespace qolt

// How a cell of the model shows on the terminal: the bytes of its character and the pen
// it needs, with UTF-8 or in ASCII only.
#pragma once

#include <cstddef>
#include <string>

#include "ansi/sequences.h"
#include "text/screen.h"

namespace qolt {

class GlyphRules {
public:
    // Without UTF-8 the terminal gets ASCII only: 219 as a reverse-video blank, other
    // characters beyond ASCII as '?'.
    explicit GlyphRules(bool utf8) : utf8_(utf8) {}

    void append(const Cell& cell, std::string& out) const;
    std::size_t size(const Cell& cell) const;
    // The pen nearest to `from` that shows `cell` as the model has it.
    Pen pen_for(const Cell& cell, const Pen& from) const;
    bool pen_shows(const Pen& pen, const Cell& cell) const { return pen_for(cell, pen) == pen; }
    // Whether the terminal, showing `was`, already looks like `wanted`.
    bool looks_same(const Cell& was, const Cell& wanted) const;
    // Whether one pen shows both cells, whatever the pen before.
    bool same_pen(const Cell& a, const Cell& b) const;

private:
    bool utf8_;
};

}  // namespace qolt

// Which cells of a screen get written, told without the screen's help: mark()
// swaps every cell for a stand-in that no text can write (character 0) and that
// remembers the row it came from (a scroll moves cells up their column), so a scroll
// carries it along; collect() puts
// back the cells nobody wrote, where the scrolls moved them, and lists the
// places that were written. A cell written again with what it held counts too,
// which comparing screens cannot tell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/screen.h"

namespace qolt {

class WrittenCells {
public:
    using Places = std::vector<std::pair<int, int>>;  // (row, column), row by row

    void mark(Screen& screen) {
        for (int row = 1; row <= Screen::ROWS; ++row) {
            for (int col = 1; col <= Screen::COLS; ++col) {
                const std::size_t at = index(row, col);
                saved_[at] = screen.cell(row, col);
                screen.cell(row, col) = stand_in(row);
            }
        }
        marked_ = true;
    }

    // The screen as it would be without the stand-ins; nothing when not marked.
    Places collect(Screen& screen) {
        Places written;
        if (!marked_) return written;
        marked_ = false;
        for (int row = 1; row <= Screen::ROWS; ++row) {
            for (int col = 1; col <= Screen::COLS; ++col) {
                Cell& cell = screen.cell(row, col);
                if (cell.ch == 0) {
                    cell = saved_[index(cell.fg + (cell.bg << 4U) + 1, col)];
                } else {
                    written.emplace_back(row, col);
                }
            }
        }
        return written;
    }

    bool marked() const { return marked_; }

private:
    static std::size_t index(int row, int col) {
        return static_cast<std::size_t>((row - 1) * Screen::COLS + (col - 1));
    }
    // The row, less one, in the foreground's four bits and the background's three.
    static Cell stand_in(int row) {
        const auto from = static_cast<unsigned>(row - 1);
        return Cell{0, static_cast<std::uint8_t>(from & 15U),
                    static_cast<std::uint8_t>((from >> 4U) & 7U), true};
    }

    std::array<Cell, static_cast<std::size_t>(Screen::ROWS* Screen::COLS)> saved_{};
    bool marked_ = false;
};

}  // namespace qolt

// The record of the run, the two grids, the glyphs and the one conversion
// from float positions to indices that every part of the game goes through.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace qolt {

struct GameState {
    float board_width = 0;
    float board_height = 0;
    std::int16_t bomb_count = 0;
    float cursor_x = 0;
    float cursor_y = 0;
    float prev_x = 0;
    float prev_y = 0;
    float flagged_mines = 0;
};

// A board to play: its size in cells and its number of mines.
struct BoardSpec {
    float width = 0;
    float height = 0;
    std::int16_t bomb_count = 0;
    friend bool operator==(const BoardSpec&, const BoardSpec&) = default;
};

inline void take_board(GameState& state, const BoardSpec& board) {
    state.board_width = board.width;
    state.board_height = board.height;
    state.bomb_count = board.bomb_count;
}

inline constexpr std::int16_t MINE_MARK = -1;

inline constexpr char GLYPH_HIDDEN = '#';
inline constexpr char GLYPH_FLAG = '*';
inline constexpr char GLYPH_EMPTY = '\xDB';  // code page 437 full block
inline constexpr char GLYPH_BLANK = ' ';
inline constexpr char GLYPH_MINE = '@';

// `value` cut to float precision. Where float arithmetic runs wider (the x87 of
// 32-bit x86), a product or sum can carry bits that a float has not, and
// whether it loses them would depend on the compiler's use of registers.
inline float as_float(float value) {
#if FLT_EVAL_METHOD != 0
    volatile float stored = value;
    return stored;
#else
    return value;
#endif
}

// The nearest whole number, an exact half to the even one, still a float. In
// integer steps: the maths library's pages would cost more memory than the rest
// of the game, and adding and taking away 2^23 does not round in a register
// wider than a float.
inline float round_half_even(float value) {
    value = as_float(value);
    constexpr float WHOLE = 8388608.0F;  // 2^23: floats this large are whole already
    if (!(value > -WHOLE && value < WHOLE)) return value;
    const auto truncated = static_cast<std::int32_t>(value);
    // Exact: the part below the point of a float is a float.
    const float fraction = value - static_cast<float>(truncated);
    const bool odd = truncated % 2 != 0;
    std::int32_t rounded = truncated;
    if (fraction > 0.5F || (fraction == 0.5F && odd)) ++rounded;
    if (fraction < -0.5F || (fraction == -0.5F && odd)) --rounded;
    return static_cast<float>(rounded);
}

// Nearest integer, an exact half to the even one.
inline std::int16_t to_index(float value) {
    const float rounded = round_half_even(value);
    if (!(rounded >= -32768.0F && rounded <= 32767.0F)) {
        std::fprintf(stderr, "qolt: index %g out of range\n", static_cast<double>(value));
        std::abort();
    }
    return static_cast<std::int16_t>(rounded);
}

// The cell that a draw in [0, 1) lands on along a side of `extent` cells: the
// float product, rounded to the nearest index.
inline std::int16_t drawn_index(float unit, float extent) { return to_index(unit * extent); }

// A grid indexed (x, y) from (0, 0) to (last_x, last_y). Every access is
// checked: an index off the grid is a bug, never a quiet write elsewhere.
template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(int last_x, int last_y, T fill)
        : last_x_(last_x),
          last_y_(last_y),
          cells_(static_cast<std::size_t>(last_x + 1) * static_cast<std::size_t>(last_y + 1),
                 fill) {}

    int last_x() const { return last_x_; }
    int last_y() const { return last_y_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x <= last_x_ && y <= last_y_; }

    T& operator()(int x, int y) { return cells_[offset(x, y)]; }
    const T& operator()(int x, int y) const { return cells_[offset(x, y)]; }
    // Row y's cells from x = 0 to last_x, checked once for the whole row.
    std::span<const T> row(int y) const {
        return std::span<const T>(&cells_[offset(0, y)], static_cast<std::size_t>(last_x_ + 1));
    }

private:
    std::size_t offset(int x, int y) const {
        if (!contains(x, y)) {
            std::fprintf(stderr, "qolt: grid cell (%d, %d) outside 0..%d x 0..%d\n", x, y, last_x_,
                         last_y_);
            std::abort();
        }
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(last_x_ + 1) +
               static_cast<std::size_t>(x);
    }

    int last_x_ = -1;
    int last_y_ = -1;
    std::vector<T> cells_;
};

// The cell of `grid` at a board position, through to_index.
template <typename T>
T& cell_at(Grid<T>& grid, float x, float y) {
    return grid(to_index(x), to_index(y));
}
template <typename T>
const T& cell_at(const Grid<T>& grid, float x, float y) {
    return grid(to_index(x), to_index(y));
}

// MINE_MARK or the count of neighbouring mines; the border stays 0.
using MineGrid = Grid<std::int16_t>;
// The glyph each board cell shows; '\0' is the empty text of row 0 and column 0.
using ShownGrid = Grid<char>;

}  // namespace qolt

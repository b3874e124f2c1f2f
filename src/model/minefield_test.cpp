/*
 * Checks mine counting on small hand-drawn boards and generation on boards from fixed seeds,
 * reading the resulting grids cell by cell. The tests work on one bundle of state, generator and
 * grids, which lay_out or generate must fill before counts are read, because the board's size
 * comes from the state. The last test adds up mine positions over thousands of boards to compare
 * how often edge and inner cells are hit.
 */
#include "model/minefield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/random.h"
#include "testing/board_layout.h"

namespace qolt {
namespace {

// A board's state, its grids and the generator that lays its mines.
struct Minefield {
    void lay_out(const std::vector<std::string_view>& rows) {
        lay_out_board(state, mine_grid, shown_grid, rows);
    }
    void generate() { generate_minefield(state, random, mine_grid, shown_grid); }
    int width() const { return static_cast<int>(state.board_width); }
    int height() const { return static_cast<int>(state.board_height); }

    // The board as rows of text: '*' for a mine, otherwise the neighbour count.
    std::vector<std::string> count_rows() const {
        // Rows are built top to bottom and each from left to right, so the result lines up with
        // the layouts. One character per cell is enough, since a cell has at most eight
        // neighbours.
        std::vector<std::string> rows;
        for (int y = 1; y <= height(); ++y) {
            std::string text;
            for (int x = 1; x <= width(); ++x) {
                const std::int16_t value = mine_grid(x, y);
                text.push_back(value == MINE_MARK ? '*' : static_cast<char>('0' + value));
            }
            rows.push_back(text);
        }
        return rows;
    }

    GameState state;
    Random random;
    MineGrid mine_grid;
    ShownGrid shown_grid;
};

// GoogleTest builds a new fixture for each test, so grids and generator state do not carry over
// from one test to the next.
struct MinefieldTest : ::testing::Test, Minefield {};

TEST_F(MinefieldTest, NeighbourCounts) {
    struct Case {
        const char* name;
        std::vector<std::string_view> layout;
        std::vector<std::string> counts;
    };
    const Case cases[] = {
        {"eight around", {"***", "*.*", "***"}, {"***", "*8*", "***"}},
        {"three at every corner", {".*.", "***", ".*."}, {"3*3", "***", "3*3"}},
        {"last column", {"...*", "...."}, {"001*", "0011"}},
        {"mixed", {"*...*", ".*...", ".....", "*..*."}, {"*211*", "2*111", "22211", "*11*1"}},
        {"no mine", {"....", "...."}, {"0000", "0000"}},
    };
    for (const Case& c : cases) {
        lay_out(c.layout);
        EXPECT_EQ(count_rows(), c.counts) << c.name;
    }
}

TEST_F(MinefieldTest, EachOfTheEightNeighboursCountsOnce) {
    struct Case {
        const char* name;
        std::vector<std::string_view> layout;
    };
    // One mine at a time around the centre cell (2, 2): a direction left out would give 0, and one
    // counted twice would give 2.
    const Case cases[] = {
        {"up and left", {"*..", "...", "..."}},    {"left", {"...", "*..", "..."}},
        {"right", {"...", "..*", "..."}},          {"up", {".*.", "...", "..."}},
        {"down", {"...", "...", ".*."}},           {"down and left", {"...", "...", "*.."}},
        {"down and right", {"...", "...", "..*"}}, {"up and right", {"..*", "...", "..."}},
    };
    for (const Case& c : cases) {
        lay_out(c.layout);
        EXPECT_EQ(mine_grid(2, 2), 1) << c.name;
    }
}

TEST_F(MinefieldTest, MinesInTheBorderAreNeverCounted) {
    lay_out({"....", "....", "...."});
    // The border is filled with mines only after the layout, and the count is then made again. A
    // board of 4 by 3 has its border at columns 0 and 5 and rows 0 and 4, so every cell at the
    // board's edge now has mines beside it.
    for (int x = 0; x <= mine_grid.last_x(); ++x) {
        for (int y = 0; y <= mine_grid.last_y(); ++y) {
            if (x == 0 || y == 0 || x > width() || y > height()) mine_grid(x, y) = MINE_MARK;
        }
    }
    count_neighbours(state, mine_grid);
    EXPECT_EQ(count_rows(), (std::vector<std::string>{"0000", "0000", "0000"}));
    EXPECT_EQ(mine_grid(0, 0), MINE_MARK);
    EXPECT_EQ(mine_grid(5, 2), MINE_MARK);
    EXPECT_EQ(mine_grid(3, 4), MINE_MARK);
}

TEST_F(MinefieldTest, GeneratedBoardsKeepTheirPostconditions) {
    struct Case {
        float width;
        float height;
        std::int16_t bombs;
    };
    // 69 by 23 is 1587 cells, so 1584 mines leave three free and placement has to redraw often; 18
    // mines on 3 by 7 also leave three. With 0 or -3 mines the placing loop never starts.
    const Case cases[] = {{2, 2, 1},      {10, 10, 25}, {15, 15, 40}, {20, 20, 50},
                          {69, 23, 1584}, {5, 4, 0},    {5, 4, -3},   {3, 7, 18}};
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.bombs) + " mines");
        Minefield fresh;
        fresh.random.seed(seed++);
        fresh.state.board_width = c.width;
        fresh.state.board_height = c.height;
        fresh.state.bomb_count = c.bombs;
        fresh.generate();

        const int w = static_cast<int>(c.width);
        const int h = static_cast<int>(c.height);
        ASSERT_EQ(fresh.mine_grid.last_x(), w + 1);
        ASSERT_EQ(fresh.mine_grid.last_y(), h + 1);
        ASSERT_EQ(fresh.shown_grid.last_x(), w);
        ASSERT_EQ(fresh.shown_grid.last_y(), h);
        int mines = 0;
        for (int x = 0; x <= w + 1; ++x) {
            for (int y = 0; y <= h + 1; ++y) {
                const bool on_board = x >= 1 && x <= w && y >= 1 && y <= h;
                if (!on_board) {
                    EXPECT_EQ(fresh.mine_grid(x, y), 0) << "border (" << x << ", " << y << ")";
                    // The shown grid ends at the board's last column and row, so of the border
                    // only row 0 and column 0 can be read from it.
                    if (x <= w && y <= h) {
                        EXPECT_EQ(fresh.shown_grid(x, y), '\0');
                    }
                    continue;
                }
                EXPECT_EQ(fresh.shown_grid(x, y), GLYPH_HIDDEN);
                if (fresh.mine_grid(x, y) == MINE_MARK) {
                    ++mines;
                    continue;
                }
                // All nine cells are looked at without guards: the centre is known to hold no
                // mine, and the border keeps the indices on the grid.
                int around = 0;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (fresh.mine_grid(x + dx, y + dy) == MINE_MARK) ++around;
                    }
                }
                EXPECT_EQ(fresh.mine_grid(x, y), around) << "(" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(mines, std::max(0, int{c.bombs}));
    }
}

// Rounded draws give the last column and row half a stretch of the others and
// the corner a quarter. Fixed seeds keep it deterministic; the bounds are wide.
TEST_F(MinefieldTest, LastColumnAndRowGetAboutHalfTheMines) {
    constexpr int SIZE = 20;
    constexpr int BOARDS = 4000;
    Grid<int> hits(SIZE + 1, SIZE + 1, 0);
    for (std::uint32_t seed = 0; seed < BOARDS; ++seed) {
        random.seed(seed);
        state.board_width = SIZE;
        state.board_height = SIZE;
        state.bomb_count = 50;
        generate();
        for (int x = 0; x <= SIZE + 1; ++x) {
            for (int y = 0; y <= SIZE + 1; ++y) {
                if (mine_grid(x, y) == MINE_MARK) ++hits(x, y);
            }
        }
    }
    double inner = 0;
    double last_column = 0;
    double last_row = 0;
    // Stopping at 19 keeps the corner (20, 20), which is rare in both directions, out of the edge
    // sums and the inner cells.
    for (int i = 1; i < SIZE; ++i) {
        for (int j = 1; j < SIZE; ++j) inner += hits(i, j);
        last_column += hits(SIZE, i);
        last_row += hits(i, SIZE);
    }
    for (int i = 0; i <= SIZE + 1; ++i) {
        // A draw that rounds to 0 is drawn again, and no product rounds to more than 20.
        EXPECT_EQ(hits(0, i), 0);
        EXPECT_EQ(hits(i, 0), 0);
        EXPECT_EQ(hits(SIZE + 1, i), 0);
        EXPECT_EQ(hits(i, SIZE + 1), 0);
    }
    // Column 20 takes products from 19.5 to 20, a stretch of 0.5 against 1 for an inner column,
    // and the corner 0.5 x 0.5 = 0.25. Draws that land on a mine are repeated, which lifts the
    // ratios slightly above those values.
    const double per_inner_cell = inner / ((SIZE - 1) * (SIZE - 1));
    const double column_ratio = last_column / (SIZE - 1) / per_inner_cell;
    const double row_ratio = last_row / (SIZE - 1) / per_inner_cell;
    const double corner_ratio = hits(SIZE, SIZE) / per_inner_cell;
    EXPECT_GT(column_ratio, 0.4);
    EXPECT_LT(column_ratio, 0.62);
    EXPECT_GT(row_ratio, 0.4);
    EXPECT_LT(row_ratio, 0.62);
    EXPECT_GT(corner_ratio, 0.15);
    EXPECT_LT(corner_ratio, 0.37);
    // The first column and row are not short of mines: only the far edges are.
    double first_column = 0;
    // Column 1 takes products from 0.5 to 1.5, a full stretch, so its ratio lies near 1.
    for (int j = 1; j < SIZE; ++j) first_column += hits(1, j);
    EXPECT_GT(first_column / (SIZE - 1) / per_inner_cell, 0.85);
}

}  // namespace
}  // namespace qolt

/*
 * Checks the size limits, the fate of input behind the notice, how the notice wraps, how the view
 * follows a screen and where the cursor ends. The tables of cases build a fresh Viewport for each
 * case, so no first row carries over. The test of following instead keeps one Viewport and one
 * Screen throughout, and each step starts from the position the last one left.
 */
#include "text/viewport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "testing/screen_fixtures.h"
#include "text/keys.h"

namespace qolt {
namespace {

struct SizeCase {
    int rows;
    int cols;
    bool too_small;
    int rows_shown;
};

TEST(Viewport, SizeDecidesTheRowsShownAndTheNotice) {
    // Both limits are tried on either side: 23 rows pass and 22 do not, 80 columns pass and 79 do
    // not. 25 x 79 still has 25 rows shown, as width plays no part in that number.
    const std::vector<SizeCase> cases{
        {25, 80, false, 25}, {50, 132, false, 25}, {24, 80, false, 24}, {23, 80, false, 23},
        {22, 80, true, 23},  {25, 79, true, 25},   {20, 60, true, 23},  {1, 1, true, 23},
    };
    for (const SizeCase& c : cases) {
        Viewport view;
        view.set_size(c.rows, c.cols);
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
        EXPECT_EQ(view.too_small(), c.too_small);
        EXPECT_EQ(view.rows_shown(), c.rows_shown);
    }
}

TEST(Viewport, KeysBehindTheNoticeAreDroppedAndEscapeLeaves) {
    const std::string escape = key::plain(key::ESCAPE);
    struct Case {
        const char* name;
        int rows;
        int cols;
        std::vector<std::string> arrived;
        bool leave;
        std::vector<std::string> kept;
    };
    // extended(27) is character 0 and then 27, two characters, so it does not equal the
    // one-character Escape text.
    const std::vector<Case> cases{
        {"big enough: every key goes on", 23, 80, {"w", escape, " "}, false, {"w", escape, " "}},
        {"too small: keys dropped", 22, 80, {"w", " ", key::plain(key::CTRL_C)}, false, {}},
        {"too small: Escape among them leaves", 23, 79, {"w", escape, "d"}, true, {}},
        {"too small: an extended key is not Escape", 20, 60, {key::extended(27)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewport view;
        view.set_size(c.rows, c.cols);
        std::deque<Input> arrived;
        for (const std::string& key : c.arrived) arrived.push_back(Input::of_key(key));
        // A click with them is held back just the same.
        arrived.push_back(Input::of_click({MouseButton::LEFT, 2, 2}));
        EXPECT_EQ(view.hold_back_keys(arrived), c.leave);
        std::vector<std::string> kept;
        for (const Input& input : arrived) {
            if (input.is_key()) kept.push_back(input.key);
        }
        EXPECT_EQ(kept, c.kept);
        // The extra 1 is the click, which stays when the keys do; behind the notice it must go
        // too, leaving 0.
        EXPECT_EQ(arrived.size(), c.kept.empty() ? 0U : c.kept.size() + 1);
    }
}

TEST(Viewport, TheNoticeSaysWhatIsNeededAndHowToLeaveWithinTheWidth) {
    Viewport view;
    view.set_size(20, 60);
    EXPECT_EQ(view.notice(), (std::vector<std::string>{
                                 "qolt needs a terminal of at least 80 x 23 (now 60 x 20)",
                                 "Make the window larger, or press Escape to leave.",
                             }));
    // Narrower: every word in sight, broken at blanks.
    view.set_size(20, 48);
    // Both texts break for the same reason: one more word, "48" or "leave.", would make 49
    // characters.
    EXPECT_EQ(view.notice(), (std::vector<std::string>{
                                 "qolt needs a terminal of at least 80 x 23 (now",
                                 "48 x 20)",
                                 "Make the window larger, or press Escape to",
                                 "leave.",
                             }));
    view.set_size(10, 30);
    EXPECT_EQ(view.notice(), (std::vector<std::string>{
                                 "qolt needs a terminal of at",
                                 "least 80 x 23 (now 30 x 10)",
                                 "Make the window larger, or",
                                 "press Escape to leave.",
                             }));
    // As many rows as there are; a word wider than the device is cut.
    view.set_size(1, 30);
    EXPECT_EQ(view.notice(), std::vector<std::string>{"qolt needs a terminal of at"});
    view.set_size(3, 5);
    EXPECT_EQ(view.notice(), (std::vector<std::string>{"qolt", "needs", "a"}));
    view.set_size(4, 3);
    // "t" is left over from "qolt" and goes out on its own line before "needs" is cut.
    EXPECT_EQ(view.notice(), (std::vector<std::string>{"qol", "t", "nee", "ds"}));
}

using testing::title_like;

TEST(Viewport, On23RowsTheViewFollowsWhatIsShownAndTheTypingCursor) {
    Viewport view;
    view.set_size(23, 80);
    Screen screen = title_like();
    EXPECT_FALSE(view.follow(screen));
    EXPECT_EQ(view.first_row(), 1);

    // Number entry that has scrolled types on row 24.
    screen.set_cursor_visible(true);
    EXPECT_TRUE(view.follow(screen));
    EXPECT_EQ(view.first_row(), 2);

    // Text on row 24 keeps it there once the cursor is hidden again.
    screen.move_cursor(24, 1);
    screen.write("12");
    screen.set_cursor_visible(false);
    EXPECT_FALSE(view.follow(screen));
    EXPECT_EQ(view.first_row(), 2);

    // A board 23 rows high leaves the hidden cursor on row 24: nothing to follow there.
    screen.clear();
    screen.move_cursor(23, 6);
    screen.print_line("#");
    // Row 23 is now the lowest used, and 23 - 23 + 1 takes the view back from row 2.
    EXPECT_TRUE(view.follow(screen));
    EXPECT_EQ(view.first_row(), 1);
}

struct ExitCase {
    const char* name;
    int rows;
    int last_text_row;  // 0: nothing shown
    int exit_row;
};

TEST(Viewport, TheExitRowIsBelowTheLastRowShown) {
    // The last case has two notice lines at 80 columns, hence 3, and its text on row 5 plays no
    // part. On 40 rows the exit is right under the text, not at the device's bottom.
    const std::vector<ExitCase> cases{
        {"text on row 8", 25, 8, 9},
        {"an empty screen", 25, 0, 1},
        {"text on the last row", 25, 25, 26},
        {"row 24 of 24", 24, 24, 25},
        {"row 25, not shown on 24 rows", 24, 25, 25},
        {"row 24 of 40", 40, 24, 25},
        {"too small: below the notice", 10, 5, 3},
    };
    for (const ExitCase& c : cases) {
        Viewport view;
        view.set_size(c.rows, 80);
        Screen screen;
        if (c.last_text_row != 0) {
            screen.move_cursor(c.last_text_row, 30);
            screen.write("x");
        }
        // Following would move a 24-row view to start at row 2 and bring row 25 in sight; without
        // it the view starts at row 1 and the text stays below it.
        if (c.last_text_row != 25) view.follow(screen);
        EXPECT_EQ(view.exit_row(&screen), c.exit_row) << c.name;
    }
    Viewport nothing_yet;
    // The default size is 25 x 80, so this reaches the null check and not the notice.
    EXPECT_EQ(nothing_yet.exit_row(nullptr), 1);
}

}  // namespace
}  // namespace qolt

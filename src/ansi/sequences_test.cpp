#include "ansi/sequences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qolt {
namespace {

std::vector<Pen> every_pen() {
    std::vector<Pen> pens;
    for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 16; ++bg)
            for (int attributes = 0; attributes < 8; ++attributes)
                pens.push_back(Pen{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg),
                                   (attributes & 1) != 0, (attributes & 2) != 0,
                                   (attributes & 4) != 0});
    return pens;
}

// The encoder prices every pen change by sgr_size and writes it by append_sgr: a size that
// differs from what is written would choose motions by a wrong price.
TEST(Sgr, TheSizeIsWhatIsAppendedForEveryChangeOfPen) {
    const std::vector<Pen> pens = every_pen();
    for (const bool colours : {true, false}) {
        for (const Pen& to : pens) {
            std::string out;
            append_sgr(nullptr, to, out, colours);
            ASSERT_EQ(sgr_size(nullptr, to, colours), out.size()) << out.substr(1);
            // Every seventh pen as the one before: all colours, backgrounds and attributes
            // come as both sides.
            for (std::size_t i = 0; i < pens.size(); i += 7) {
                out.clear();
                append_sgr(&pens[i], to, out, colours);
                ASSERT_EQ(sgr_size(&pens[i], to, colours), out.size()) << out.substr(1);
            }
        }
    }
}

TEST(Sgr, TheShorterOfAResetAndTheChangesAndNothingForNoChange) {
    const Pen grey{};
    Pen red_blinking = grey;
    red_blinking.fg = 4;
    red_blinking.blink = true;
    Pen bold_reverse = grey;
    bold_reverse.bold = true;
    bold_reverse.reverse = true;
    struct Case {
        const char* what;
        const Pen* from;
        Pen to;
        bool colours;
        const char* sgr;
    };
    for (const Case& c : {
             Case{"pen unknown", nullptr, grey, true, "\x1b[0;37;40m"},
             Case{"no change", &grey, grey, true, ""},
             Case{"a change", &grey, red_blinking, true, "\x1b[31;5m"},
             Case{"back", &red_blinking, grey, true, "\x1b[37;25m"},
             Case{"a reset is shorter", &bold_reverse, grey, false, "\x1b[0m"},
             Case{"no colours, pen unknown", nullptr, red_blinking, false, "\x1b[0;5m"},
             Case{"no colours, colour alone", &grey, red_blinking, false, "\x1b[5m"},
         }) {
        std::string out;
        append_sgr(c.from, c.to, out, c.colours);
        EXPECT_EQ(out, c.sgr) << c.what;
    }
}

}  // namespace
}  // namespace qolt

/*
 * Keeps the title's fixed text and sends it to the console one line at a time, holding no state of
 * its own. Four blank lines come first, then the art, an empty line and the credit line, and the
 * order of the calls is the layout. Colours and starting position are whatever the console has at
 * the call, so a caller wanting another look sets the colour first.
 */
#include "ui/title.h"

namespace qolt {

// The trailing blanks are printed too, in the colours in effect; row 18 fills
// the screen's width exactly.
const std::array<std::string_view, 19> TITLE_ART{
    "          ########            ########      ###            ###############    ",
    "         ##########          ##########     ###            ###############    ",
    "        ###      ###        ###      ###    ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###        ###      ###        ###   ###                  ###           ",
    "       ###  ###   ###      ###        ###   ###                  ###           ",
    "       ###   ###  ###      ###        ###   ###                  ###           ",
    "       ###    ### ###      ###        ###   ###                  ###           ",
    "        ###    #####       ###        ###   ###                  ###           ",
    "         ##########        ###        ###   ###                  ###           ",
    "          ##########        ###      ###    ###                  ###           ",
    "                  ###        ##########     ############         ###            ",
    "                   ###        ########      ############         ###         ",
};

namespace {
// Its blanks overwrite columns 1 to 78 in the colours in effect, where an empty string would leave
// the old cells standing.
constexpr std::string_view BLANK_LINE =
    "                                                                              ";
// Blanks are hard to count by eye, so a lost or added one stops the build.
static_assert(BLANK_LINE.size() == 78);
}  // namespace

// Started on row 1, the 4 + 19 + 1 + 1 lines overrun the 24 scrolling rows and scroll twice, which
// puts the art on screen rows 3 to 21.
void TitleScreen::show_title() {
    for (int i = 0; i < 4; ++i) console_.print_line(BLANK_LINE);
    for (std::string_view row : TITLE_ART) console_.print_line(row);
    console_.print_line("");
    console_.print_line(CREDIT_LINE);
}

}  // namespace qolt

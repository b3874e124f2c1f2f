// The block-letter title and its credit line.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"

namespace qolt {

// The 19 rows of the art, trailing blanks included.
extern const std::array<std::string_view, 19> TITLE_ART;
inline constexpr std::string_view CREDIT_LINE =
    "   MV42                                            by orlenk ";

class TitleScreen {
public:
    explicit TitleScreen(Console& console) : console_(console) {}
    // Prints the 25 lines of the title from the text cursor on, in the colours in effect.
    void show_title();

private:
    Console& console_;
};

}  // namespace qolt

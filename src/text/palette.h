// The sixteen colours of the text screen, in the PC's order, as set_color takes
// them: 0-15 for a foreground, 0-7 for a background.
#pragma once

namespace qolt::palette {

inline constexpr int BLACK = 0;
inline constexpr int BLUE = 1;
inline constexpr int GREEN = 2;
inline constexpr int CYAN = 3;
inline constexpr int RED = 4;
inline constexpr int MAGENTA = 5;
inline constexpr int BROWN = 6;
inline constexpr int GREY = 7;
inline constexpr int DARK_GREY = 8;
inline constexpr int LIGHT_BLUE = 9;
inline constexpr int LIGHT_GREEN = 10;
inline constexpr int LIGHT_CYAN = 11;
inline constexpr int LIGHT_RED = 12;
inline constexpr int LIGHT_MAGENTA = 13;
inline constexpr int YELLOW = 14;
inline constexpr int WHITE = 15;

// Added to a foreground, makes it blink.
inline constexpr int BLINK = 16;

}  // namespace qolt::palette

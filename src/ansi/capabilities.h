// What a terminal can do beyond cursor addressing, relative motion and colours, which
// every terminal the game runs on has: read from its terminfo entry, used by the encoder
// and, for the mouse, the display.
#pragma once

namespace qolt {

// All off is safe everywhere.
struct TerminalCaps {
    // Erasing fills cells with the background in effect, not the terminal's default.
    bool back_colour_erase = false;
    bool erase_chars = false;    // ECH, CSI n X
    bool erase_line = false;     // EL, CSI K
    bool erase_display = false;  // ED, CSI J and CSI 2 J
    bool repeat = false;         // REP, CSI n b: the character before it n more times
    // REP after a character beyond ASCII too (tmux repeats ASCII only).
    bool repeat_beyond_ascii = false;
    bool reverse_index = false;    // RI, ESC M
    bool column_absolute = false;  // CHA, CSI n G
    bool row_absolute = false;     // VPA, CSI n d
    // xterm's mouse reporting (the entry has kmous); the display's, not the encoder's.
    bool mouse_reports = false;
    // No colours (the entry has fewer than 8, or the player set NO_COLOR): no colour is sent,
    // and what colour shows elsewhere shows with the attributes the terminal has, in the form
    // the encoder writes them (SGR 7, 5 and 1).
    bool no_colour = false;
    bool reverse_video = false;
    bool blink = false;
    bool bold = false;

    friend bool operator==(const TerminalCaps&, const TerminalCaps&) = default;
};

// Every capability the encoder knows how to use.
TerminalCaps all_capabilities();

}  // namespace qolt

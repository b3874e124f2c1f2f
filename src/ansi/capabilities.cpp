/*
 * Builds a terminal description with the encoder's optional abilities switched on.
 */
#include "ansi/capabilities.h"

namespace qolt {

TerminalCaps all_capabilities() {
    // mouse_reports and no_colour stay false; with no_colour set, the encoder would drop
    // back_colour_erase.
    TerminalCaps caps;
    caps.back_colour_erase = true;
    caps.erase_chars = true;
    caps.erase_line = true;
    caps.erase_display = true;
    caps.repeat = true;
    caps.repeat_beyond_ascii = true;
    caps.reverse_index = true;
    caps.column_absolute = true;
    caps.row_absolute = true;
    caps.reverse_video = true;
    caps.blink = true;
    caps.bold = true;
    return caps;
}

}  // namespace qolt

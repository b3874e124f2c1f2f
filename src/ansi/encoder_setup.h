// What the encoder is told of the terminal, fixed from one frame to the next.
#pragma once

#include "ansi/capabilities.h"
#include "text/screen.h"

namespace qolt {

struct EncoderSetup {
    bool utf8 = true;
    TerminalCaps caps;
    // The model's first rows that the terminal has; the rows below are never written.
    int rows_shown = Screen::ROWS;
    // On a wider terminal, writing column 80 leaves the cursor on column 81.
    bool wider_than_area = false;
    bool taller_than_area = false;

    // Erasing to the end of a row or of the screen stays inside the area only then.
    bool fills_terminal() const { return !wider_than_area && !taller_than_area; }
};

}  // namespace qolt

// Screens that several tests start from.
#pragma once

#include "text/screen.h"

namespace qolt::testing {

// The title as it stands during its pause: rows 3-21 and 23 used, the cursor hidden on 24.
inline Screen title_like() {
    Screen screen;
    for (int row : {3, 21, 23}) {
        screen.move_cursor(row, 8);
        screen.write("###");
    }
    screen.move_cursor(24, 1);
    return screen;
}

}  // namespace qolt::testing

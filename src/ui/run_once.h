// One whole run of the game over a backend, from the title to the end.
#pragma once

#include "console/console.h"

namespace qolt {

// Plays one game from the title on and says how it ended. Nothing is left
// over: a second call on the same backend plays a fresh game.
Ending run_once(Backend& backend);

}  // namespace qolt

// STUB: replaced by the screens work.
#include "screens/difficulty.h"

namespace qolt {
void DifficultyMenu::select_difficulty() {}
}  // namespace qolt

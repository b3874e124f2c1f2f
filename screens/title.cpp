// STUB: replaced by the screens work.
#include "screens/title.h"

namespace qolt {
const std::array<std::string_view, 19> TITLE_ART{};
void TitleScreen::show_title() {}
}  // namespace qolt

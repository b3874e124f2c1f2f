// STUB: replaced by the number-entry work.
#include "console/number_entry.h"

#include <stdexcept>

namespace qolt {
ParsedNumber parse_number(std::string_view, NumberKind) { return {}; }
LineEditor::LineEditor(Screen& screen) : screen_(screen) {}
LineEditor::Outcome LineEditor::handle(std::string_view) { return Outcome::kEditing; }
double Console::console_read_number(std::string_view, NumberKind) {
    throw std::logic_error("console_read_number not built yet");
}
}  // namespace qolt

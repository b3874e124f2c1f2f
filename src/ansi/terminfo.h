// The terminal's capabilities from the bytes of its compiled terminfo entry: the game
// links no terminal library.
#pragma once

#include <optional>
#include <string_view>

#include "ansi/capabilities.h"

namespace qolt {

// The capabilities a compiled entry (legacy or extended-number format) gives the
// encoder; nothing when the bytes are no entry. Only sequences in the form the encoder
// writes count (an entry that erases below with ED also erases everything with ED 2).
std::optional<TerminalCaps> capabilities_from_entry(std::string_view compiled);

}  // namespace qolt

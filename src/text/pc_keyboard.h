// The PC keyboard as the game hears it: which key, alone or with a modifier,
// gives which key text. Each edition reads its own events down to a key and
// asks here for the text, so that the editions cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qolt {

// The Alt code of the main block's key at this place, given by its make code
// (Q is 16 wherever a layout prints it); nothing for a key without one.
std::optional<std::uint8_t> alt_code_at(std::uint8_t make_code);

// The Alt code of the main block's key that types `c` unshifted on a US
// keyboard, letters in either case: for an edition that hears only the
// character. Shifted punctuation has none, as its key depends on the layout.
std::optional<std::uint8_t> alt_code_of(char c);

// The one modifier a PC keyboard reports with a key without a character.
enum class Modifier : std::uint8_t { NONE, SHIFT, CTRL, ALT };

// The text of a key without a character of its own (Enter, Escape, Backspace,
// Tab, the grey keys, F1 to F12) with `modifier` held, from the key's text
// without one; empty when the keyboard gives nothing, or the key is not one
// of these.
std::string named_key_text(std::string_view plain_text, Modifier modifier);

// The key text of a typed character: ASCII as itself, a character of code
// page 437's upper half as its code there; empty for anything else, and for
// character 0, which only ever begins an extended key.
std::string typed_key_text(char32_t code);

}  // namespace qolt

// Code page 437, the character set of the screen model, to and from Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace qolt {

// The glyph a text-mode screen shows for the character (0 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t ch);
// The character that shows this code point, if code page 437 has one.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

}  // namespace qolt

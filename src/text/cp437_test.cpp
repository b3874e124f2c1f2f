#include "text/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace qolt {
namespace {

// The glyphs of a PC's text screen, sixteen characters to a row, written as text rather
// than as numbers so that a slip in the game's table cannot be copied here. Look-alikes
// (micro sign and mu, sharp s and beta, the two middle dots, no-break space) are escaped.
constexpr std::array<std::u32string_view, 16> PC_SCREEN{
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",           U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼",
    U" !\"#$%&'()*+,-./",          U"0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNO",           U"PQRSTUVWXYZ[\\]^_",
    U"`abcdefghijklmno",           U"pqrstuvwxyz{|}~⌂",
    U"ÇüéâäàåçêëèïîìÄÅ",           U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",
    U"áíóúñÑªº¿⌐¬½¼¡«»",           U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧",           U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",
    U"α\u00DFΓπΣσ\u00B5τΦΘΩδ∞φε∩", U"≡±≥≤⌠⌡÷≈°\u2219\u00B7√ⁿ²■\u00A0",
};

TEST(Cp437, EveryCharacterShowsAsOnAPcScreen) {
    for (std::size_t row = 0; row < PC_SCREEN.size(); ++row) {
        ASSERT_EQ(PC_SCREEN[row].size(), 16U) << "row " << row;
        for (std::size_t col = 0; col < 16; ++col) {
            const auto ch = static_cast<std::uint8_t>(row * 16 + col);
            EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(ch)),
                      static_cast<std::uint32_t>(PC_SCREEN[row][col]))
                << "character " << static_cast<int>(ch);
        }
    }
}

TEST(Cp437, EveryCharacterButTheNulComesBackFromItsCodePoint) {
    std::set<char32_t> seen;
    for (unsigned ch = 1; ch < 256; ++ch) {
        const char32_t cp = cp437_to_unicode(static_cast<std::uint8_t>(ch));
        EXPECT_TRUE(seen.insert(cp).second)
            << "two characters show U+" << std::hex << static_cast<std::uint32_t>(cp);
        EXPECT_EQ(unicode_to_cp437(cp), std::optional<std::uint8_t>(ch)) << "character " << ch;
    }
    // The NUL shows as a blank, and a blank is a space.
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(unicode_to_cp437(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437, CodePointsOutsideTheCodePageHaveNoCharacter) {
    // Controls, DEL, characters of Latin-1 and beyond that the PC lacks, and the
    // look-alikes of characters it has.
    for (const char32_t cp : {U'\0', U'\x01', U'\t', U'\n', U'\x1b', U'\x1f', U'\x7f', U'\u0080',
                              U'\u00A4', U'\u00B3', U'\u00C0', U'\u03B2', U'\u03BC', U'\u2126',
                              U'\u2211', U'\u20AC', U'\uFFFD', U'\U0001F600'}) {
        EXPECT_EQ(unicode_to_cp437(cp), std::nullopt)
            << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
}

}  // namespace
}  // namespace qolt

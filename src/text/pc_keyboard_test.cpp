#include "text/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "text/keys.h"

namespace qolt {
namespace {

// The main block's rows end where other keys begin: Escape, Backspace, Tab,
// Enter, Ctrl, the Shifts and the keypad have no Alt code of this kind.
TEST(PcKeyboard, AltCodesStopAtTheEdgesOfTheMainBlock) {
    struct Place {
        int make_code;
        std::optional<int> alt_code;
    };
    for (const auto& [make_code, alt_code] : {
             Place{0, std::nullopt},
             Place{1, std::nullopt},
             Place{2, 120},
             Place{13, 131},
             Place{14, std::nullopt},
             Place{15, std::nullopt},
             Place{16, 16},
             Place{27, 27},
             Place{28, std::nullopt},
             Place{29, std::nullopt},
             Place{30, 30},
             Place{41, 41},
             Place{42, std::nullopt},
             Place{43, 43},
             Place{53, 53},
             Place{54, std::nullopt},
             Place{71, std::nullopt},
             Place{86, std::nullopt},
             Place{255, std::nullopt},
         }) {
        SCOPED_TRACE(make_code);
        const auto got = alt_code_at(static_cast<std::uint8_t>(make_code));
        EXPECT_EQ(got ? std::optional<int>(*got) : std::nullopt, alt_code);
    }
}

TEST(PcKeyboard, AltCodeOfACharacterIsItsUsKey) {
    EXPECT_EQ(alt_code_of('w'), 17);
    EXPECT_EQ(alt_code_of('W'), 17);
    EXPECT_EQ(alt_code_of('='), 131);
    EXPECT_EQ(alt_code_of('/'), 53);
    for (const char c : {'{', '!', ' ', '\0', '\r', '\x7f'}) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_FALSE(alt_code_of(c).has_value());
    }
}

// The forms themselves are checked where an edition reports modifiers.
TEST(PcKeyboard, OnlyKeysWithoutACharacterHaveNamedForms) {
    EXPECT_EQ(named_key_text(key::plain('a'), Modifier::NONE), "");
    EXPECT_EQ(named_key_text(key::extended(key::F1 + 10), Modifier::NONE), "");
    EXPECT_EQ(named_key_text("", Modifier::NONE), "");
}

}  // namespace
}  // namespace qolt

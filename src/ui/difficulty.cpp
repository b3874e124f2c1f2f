#include "ui/difficulty.h"

#include <optional>
#include <string>
#include <string_view>

#include "text/palette.h"

namespace qolt {

namespace {

struct MenuLine {
    std::optional<int> foreground;  // none: the colours in effect are kept
    std::size_t indent;
    std::string_view text;
};

constexpr std::array<MenuLine, 5> kMenu{{
    {std::nullopt, 23, "Select your difficulty level"},
    {palette::kGreen, 27, DIFFICULTY_PRESETS[0].label},
    {palette::kCyan, 26, DIFFICULTY_PRESETS[1].label},
    {palette::kRed, 24, DIFFICULTY_PRESETS[2].label},
    {palette::kMagenta, 30, "4: Custom"},
}};

constexpr std::string_view kHeightPrompt = "                              height = ";
constexpr std::string_view kWidthPrompt = "                              width = ";
constexpr std::string_view kBombsPrompt = "                         number of bombs = ";

constexpr float kMaxWidth = 70;
constexpr float kMaxHeight = 24;
// A custom board outside the limits silently becomes the largest preset.
constexpr const DifficultyPreset& kFallback = DIFFICULTY_PRESETS[2];

// A key text read as a number: a digit is its value, anything else 0 (an
// extended key starts with character 0, which ends the number at once).
double key_number(std::string_view key) {
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0] - '0';
    return 0;
}

}  // namespace

void DifficultyMenu::take_board(const DifficultyPreset& preset) {
    state_.board_width = preset.board_width;
    state_.board_height = preset.board_height;
    state_.bomb_count = preset.bomb_count;
}

void DifficultyMenu::select_difficulty() {
    console_.console_select_text_mode();
    console_.console_clear();
    for (const MenuLine& line : kMenu) {
        if (line.foreground) console_.console_set_color(*line.foreground);
        console_.console_print_line(std::string(line.indent, ' ').append(line.text));
    }

    double choice = 0;
    for (;;) {
        const std::string key = console_.console_read_key();
        if (key.size() == 1 && key[0] == key::kEscape) console_.program_exit();
        choice = key_number(key);
        if (choice > 0 && choice < 5) break;
    }

    const auto chosen = static_cast<float>(choice);
    for (std::size_t i = 0; i < DIFFICULTY_PRESETS.size(); ++i) {
        if (chosen == static_cast<float>(i + 1)) {
            take_board(DIFFICULTY_PRESETS[i]);
            return;
        }
    }

    state_.board_height =
        static_cast<float>(console_.console_read_number(kHeightPrompt, NumberKind::kSingle));
    state_.board_width =
        static_cast<float>(console_.console_read_number(kWidthPrompt, NumberKind::kSingle));
    state_.bomb_count = static_cast<std::int16_t>(
        console_.console_read_number(kBombsPrompt, NumberKind::kInteger16));

    // Whole cells only: a fractional size lets the cursor off the grid and admits too many mines.
    state_.board_height = round_half_even(state_.board_height);
    state_.board_width = round_half_even(state_.board_width);

    const float width = state_.board_width;
    const float height = state_.board_height;
    const bool fits = width > 1 && width < kMaxWidth && height > 1 && height < kMaxHeight &&
                      static_cast<double>(state_.bomb_count) <
                          static_cast<double>(width) * static_cast<double>(height) - 2;
    if (!fits) take_board(kFallback);
}

}  // namespace qolt

#include "ui/difficulty.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/palette.h"

namespace qolt {

namespace {

struct MenuLine {
    std::optional<int> foreground;  // none: the colours in effect are kept
    std::size_t indent;
    std::string_view text;
};

constexpr std::array<MenuLine, 5> MENU{{
    {std::nullopt, 23, "Select your difficulty level"},
    {palette::GREEN, 27, DIFFICULTY_PRESETS[0].label},
    {palette::CYAN, 26, DIFFICULTY_PRESETS[1].label},
    {palette::RED, 24, DIFFICULTY_PRESETS[2].label},
    {palette::MAGENTA, 30, "4: Custom"},
}};

constexpr std::string_view HEIGHT_PROMPT = "                              height = ";
constexpr std::string_view WIDTH_PROMPT = "                              width = ";
constexpr std::string_view BOMBS_PROMPT = "                         number of bombs = ";

constexpr float MAX_WIDTH = 70;
constexpr float MAX_HEIGHT = 24;
// A custom board outside the limits silently becomes the largest preset.
constexpr const DifficultyPreset& FALLBACK = DIFFICULTY_PRESETS[2];

// A key text read as a number: a digit is its value, anything else 0 (an
// extended key starts with character 0, which ends the number at once).
double key_number(std::string_view key) {
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return key[0] - '0';
    return 0;
}

// The key of the menu line a click landed on, on the line's text and not the blanks
// before it: the line's first character. None for the heading or anywhere else.
std::optional<std::string_view> menu_key(const Click& click) {
    for (std::size_t i = 1; i < MENU.size(); ++i) {
        const MenuLine& line = MENU[i];
        const auto first = static_cast<int>(line.indent) + 1;
        const auto last = static_cast<int>(line.indent + line.text.size());
        if (click.row == static_cast<int>(i) + 1 && click.col >= first && click.col <= last)
            return line.text.substr(0, 1);
    }
    return std::nullopt;
}

}  // namespace

MenuChoice DifficultyMenu::select_difficulty() {
    console_.status().phase = GameStatus::Phase::MENU;
    console_.clear();
    for (const MenuLine& line : MENU) {
        if (line.foreground) console_.set_color(*line.foreground);
        console_.print_line(std::string(line.indent, ' ').append(line.text));
    }

    // A press that waits was made on the title, before the menu showed.
    console_.drop_presses();
    double choice = 0;
    for (;;) {
        const Input input = console_.read_input();
        if (input.is_end()) return input.ending;
        std::string_view key = input.key;
        if (input.kind == Input::Kind::CLICK) {
            const std::optional<std::string_view> line_key = menu_key(input.click);
            if (!line_key) continue;
            // Its double click must not reach the board that takes the menu's place.
            console_.take_double_click_with(input);
            key = *line_key;
        }
        if (key.size() == 1 && key[0] == key::ESCAPE) return Ending::LEFT;
        choice = key_number(key);
        if (choice > 0 && choice < 5) break;
    }

    const auto chosen = static_cast<float>(choice);
    for (std::size_t i = 0; i < DIFFICULTY_PRESETS.size(); ++i) {
        if (chosen == static_cast<float>(i + 1)) return DIFFICULTY_PRESETS[i].board;
    }

    std::array<double, 3> numbers{};
    constexpr std::array<std::pair<std::string_view, NumberKind>, 3> QUESTIONS{{
        {HEIGHT_PROMPT, NumberKind::SINGLE},
        {WIDTH_PROMPT, NumberKind::SINGLE},
        {BOMBS_PROMPT, NumberKind::INTEGER16},
    }};
    for (std::size_t i = 0; i < QUESTIONS.size(); ++i) {
        const auto answer = console_.read_number(QUESTIONS[i].first, QUESTIONS[i].second);
        if (const Ending* end = std::get_if<Ending>(&answer)) return *end;
        numbers[i] = std::get<double>(answer);
    }
    const auto [height, width, bombs] = numbers;
    BoardSpec board{static_cast<float>(width), static_cast<float>(height),
                    static_cast<std::int16_t>(bombs)};
    // Whole cells only: a fractional size lets the cursor off the grid and admits too many mines.
    board.height = round_half_even(board.height);
    board.width = round_half_even(board.width);
    const bool fits = board.width > 1 && board.width < MAX_WIDTH && board.height > 1 &&
                      board.height < MAX_HEIGHT &&
                      static_cast<double>(board.bomb_count) <
                          static_cast<double>(board.width) * static_cast<double>(board.height) - 2;
    return fits ? board : FALLBACK.board;
}

}  // namespace qolt

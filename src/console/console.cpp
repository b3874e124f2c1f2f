#include "console/console.h"

#include <algorithm>

#include "console/line_editor.h"
#include "text/click.h"

namespace qolt {

void Console::take_keys(std::optional<Millis> deadline) {
    // Whatever the last key produced leaves in one piece, before any wait.
    backend_.present(screen_);
    const std::size_t before = keys_.size();
    backend_.read_keys(keys_, deadline);
    keys_received_ += keys_.size() - before;
}

std::string Console::console_poll_key() {
    if (keys_.empty()) take_keys(backend_.now());
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void Console::console_wait_key() {
    while (keys_.empty()) take_keys(std::nullopt);
}

std::string Console::console_read_key() {
    console_wait_key();
    return console_poll_key();
}

void Console::console_drop_clicks() {
    take_keys(backend_.now());
    std::erase_if(keys_, [](const std::string& key) { return key::is_click(key); });
}

void Console::console_pause(std::int32_t seconds) {
    // Keys typed before the pause began are not a new key press.
    take_keys(backend_.now());
    const std::uint64_t before = keys_received_;
    std::optional<Millis> deadline;
    if (seconds > 0) deadline = backend_.now() + Millis{std::int64_t{seconds} * 1000};
    while (keys_received_ == before) {
        if (deadline && backend_.now() >= *deadline) break;
        take_keys(deadline);
    }
}

std::optional<double> Console::console_read_number(std::string_view prompt, NumberKind kind) {
    for (;;) {
        screen_.write(prompt);
        LineEditor editor(screen_);
        LineEditor::Outcome outcome = LineEditor::Outcome::kEditing;
        while (outcome == LineEditor::Outcome::kEditing)
            outcome = editor.handle(console_read_key());
        screen_.line_end();
        if (outcome == LineEditor::Outcome::kBreak) {
            screen_.print_line("*Break*");
            screen_.print_line("Hit any key to return to system");
            console_pause(0);
            return std::nullopt;
        }
        const ParsedNumber number = parse_number(editor.text(), kind);
        if (number.status == ParsedNumber::Status::kOk) return number.value;
        screen_.line_end();
        if (number.status == ParsedNumber::Status::kOverflow) screen_.print_line("Overflow");
        screen_.print_line("Redo from start");
    }
}

}  // namespace qolt

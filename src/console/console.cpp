/*
 * Sits between the game and a backend: shows the screen, queues keys and reads numbers typed by
 * the player. Input is fetched through take_keys, which presents the screen first, so output is
 * visible before any wait. Once the backend reports its end, that result is kept, the queue is
 * emptied and the waiting loops stop.
 */
#include "console/console.h"

#include <algorithm>

#include "console/line_editor.h"
#include "text/click.h"

namespace qolt {

bool Console::backend_ended() {
    if (!ended_) ended_ = backend_.ended();
    if (ended_) keys_.clear();
    return ended_.has_value();
}

void Console::present() {
    if (ended_) return;
    backend_.present(screen_);
    backend_ended();
}

void Console::take_keys(std::optional<Millis> deadline) {
    // Whatever the last key produced leaves in one piece, before any wait.
    present();
    if (ended_) return;
    const std::size_t before = keys_.size();
    backend_.read_keys(keys_, deadline);
    // Counts arrivals rather than queue length, and must do so before backend_ended, which may
    // empty the queue.
    keys_received_ += keys_.size() - before;
    backend_ended();
}

std::string Console::poll_key() {
    if (keys_.empty()) take_keys(backend_.now());
    // Once the run has ended no key waits: they were dropped.
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void Console::wait_key() {
    while (keys_.empty() && !ended_) take_keys(std::nullopt);
}

// Returns an empty string when the run has ended, so callers that loop must check ended_.
std::string Console::read_key() {
    wait_key();
    return poll_key();
}

// Fetches what is waiting in the backend first, so that those clicks go too; other keys keep their
// order.
void Console::drop_clicks() {
    take_keys(backend_.now());
    std::erase_if(keys_, [](const std::string& key) { return key::is_click(key); });
}

void Console::pause(std::int32_t seconds) {
    // Keys typed before the pause began are not a new key press.
    take_keys(backend_.now());
    // The pause ends when this counter moves. The key that ended it stays in the queue for the
    // next read.
    const std::uint64_t before = keys_received_;
    std::optional<Millis> deadline;
    // Zero or less waits for a key without limit. The seconds are widened before multiplying,
    // since 2147484 seconds in milliseconds no longer fits 32 bits.
    if (seconds > 0) deadline = backend_.now() + Millis{std::int64_t{seconds} * 1000};
    while (keys_received_ == before && !ended_) {
        if (deadline && backend_.now() >= *deadline) break;
        take_keys(deadline);
    }
}

// Asks again until a number parses. Nothing is returned when the run ends or the player breaks
// off.
std::optional<double> Console::read_number(std::string_view prompt, NumberKind kind) {
    for (;;) {
        screen_.write(prompt);
        // A new editor for each attempt, so rejected text is not carried over.
        LineEditor editor(screen_);
        LineEditor::Outcome outcome = LineEditor::Outcome::EDITING;
        while (outcome == LineEditor::Outcome::EDITING) {
            const std::string key = read_key();
            if (ended_) return std::nullopt;
            outcome = editor.handle(key);
        }
        screen_.line_end();
        if (outcome == LineEditor::Outcome::BREAK) {
            screen_.print_line("*Break*");
            screen_.print_line("Hit any key to return to system");
            pause(0);
            return std::nullopt;
        }
        const ParsedNumber number = parse_number(editor.text(), kind);
        if (number.status == ParsedNumber::Status::OK) return number.value;
        screen_.line_end();
        if (number.status == ParsedNumber::Status::OVERFLOW) screen_.print_line("Overflow");
        screen_.print_line("Redo from start");
    }
}

}  // namespace qolt

/*
 * Passes input from the backend to the game and the game's screen and status back to the backend.
 * Both directions meet in take_input, which presents first, then reads, drops releases and the
 * second press of a choosing double click, and queues the rest in inputs_. The polling, waiting,
 * pausing and number entry all build on it, so the player sees the current screen before any wait.
 * Once an END arrives it is kept in ended_, the queue is emptied, and the device is neither drawn
 * to nor read again.
 */
#include "console/console.h"

#include "console/line_editor.h"

namespace qolt {

namespace {

// The prompt as a question: without the blanks that place it.
std::string_view question_of(std::string_view prompt) {
    // "  How many? " becomes "How many?"; blanks inside stay, and a prompt of nothing but blanks
    // gives an empty question.
    const auto first = prompt.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = prompt.find_last_not_of(' ');
    return prompt.substr(first, last - first + 1);
}

}  // namespace

void Console::present() {
    if (ended_) return;
    // status_shown_ is empty until the first call, which differs from any status, so the first one
    // is shown as well.
    if (status_shown_ != status_) {
        backend_.show_status(status_);
        status_shown_ = status_;
    }
    backend_.present(screen_);
}

std::optional<Ending> Console::finish() {
    // A deadline of now makes this a look without a wait; the last screen goes out on the way.
    take_input(backend_.now());
    return ended_;
}

bool Console::is_double_of_choice(const Input& input) const {
    if (!choice_ || !input.is_press()) return false;
    const Click& first = choice_->click;
    if (input.click.row != first.row || input.click.col != first.col ||
        input.click.button != first.button)
        return false;
    // A platform that counts presses settles it by the count, otherwise the time does. With the
    // default of 500 ms and a choice at 1000, a press at 1400 is dropped and one at 1500 is kept.
    return input.click.count > 1 || input.at - choice_->at < backend_.double_click_time();
}

void Console::take_input(std::optional<Millis> deadline) {
    // Whatever the last input produced leaves in one piece, before any wait.
    present();
    if (ended_) return;
    backend_.read_input(arrived_, deadline);
    // Taken over one by one: erasing inside a deque costs more code than the game's own.
    for (Input& input : arrived_) {
        // Input queued earlier and whatever follows the END in this batch are both discarded.
        if (input.is_end()) {
            // Nothing that waits is acted on once the platform has ended the run.
            ended_ = input.ending;
            inputs_.clear();
            break;
        }
        const bool release = input.kind == Input::Kind::CLICK && !input.click.pressed;
        if (!release && !is_double_of_choice(input)) inputs_.push_back(std::move(input));
    }
    arrived_.clear();
}

Input Console::next_waiting() {
    // Tested before the queue, so that callers get the END again however often they ask.
    if (ended_) return Input::of_end(*ended_);
    if (inputs_.empty()) return {};
    Input input = std::move(inputs_.front());
    inputs_.pop_front();
    return input;
}

Input Console::poll_input() {
    if (inputs_.empty()) take_input(backend_.now());
    return next_waiting();
}

Input Console::read_input() {
    while (inputs_.empty() && !ended_) take_input(std::nullopt);
    return next_waiting();
}

// Looks at the device first, so that presses it still holds are dropped too. arrived_ is empty
// after take_input and serves as the second queue; keys keep their order.
void Console::drop_presses() {
    take_input(backend_.now());
    for (Input& input : inputs_) {
        if (!input.is_press()) arrived_.push_back(std::move(input));
    }
    inputs_.swap(arrived_);
    arrived_.clear();
}

// Has to come before the next input is taken, since the comparison is made as input enters the
// queue.
void Console::take_double_click_with(const Input& press) {
    if (press.is_press()) choice_ = press;
}

std::optional<Input> Console::pause(std::int32_t seconds) {
    // Input that came before the pause began is not a new key press.
    take_input(backend_.now());
    // take_input adds at the back, so with 2 inputs waiting the first new one is at index 2.
    // Releases and dropped double clicks leave the size alone and do not cut the pause short.
    const std::size_t waiting = inputs_.size();
    std::optional<Millis> deadline;
    // Widened to 64 bits before the multiplication, which would overflow 32 bits above 2147483
    // seconds.
    if (seconds > 0) deadline = backend_.now() + Millis{std::int64_t{seconds} * 1000};
    while (!ended_ && inputs_.size() == waiting) {
        if (deadline && backend_.now() >= *deadline) return std::nullopt;
        take_input(deadline);
    }
    if (ended_) return Input::of_end(*ended_);
    return inputs_[waiting];
}

std::variant<double, Ending> Console::read_number(std::string_view prompt, NumberKind kind) {
    status_.phase = GameStatus::Phase::NUMBER_ENTRY;
    status_.question = question_of(prompt);
    status_.refusal = GameStatus::Refusal::NONE;
    for (;;) {
        screen_.write(prompt);
        // Counts the repeats too, so a second identical refusal still changes the status and is
        // shown.
        ++status_.asked;
        LineEditor editor(screen_);
        LineEditor::Outcome outcome = LineEditor::Outcome::EDITING;
        while (outcome == LineEditor::Outcome::EDITING) {
            const Input input = read_input();
            if (input.is_end()) return input.ending;
            if (input.is_key()) outcome = editor.handle(input.key);
        }
        screen_.line_end();
        if (outcome == LineEditor::Outcome::BREAK) {
            screen_.print_line("*Break*");
            screen_.print_line("Hit any key to return to system");
            // Keys typed before the break do not count, because pause takes them in first. With 0
            // there is no deadline, so it ends with a key, a press or an END.
            const std::optional<Input> key = pause(0);
            if (key && key->is_end()) return key->ending;
            return Ending::BROKEN;
        }
        const ParsedNumber number = parse_number(editor.text(), kind);
        if (number.status == ParsedNumber::Status::OK) {
            status_.refusal = GameStatus::Refusal::NONE;
            return number.value;
        }
        screen_.line_end();
        if (number.status == ParsedNumber::Status::OVERFLOW) screen_.print_line("Overflow");
        screen_.print_line("Redo from start");
        // Stays set through the next round, so that the repeated question is shown together with
        // the reason for it.
        status_.refusal = number.status == ParsedNumber::Status::OVERFLOW
                              ? GameStatus::Refusal::OVERFLOW
                              : GameStatus::Refusal::REDO;
    }
}

}  // namespace qolt

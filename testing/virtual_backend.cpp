/*
 * Plays scripted input on a clock that moves only inside read_input, so no wait takes real time.
 * Input queues with due times; a read hands over what is due, or else jumps the clock to the next
 * input or the deadline, whichever comes first. Once an end is delivered, each later read repeats
 * it.
 */
#include "testing/virtual_backend.h"

#include <algorithm>

namespace qolt {

void VirtualBackend::type(Input input, Millis delay) {
    // Delays add up: from 0, delays of 100 and 50 fall due at 100 and 150.
    const Millis base = script_.empty() ? now_ : std::max(now_, script_.back().at);
    script_.push_back({base + delay, std::move(input)});
}

void VirtualBackend::type_text(std::string_view text) {
    for (char c : text) type(std::string(1, c));
}

void VirtualBackend::click(Click at, Millis delay) {
    at.pressed = true;
    type(Input::of_click(at), delay);
    at.pressed = false;
    // Due at the same time as the press, so one read can deliver both.
    type(Input::of_click(at));
}

void VirtualBackend::present(const Screen& screen) { shown_ = screen; }

void VirtualBackend::read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) {
    if (ended_) {
        inputs.push_back(Input::of_end(*ended_));
        return;
    }
    auto deliver_due = [&] {
        bool any = false;
        while (!script_.empty() && script_.front().at <= now_) {
            Input input = std::move(script_.front().input);
            script_.pop_front();
            input.at = now_;
            if (input.is_end()) ended_ = input.ending;
            inputs.push_back(std::move(input));
            any = true;
            // Input scripted after the end stays queued, and keys_left() still counts it.
            if (ended_) break;
        }
        return any;
    };
    if (deliver_due()) return;
    // A deadline already past must not set the clock back.
    if (deadline && *deadline <= now_) return;
    if (script_.empty()) {
        if (!deadline) {
            ran_out_ = true;
            ended_ = Ending::INTERRUPTED;
            inputs.push_back(Input::of_end(*ended_));
            return;
        }
        now_ = *deadline;
        return;
    }
    const Millis next = script_.front().at;
    // On a tie the input wins: with input due at 100, a deadline of 100 delivers it, one of 40
    // stops the clock at 40 with nothing.
    if (deadline && *deadline < next) {
        now_ = *deadline;
        return;
    }
    now_ = next;
    deliver_due();
}

}  // namespace qolt

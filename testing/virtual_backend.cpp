/*
 * Plays scripted keys on a clock that moves only when read_keys() has to wait, so runs take no
 * real time. With delays of zero or more the script stays in time order, and delivery need only
 * look at its front.
 */
#include "testing/virtual_backend.h"

#include <algorithm>

namespace qolt {

void VirtualBackend::type(std::string key, Millis delay) {
    // With the clock at 100 and the last key due at 250, a delay of 50 gives 300.
    const Millis base = script_.empty() ? now_ : std::max(now_, script_.back().at);
    script_.push_back({base + delay, std::move(key)});
}

void VirtualBackend::type_text(std::string_view text) {
    for (char c : text) type(std::string(1, c));
}

void VirtualBackend::present(const Screen& screen) { shown_ = screen; }

void VirtualBackend::read_keys(std::deque<std::string>& keys, std::optional<Millis> deadline) {
    auto deliver_due = [&] {
        bool any = false;
        while (!script_.empty() && script_.front().at <= now_) {
            keys.push_back(std::move(script_.front().key));
            script_.pop_front();
            any = true;
        }
        return any;
    };
    if (deliver_due()) return;
    if (deadline && *deadline <= now_) return;
    if (script_.empty()) {
        if (!deadline) {
            ran_out_ = true;
            return;
        }
        now_ = *deadline;
        return;
    }
    const Millis next = script_.front().at;
    // Strictly less, so a key due exactly at the deadline is still delivered.
    if (deadline && *deadline < next) {
        now_ = *deadline;
        return;
    }
    now_ = next;
    deliver_due();
}

}  // namespace qolt

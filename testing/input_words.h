// For tests: what a backend or the key decoder hands over, as words to compare: a key as
// its text, a click as "press L 5,12" or "release R 1,3".
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "text/input.h"

namespace qolt::testing {

inline std::string click_word(const Click& click) {
    const char* buttons = "?LMR";
    return std::string(click.pressed ? "press " : "release ") +
           buttons[static_cast<int>(click.button)] + " " + std::to_string(click.row) + "," +
           std::to_string(click.col);
}

// The keys' texts and the clicks' words, in order; the end of a run adds none.
inline std::vector<std::string> input_words(const std::deque<Input>& inputs) {
    std::vector<std::string> words;
    for (const Input& input : inputs) {
        if (input.is_key()) words.push_back(input.key);
        if (input.kind == Input::Kind::CLICK) words.push_back(click_word(input.click));
    }
    return words;
}

}  // namespace qolt::testing

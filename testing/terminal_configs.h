// The terminals the encoder is checked against: capability sets and geometries.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ansi/encoder.h"

namespace qolt::testing {

// Terminals to check against: none of the repertoire, all of it, all but one piece and
// one piece alone, then the geometries with all and none.
struct TerminalConfig {
    // Only a label that tells one configuration from another in the list; encoder_for does not
    // read it.
    std::string name;
    TerminalCaps caps;
    bool utf8 = true;
    int rows = 25;
    int cols = 80;
};

inline std::vector<TerminalConfig> terminal_configs() {
    using Flag = bool TerminalCaps::*;
    const std::vector<std::pair<const char*, Flag>> flags{
        {"back-colour erase", &TerminalCaps::back_colour_erase},
        {"ECH", &TerminalCaps::erase_chars},
        {"EL", &TerminalCaps::erase_line},
        {"ED", &TerminalCaps::erase_display},
        {"REP", &TerminalCaps::repeat},
        {"REP beyond ASCII", &TerminalCaps::repeat_beyond_ascii},
        {"RI", &TerminalCaps::reverse_index},
        {"CHA", &TerminalCaps::column_absolute},
        {"VPA", &TerminalCaps::row_absolute},
    };
    std::vector<TerminalConfig> configs{{"none", {}}, {"all", all_capabilities()}};
    for (const auto& [name, flag] : flags) {
        TerminalConfig without{std::string("all but ") + name, all_capabilities()};
        without.caps.*flag = false;
        configs.push_back(without);
        TerminalConfig alone{std::string(name) + " alone", {}};
        alone.caps.*flag = true;
        // Erasing needs back-colour erase to be of use.
        if (flag != &TerminalCaps::back_colour_erase && name[0] == 'E')
            alone.caps.back_colour_erase = true;
        configs.push_back(alone);
    }
    // Without colours: with blink, bold and reverse video; without blink (xterm-mono); with
    // reverse video alone; and none of the repertoire.
    TerminalCaps mono = all_capabilities();
    mono.no_colour = true;
    configs.push_back({"no colours", mono});
    TerminalCaps mono_no_blink = mono;
    mono_no_blink.blink = false;
    configs.push_back({"no colours, no blink", mono_no_blink});
    configs.push_back({"no colours, no blink, no UTF-8", mono_no_blink, false});
    TerminalCaps mono_reverse_only;
    mono_reverse_only.no_colour = true;
    mono_reverse_only.reverse_video = true;
    configs.push_back({"no colours, reverse video alone", mono_reverse_only});
    TerminalCaps mono_bold_only;
    mono_bold_only.no_colour = true;
    mono_bold_only.bold = true;
    configs.push_back({"no colours, bold alone", mono_bold_only});
    for (const TerminalCaps& caps : {TerminalCaps{}, all_capabilities()}) {
        const char* which = caps.repeat ? "all" : "none";
        configs.push_back({std::string(which) + ", 24 rows", caps, true, 24, 80});
        configs.push_back({std::string(which) + ", 23 rows", caps, true, 23, 80});
        configs.push_back({std::string(which) + ", 30 x 100", caps, true, 30, 100});
        configs.push_back({std::string(which) + ", 26 rows", caps, true, 26, 80});
        configs.push_back({std::string(which) + ", no UTF-8", caps, false, 25, 80});
        configs.push_back({std::string(which) + ", no UTF-8, 24 x 120", caps, false, 24, 120});
    }
    return configs;
}

inline ScreenEncoder encoder_for(const TerminalConfig& config) {
    ScreenEncoder encoder(config.utf8, config.caps);
    // A terminal taller than the screen shows only the screen's rows, and the last argument below
    // then reports the spare ones. A shorter terminal keeps its own count and has none to spare:
    // 24 x 120 gives 24, true, false.
    const int rows_shown = std::min(config.rows, Screen::ROWS);
    encoder.set_geometry(rows_shown, config.cols > 80, config.rows > rows_shown);
    return encoder;
}

}  // namespace qolt::testing

// Where the terminal's compiled terminfo entry is found, as the C library's terminal
// code looks for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ansi/terminfo.h"

namespace qolt {

// What picks the entry: the variables the C library's terminal code reads, and the
// ones that tell tmux from GNU screen, which share the "screen" entries.
struct TerminalEnvironment {
    std::string term;
    std::optional<std::string> terminfo;       // TERMINFO
    std::optional<std::string> home;           // HOME
    std::optional<std::string> terminfo_dirs;  // TERMINFO_DIRS
    bool in_tmux = false;                      // TMUX set
    bool in_screen = false;                    // STY set
    bool no_colour = false;                    // NO_COLOR set and not empty
};

TerminalEnvironment environment_from_process();

// The directories searched for an entry, in order: $TERMINFO, ~/.terminfo, each of
// $TERMINFO_DIRS (an empty element standing for the system directories), then
// /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
std::vector<std::string> terminfo_directories(const TerminalEnvironment& env);

// False when the terminal the environment names cannot move its cursor to a row and
// column: TERM=dumb, or an entry without cup. A terminal with no entry is taken to.
bool terminal_places_cursor(const TerminalEnvironment& env);

// The capabilities of the terminal the environment names; all off (the encoding every
// terminal takes) when there is no readable entry for it.
TerminalCaps terminal_capabilities(const TerminalEnvironment& env);

// Both, from one search for the entry.
struct TerminalProfile {
    bool places_cursor = true;
    TerminalCaps caps;
};
TerminalProfile terminal_profile(const TerminalEnvironment& env);

}  // namespace qolt

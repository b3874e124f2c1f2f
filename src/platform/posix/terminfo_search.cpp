#include "platform/posix/terminfo_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qolt {
namespace {

// Larger than any entry the terminfo compiler writes.
constexpr std::size_t MAX_ENTRY_SIZE = 32768;

// Only a regular file of an entry's size is read, in one read into a string of its size: a
// regular file gives all it holds at once, and a read that comes back short has found its end.
// One byte more is asked for, so that a file grown since it was measured is read on.
std::optional<std::string> read_entry(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > MAX_ENTRY_SIZE)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
        if (got < bytes.size() || bytes.size() >= MAX_ENTRY_SIZE) break;
        bytes.resize(std::min(bytes.size() * 2, MAX_ENTRY_SIZE));
    }
    bytes.resize(got);
    return bytes;
}

// Opened without blocking, so that a FIFO or a terminal named like an entry cannot stop
// the start, nor become the controlling terminal.
std::optional<std::string> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes = read_entry(fd);
    ::close(fd);
    return bytes;
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Calls `each` with the directories searched, in order, each as two pieces to join, until
// it returns true; whether one did.
template <typename Each>
bool each_directory(const TerminalEnvironment& env, Each each) {
    static constexpr std::array<std::string_view, 3> SYSTEM{"/etc/terminfo", "/lib/terminfo",
                                                            "/usr/share/terminfo"};
    const auto system = [&each] {
        return std::any_of(SYSTEM.begin(), SYSTEM.end(),
                           [&each](std::string_view dir) { return each(dir, std::string_view()); });
    };
    if (env.terminfo && !env.terminfo->empty() && each(*env.terminfo, std::string_view()))
        return true;
    if (env.home && !env.home->empty() && each(*env.home, std::string_view("/.terminfo")))
        return true;
    if (env.terminfo_dirs) {
        std::string_view list = *env.terminfo_dirs;
        for (;;) {
            const std::size_t colon = list.find(':');
            const std::string_view dir = list.substr(0, colon);
            if (dir.empty() ? system() : each(dir, std::string_view())) return true;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    return system();
}

}  // namespace

TerminalEnvironment environment_from_process() {
    TerminalEnvironment env;
    env.term = variable("TERM").value_or("");
    env.terminfo = variable("TERMINFO");
    env.home = variable("HOME");
    env.terminfo_dirs = variable("TERMINFO_DIRS");
    env.in_tmux = variable("TMUX").has_value();
    env.in_screen = variable("STY").has_value();
    // As the convention has it: set to anything but the empty text.
    env.no_colour = !variable("NO_COLOR").value_or("").empty();
    return env;
}

std::vector<std::string> terminfo_directories(const TerminalEnvironment& env) {
    std::vector<std::string> dirs;
    each_directory(env, [&dirs](std::string_view dir, std::string_view more) {
        dirs.emplace_back(dir).append(more);
        return false;
    });
    return dirs;
}

namespace {

// The bytes of the first readable entry for the terminal the environment names.
std::optional<std::string> find_entry(const TerminalEnvironment& env) {
    const std::string& term = env.term;
    // A name that could climb out of the directories is no terminal's.
    if (term.empty() || term.find('/') != std::string::npos || term == "." || term == "..")
        return std::nullopt;
    // Entries sit under their first letter, or its code in hexadecimal on some systems.
    static constexpr std::string_view HEX = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    const std::array<char, 2> hex{HEX[first >> 4U], HEX[first & 15U]};
    const std::array<std::string_view, 2> subs{std::string_view(term.data(), 1),
                                               std::string_view(hex.data(), hex.size())};
    // One path, rewritten for each place looked in.
    std::string path;
    std::optional<std::string> found;
    each_directory(env, [&](std::string_view dir, std::string_view more) {
        for (const std::string_view sub : subs) {
            path.assign(dir).append(more).append("/").append(sub).append("/").append(term);
            found = read_file(path);
            if (found && capabilities_from_entry(*found)) return true;
        }
        found.reset();
        return false;
    });
    return found;
}

TerminalCaps caps_of(const TerminalEnvironment& env, const std::optional<std::string>& entry) {
    std::optional<TerminalCaps> caps;
    if (entry) caps = capabilities_from_entry(*entry);
    if (!caps && env.no_colour) {
        // No entry to say which attributes there are: reverse video and bold, which every
        // terminal that places its cursor has.
        TerminalCaps plain;
        plain.no_colour = true;
        plain.reverse_video = true;
        plain.bold = true;
        return plain;
    }
    if (!caps)
        return {};  // tmux answers to the "screen" and "tmux" entries, which leave out what it does
    // beyond GNU screen: erasing in the colours in effect, erasing characters, and
    // repeating, though only a character of ASCII.
    const std::string& term = env.term;
    const bool screen_entry = term.rfind("screen", 0) == 0 || term.rfind("tmux", 0) == 0;
    if (screen_entry && env.in_tmux && !env.in_screen) {
        caps->back_colour_erase = true;
        caps->erase_chars = true;
        caps->repeat = true;
        caps->repeat_beyond_ascii = false;
    }
    // Under GNU screen 4.9 in xterm, the game's rows came out a column off once mouse
    // reports had been asked for, and a lone Escape was held back until the next byte: no
    // mouse there. sudo, su -, env -i and ssh keep TERM but drop STY: a screen entry
    // without tmux's TMUX is taken for screen too.
    const bool screen_term =
        term == "screen" || term.rfind("screen.", 0) == 0 || term.rfind("screen-", 0) == 0;
    if (env.in_screen || (screen_term && !env.in_tmux)) caps->mouse_reports = false;
    if (env.no_colour) caps->no_colour = true;
    return *caps;
}

bool places_cursor(const TerminalEnvironment& env, const std::optional<std::string>& entry) {
    if (env.term == "dumb") return false;
    return !entry || entry_places_cursor(*entry).value_or(true);
}

}  // namespace

bool terminal_places_cursor(const TerminalEnvironment& env) {
    if (env.term == "dumb") return false;
    return places_cursor(env, find_entry(env));
}

TerminalCaps terminal_capabilities(const TerminalEnvironment& env) {
    return caps_of(env, find_entry(env));
}

TerminalProfile terminal_profile(const TerminalEnvironment& env) {
    const std::optional<std::string> entry = find_entry(env);
    return {places_cursor(env, entry), caps_of(env, entry)};
}

}  // namespace qolt

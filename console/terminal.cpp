// STUB: replaced by the terminal work.
#include "console/terminal.h"

#include <csignal>
#include <cstdlib>

namespace qolt {
std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& error) {
    error = "the terminal backend is not built yet";
    return nullptr;
}
TerminalBackend::~TerminalBackend() = default;
void TerminalBackend::present(const Screen&) {}
void TerminalBackend::read_keys(std::deque<std::string>&, std::optional<Millis>) {}
Millis TerminalBackend::now() { return Millis{0}; }
std::int32_t TerminalBackend::seconds_since_midnight() { return 0; }
void die_of_signal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::abort();
}
}  // namespace qolt

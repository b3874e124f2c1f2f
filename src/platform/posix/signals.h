// Signals while the game holds the terminal. The handlers only note what came
// and wake the wait through a self-pipe; a crash, or any other signal that would
// end the process, gives the terminal back from its handler with bytes prepared in
// advance, then dies of its signal.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace qolt::signals {

// The handlers go in in two steps: prepare() holds back every signal they are for, and
// install_handlers() puts them in and lets the signals through. What happens between (the
// terminal taken, the first screen sent) is never cut short by a signal with no handler;
// a signal that comes meanwhile is handled once they are in. A signal ignored by whoever
// started us stays ignored, and a crash's handler runs on a stack of its own.
// `termios_fd` and `saved` are what a crash restores. False with `error` set when the
// self-pipe cannot be made.
bool prepare(int termios_fd, int output_fd, const struct termios& saved, std::string& error);
void install_handlers();
void uninstall();

// Readable when a signal has arrived since the last drain().
int wake_fd();
void drain();

// What arrived since the last look; each take_ clears its own.
int exit_signal();      // the first of SIGTERM, SIGHUP, SIGINT, SIGQUIT, or 0
bool stop_requested();  // until stop_now() or a continue
// Asks for a stop as SIGTSTP does: the terminal's suspend character, which raw mode
// hands over as a key.
void request_stop();
bool take_continue();
bool take_resize();

// Whether a crash must give the terminal back; a crash's handler clears it, so that it
// happens once.
void set_terminal_taken(bool taken);
// What a crash writes before it restores the terminal's settings (at most 64 bytes are kept).
void set_crash_bytes(std::string_view bytes);

// Stops the process as SIGTSTP's default would, unless a continue has overtaken the stop
// asked for; returns once continued.
void stop_now();

}  // namespace qolt::signals

namespace qolt {
// Ends the process by `signal`'s default action (the terminal already restored).
[[noreturn]] void die_of_signal(int signal);
}  // namespace qolt

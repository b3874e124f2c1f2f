// Key texts: all that the key decoder and the line editor need of the console.
#pragma once

#include <string>

namespace qolt {

// Key texts: empty when no key waits, one character for an ordinary key, or
// character 0 followed by the PC scan code for a key without a character.
namespace key {
inline constexpr char kCtrlC = 3;
inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kCtrlZ = 26;
inline constexpr char kEscape = 27;
inline constexpr char kSpace = 32;

inline constexpr unsigned char kF1 = 59;  // F1-F10 are 59-68
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kPageUp = 73;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kPageDown = 81;
inline constexpr unsigned char kInsert = 82;
inline constexpr unsigned char kDelete = 83;
inline constexpr unsigned char kF11 = 133;
inline constexpr unsigned char kF12 = 134;

inline std::string extended(unsigned char scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}
inline std::string plain(char c) { return std::string(1, c); }
}  // namespace key

}  // namespace qolt

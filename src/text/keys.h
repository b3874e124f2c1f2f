// Key texts: all that the key decoder and the line editor need of the console.
#pragma once

#include <string>

namespace qolt {

// Key texts: empty when no key waits, one character for an ordinary key, or
// character 0 followed by the PC scan code for a key without a character.
namespace key {
inline constexpr char CTRL_C = 3;
inline constexpr char BACKSPACE = 8;
inline constexpr char ENTER = 13;
inline constexpr char CTRL_Z = 26;
inline constexpr char ESCAPE = 27;
inline constexpr char SPACE = 32;

inline constexpr unsigned char F1 = 59;  // F1-F10 are 59-68
inline constexpr unsigned char HOME = 71;
inline constexpr unsigned char UP = 72;
inline constexpr unsigned char PAGE_UP = 73;
inline constexpr unsigned char LEFT = 75;
inline constexpr unsigned char RIGHT = 77;
inline constexpr unsigned char END = 79;
inline constexpr unsigned char DOWN = 80;
inline constexpr unsigned char PAGE_DOWN = 81;
inline constexpr unsigned char INSERT = 82;
inline constexpr unsigned char DELETE_KEY = 83;
inline constexpr unsigned char F11 = 133;
inline constexpr unsigned char F12 = 134;

inline std::string extended(unsigned char scan_code) {
    return std::string{'\0', static_cast<char>(scan_code)};
}
inline std::string plain(char c) { return std::string(1, c); }
}  // namespace key

}  // namespace qolt

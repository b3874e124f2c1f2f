#include "console/number_syntax.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace qolt {

namespace {

using Status = ParsedNumber::Status;

// Exponents are only ever compared with small bounds, so a typed one is held
// at this size instead of overflowing.
constexpr std::int64_t EXPONENT_CAP = 1'000'000'000'000;

// Enough digits to round any typed number to the nearest float.
constexpr std::size_t SIGNIFICANT_DIGITS = 120;

// A typed number as exact decimal: 0.digits times ten to the exponent.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    std::int64_t exponent = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_mark(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// An exponent mark with its optional sign and digits at s[i], if there is one;
// leaves i after what it read. No digits count as 0.
std::int64_t read_exponent(std::string_view s, std::size_t& i) {
    std::int64_t exponent = 0;
    if (i >= s.size() || !is_exponent_mark(s[i])) return exponent;
    ++i;
    bool negative = false;
    if (i < s.size() && is_sign(s[i])) negative = s[i++] == '-';
    for (; i < s.size() && is_digit(s[i]); ++i) {
        exponent = std::min(EXPONENT_CAP, exponent * 10 + (s[i] - '0'));
    }
    return negative ? -exponent : exponent;
}

std::optional<Decimal> read_decimal(std::string_view line) {
    std::string s;
    for (char c : line) {
        if (c != ' ') s.push_back(c);
    }
    Decimal number;
    if (s.empty()) return number;
    std::size_t i = 0;
    if (i < s.size() && is_sign(s[i])) number.negative = s[i++] == '-';

    std::string mantissa;
    std::size_t whole_digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            mantissa.push_back(s[i]);
            if (!point) ++whole_digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissa.empty()) return std::nullopt;

    const std::int64_t exponent = read_exponent(s, i);
    if (i != s.size()) return std::nullopt;

    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return number;
    const std::size_t last = mantissa.find_last_not_of('0');
    number.digits = mantissa.substr(first, last - first + 1);
    number.exponent =
        exponent + static_cast<std::int64_t>(whole_digits) - static_cast<std::int64_t>(first);
    return number;
}

ParsedNumber to_single(const Decimal& number) {
    if (number.digits.empty()) return {Status::OK, 0};
    // At least 10^39: beyond the largest float. Below 10^-50: far under half
    // the smallest one, so it rounds to 0.
    if (number.exponent > 39) return {Status::OVERFLOW, 0};
    if (number.exponent < -50) return {Status::OK, 0};
    // A float's halfway points between neighbours have at most 113 significant digits, so
    // digits past 120 only tell that the value lies above the shorter one: a sticky 1 keeps
    // that, and no C library is handed a line-long number (mingw's gives infinity for one).
    std::string text = number.digits;
    if (text.size() > SIGNIFICANT_DIGITS) {
        text.resize(SIGNIFICANT_DIGITS);
        text.push_back('1');
    }
    // An integer mantissa keeps the locale's decimal point out of it.
    const std::int64_t scale = number.exponent - static_cast<std::int64_t>(text.size());
    text += "e" + std::to_string(scale);
    // No from_chars for floats: libstdc++'s drags in its long double fallback and a locale,
    // more than the rest of the game, and libc++ up to 19 has none. With the digits bounded,
    // glibc's, musl's and mingw's strtof all round correctly.
    const float magnitude = std::strtof(text.c_str(), nullptr);
    if (std::isinf(magnitude)) return {Status::OVERFLOW, 0};
    if (magnitude == 0.0F) return {Status::OK, 0};
    return {Status::OK, static_cast<double>(number.negative ? -magnitude : magnitude)};
}

ParsedNumber to_integer16(const Decimal& number) {
    if (number.digits.empty()) return {Status::OK, 0};
    // At least 10^5 cannot round into range; below 0.1 rounds to 0.
    if (number.exponent > 5) return {Status::OVERFLOW, 0};
    std::int64_t magnitude = 0;
    if (number.exponent >= 0) {
        const auto whole = static_cast<std::size_t>(number.exponent);
        for (std::size_t k = 0; k < whole; ++k) {
            const int digit = k < number.digits.size() ? number.digits[k] - '0' : 0;
            magnitude = magnitude * 10 + digit;
        }
        if (whole < number.digits.size()) {
            const char first_fraction = number.digits[whole];
            // Trailing zeros are gone, so any digit after it makes the rest non-zero.
            const bool above_half = whole + 1 < number.digits.size();
            if (first_fraction > '5' ||
                (first_fraction == '5' && (above_half || magnitude % 2 == 1))) {
                ++magnitude;
            }
        }
    }
    const std::int64_t value = number.negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) return {Status::OVERFLOW, 0};
    return {Status::OK, static_cast<double>(value)};
}

}  // namespace

ParsedNumber parse_number(std::string_view line, NumberKind kind) {
    const std::optional<Decimal> number = read_decimal(line);
    if (!number) return {Status::REDO, 0};
    return kind == NumberKind::SINGLE ? to_single(*number) : to_integer16(*number);
}

}  // namespace qolt

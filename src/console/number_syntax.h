// What a typed line means as a number: a sign, digits, a decimal point and an
// exponent with E or D, blanks anywhere; an empty line is 0.
#pragma once

#include <string_view>

namespace qolt {

enum class NumberKind { kSingle, kInteger16 };

struct ParsedNumber {
    enum class Status { kOk, kRedo, kOverflow };
    Status status = Status::kRedo;
    double value = 0;  // a float's or a 16-bit integer's value when kOk
};

// Reads a typed line as one number of the given kind.
ParsedNumber parse_number(std::string_view line, NumberKind kind);

}  // namespace qolt

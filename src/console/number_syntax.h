// What a typed line means as a number: a sign, digits, a decimal point and an
// exponent with E or D, blanks anywhere; an empty line is 0.
#pragma once

#include <string_view>

namespace qolt {

enum class NumberKind { SINGLE, INTEGER16 };

struct ParsedNumber {
    enum class Status { OK, REDO, OVERFLOW };
    Status status = Status::REDO;
    double value = 0;  // a float's or a 16-bit integer's value when OK
};

// Reads a typed line as one number of the given kind.
ParsedNumber parse_number(std::string_view line, NumberKind kind);

}  // namespace qolt

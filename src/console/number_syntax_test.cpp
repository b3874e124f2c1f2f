/*
 * Pins down how parse_number turns a typed line into a float or a 16-bit integer, and which lines
 * it refuses. Two tables, one for each NumberKind, go through check_parse, which compares the
 * status and then, where OK is expected, the value. A separate list holds lines that must give
 * REDO under both kinds. The tests share no state, so a new rule of the syntax needs just a new
 * row in the right place.
 */
#include "console/number_syntax.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>
#include <vector>

namespace qolt {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ParsedNumber and outside the unnamed one below. Without it a failed comparison would not show
// the status by name.
inline void PrintTo(ParsedNumber::Status status, std::ostream* out) {
    switch (status) {
    case ParsedNumber::Status::OK: *out << "OK"; break;
    case ParsedNumber::Status::REDO: *out << "REDO"; break;
    case ParsedNumber::Status::OVERFLOW: *out << "OVERFLOW"; break;
    }
}

namespace {

using Status = ParsedNumber::Status;

// The value matters only beside OK; the 0 in the OVERFLOW rows is a filler that check_parse does
// not compare.
struct ParseCase {
    std::string line;
    Status status;
    double value;
};

void check_parse(NumberKind kind, const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        // A failed EXPECT does not leave the loop, so one run reports each bad row, and the trace
        // tells which line it came from.
        SCOPED_TRACE("line \"" + c.line + "\"");
        const ParsedNumber got = parse_number(c.line, kind);
        EXPECT_EQ(got.status, c.status);
        if (c.status == Status::OK) {
            // The comparison is exact. A SINGLE result must already be rounded to float precision:
            // 0.1 has to come back as the widened 0.1F, not as the double 0.1. As -0.0 equals 0,
            // the sign of a zero result goes unchecked.
            EXPECT_EQ(got.value, c.value);
        }
    }
}

TEST(ParseNumber, SingleTable) {
    const std::string hundred_zeros(100, '0');
    // Neither the number of digits nor the size of the exponent decides alone. A 1 with a hundred
    // zeros overflows, but with E-100 behind it is 1; a 1 after a hundred zeros past the point is
    // 1E-101, which E101 lifts back to 1. A zero stays 0 under a huge exponent, and an exponent
    // without digits, as in 1E, counts as 0.
    const std::vector<ParseCase> cases = {
        {"", Status::OK, 0},
        {"    ", Status::OK, 0},
        {"5", Status::OK, 5},
        {"+5", Status::OK, 5},
        {"-5", Status::OK, -5},
        {"1 2", Status::OK, 12},
        {" - 5 ", Status::OK, -5},
        {"5.", Status::OK, 5},
        {".5", Status::OK, 0.5},
        {"-.25", Status::OK, -0.25},
        {"0.1", Status::OK, static_cast<double>(0.1F)},
        {"2.5", Status::OK, 2.5},
        {"1E3", Status::OK, 1000},
        {"1e3", Status::OK, 1000},
        {"1D3", Status::OK, 1000},
        {"1d3", Status::OK, 1000},
        {"2.5d-1", Status::OK, 0.25},
        {"1.5E 2", Status::OK, 150},
        {"1E+2", Status::OK, 100},
        {"1E", Status::OK, 1},
        {"1E+", Status::OK, 1},
        {"0E99999", Status::OK, 0},
        {"1E-99999", Status::OK, 0},
        {"-1E-99999", Status::OK, 0},
        {"1E99999", Status::OVERFLOW, 0},
        {"-1E99999", Status::OVERFLOW, 0},
        {"1E99999999999999999999999999999", Status::OVERFLOW, 0},
        {"1E-99999999999999999999999999999", Status::OK, 0},
        // The largest float, and the first value that rounds past it.
        {"3.4028235E38", Status::OK, static_cast<double>(FLT_MAX)},
        {"3.40282356E38", Status::OK, static_cast<double>(FLT_MAX)},
        {"3.4028236E38", Status::OVERFLOW, 0},
        {"1" + hundred_zeros, Status::OVERFLOW, 0},
        {"1" + hundred_zeros + "E-100", Status::OK, 1},
        {"0." + hundred_zeros + "1E101", Status::OK, 1},
        {"0." + std::string(100000, '0') + "1E100001", Status::OK, 1},
        {std::string(100000, '1') + "E-99999", Status::OK, static_cast<double>(1.111111111F)},
        // Halfway between two floats goes to the even one; a digit far beyond tips it up.
        {"16777217", Status::OK, 16777216},
        {"16777217." + std::string(200, '0') + "1", Status::OK, 16777218},
        {"16777217.000000000000000000000000000001", Status::OK, 16777218},
        {"-16777217.000000000000000000000000000001", Status::OK, -16777218},
        {"1.4E-45", Status::OK, static_cast<double>(FLT_TRUE_MIN)},
        {"1E-46", Status::OK, 0},
    };
    check_parse(NumberKind::SINGLE, cases);
}

TEST(ParseNumber, Integer16Table) {
    const std::string zeros(254, '0');
    // The exponent applies first, then one rounding with halves to even, then the range check. So
    // 99999.9E-1 is 9999.99 and gives 10000; 32767.5 becomes 32768 and overflows, while -32768.5
    // becomes -32768 and fits. The digits must count exactly: 2.50000000000000000001 held in a
    // double would be 2.5 and give 2, not 3.
    const std::vector<ParseCase> cases = {
        {"", Status::OK, 0},
        {"7", Status::OK, 7},
        {"-7", Status::OK, -7},
        {"12 345", Status::OK, 12345},
        {"1D2", Status::OK, 100},
        {"3.2767E4", Status::OK, 32767},
        {"1000000E-2", Status::OK, 10000},
        {"99999.9E-1", Status::OK, 10000},
        {"2.5", Status::OK, 2},
        {"3.5", Status::OK, 4},
        {"-2.5", Status::OK, -2},
        {"-3.5", Status::OK, -4},
        {"0.5", Status::OK, 0},
        {"-0.5", Status::OK, 0},
        {"1.5", Status::OK, 2},
        {"5E-1", Status::OK, 0},
        {"15E-1", Status::OK, 2},
        {"0.49", Status::OK, 0},
        {"0.51", Status::OK, 1},
        {"2.50000000000000000001", Status::OK, 3},
        {"2.49999999999999999999", Status::OK, 2},
        {"32767", Status::OK, 32767},
        {"32767.49", Status::OK, 32767},
        {"32767.5", Status::OVERFLOW, 0},
        {"32768", Status::OVERFLOW, 0},
        {"40000", Status::OVERFLOW, 0},
        {"100000", Status::OVERFLOW, 0},
        {"-32768", Status::OK, -32768},
        {"-32768.5", Status::OK, -32768},
        {"-32768.51", Status::OVERFLOW, 0},
        {"-32769", Status::OVERFLOW, 0},
        {zeros + "7", Status::OK, 7},
        {std::string(100000, '0') + "2.5" + std::string(100000, '0'), Status::OK, 2},
        {"0." + zeros + "7", Status::OK, 0},
        {"0E99999", Status::OK, 0},
        {"1E99999", Status::OVERFLOW, 0},
        {"1E-999999999", Status::OK, 0},
        {"1E99999999999999999999999999999", Status::OVERFLOW, 0},
    };
    check_parse(NumberKind::INTEGER16, cases);
}

TEST(ParseNumber, AnythingButOneNumberIsRefusedForBothKinds) {
    // The mantissa needs at least one digit, so a lone point or sign fails, as does E5. The
    // exponent takes one sign and no point. Blanks are skipped, but a tab is not a blank.
    const char* const lines[] = {
        ".",         "-",   "+",    "- .", "E5",    ".E5",   "1,5",    "1.2.3",
        "1 . 2 . 3", "abc", "5a",   "a5",  "1E5E5", "1E2.5", "1E-+2",  "--5",
        "+-5",       "5-",  "1 2a", "$5",  "1e5 x", "5 6-",  "1E 2 x", "\t5",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parse_number(line, NumberKind::SINGLE).status, Status::REDO);
        EXPECT_EQ(parse_number(line, NumberKind::INTEGER16).status, Status::REDO);
    }
}

}  // namespace
}  // namespace qolt

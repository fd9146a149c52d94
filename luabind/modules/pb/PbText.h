#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TvFramework {

// A whole number read from Lua, wide enough for every protobuf integer type.
struct WholeNumber {
    bool negative = false;
    uint64_t magnitude = 0;
};

// An optional "-" and decimal digits, nothing else; false when it does not fit 64 bits.
bool ParseDecimal(std::string_view text, WholeNumber& out);

// "[inner]"
std::string Bracketed(const std::string& inner);

// A double with all its digits ("1.5", "9.2233720368547758e+18").
std::string FormatNumber(double d);

}  // namespace TvFramework

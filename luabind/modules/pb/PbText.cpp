/*
 * Turns decimal text into a sign and magnitude, formats doubles and puts brackets around text.
 */
#include "luabind/modules/pb/PbText.h"

#include <charconv>
#include <cstdio>

namespace TvFramework {

bool ParseDecimal(std::string_view text, WholeNumber& out) {
    out.negative = !text.empty() && text.front() == '-';
    if (out.negative) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    // An unsigned target accepts no sign, so "--5" fails here; "12x" fails by stopping early, and
    // 2^64 by range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out.magnitude);
    return error == std::errc() && end == text.data() + text.size();
}

// Built piecewise: GCC 12 reports a false -Wrestrict for "[" + text + "]".
std::string Bracketed(const std::string& inner) {
    std::string text;
    text.reserve(inner.size() + 2);
    text.push_back('[');
    text.append(inner);
    text.push_back(']');
    return text;
}

std::string FormatNumber(double d) {
    char buffer[32];
    // 17 significant digits restore the same double when read back.
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

}  // namespace TvFramework

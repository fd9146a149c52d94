/*
 * Checks UTF-8 validation and repair on hand-written byte sequences, one table of cases per test.
 * Failed cases print their bytes in escaped form, as raw invalid text would be unreadable.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Utf8;

TEST(Utf8, ValidityRefusesOverlongFormsSurrogatesAndCutSequences) {
    struct Case {
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"plain", true},
        {"\xE6\xAD\xA3\xE5\x9C\xA8", true},  // 正在
        {"\xF0\x9F\x98\x80", true},          // U+1F600
        {"\xFF", false},                     // never valid
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xE6\xAD", false},                 // cut short
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
        {"a\x80", false},                    // stray continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::IsValid(c.text), c.ok) << ::testing::PrintToString(c.text);
    }
}

TEST(Utf8, SanitizeReplacesEachInvalidSequenceAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string repaired;
    };
    // A sequence cut short gives one replacement character per byte, so the two bytes E6 AD become
    // two. The literals with "b" are split because a hex escape would otherwise take the b as
    // another digit.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"a\x80"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE6\xAD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE6\xAD\xA3", "\xE6\xAD\xA3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::Sanitize(c.text), c.repaired) << ::testing::PrintToString(c.text);
        // Length counts bytes after repair, not characters: "a", a stray byte and "b" give 1 + 3 +
        // 1 = 5.
        EXPECT_EQ(Utf8::Length(c.text), c.repaired.size());
    }
}

}  // namespace

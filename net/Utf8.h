#pragma once

#include <string>
#include <string_view>

namespace DaxFramework {

// Strings cross the wire as UTF-8. Text that is not well-formed UTF-8 is repaired the way
// common decoders do it: each invalid sequence becomes U+FFFD, so a peer can never hand
// the game malformed text and the byte count of a written string is what arrives.
class Utf8 {
  public:
    static bool IsValid(std::string_view text);
    static std::string Sanitize(std::string_view text);
    // Byte count of the (repaired) UTF-8 form.
    static size_t Length(std::string_view text);

  private:
    // Length of the well-formed sequence starting at text[pos], or 0 if it is invalid.
    static size_t SequenceLength(std::string_view text, size_t pos);
};

}  // namespace DaxFramework

#pragma once

#include <string>
#include <string_view>

namespace engine {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Text that is not is
// refused (file names of a data pack, proto3 strings) or repaired the way common decoders do it:
// each invalid sequence becomes U+FFFD (strings on the wire).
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

}  // namespace engine

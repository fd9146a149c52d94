/*
 * Reads JSON through the library's event (SAX) interface, so nesting is counted while the text is
 * read and not after a tree exists. ParseJson and CheckJson both end in Run, which wraps an inner
 * handler in DepthLimited: ParseJson supplies the library's tree builder, CheckJson a NoTree. When
 * the parse fails, Run turns what the wrapper recorded into the one-line `error`, which stays
 * untouched on success. JsonExcerpt stands apart and goes the other way, from a value to a short
 * text.
 */
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Bytes kept of a parse error. The "..." comes on top, so a cut text is 243 bytes long.
constexpr std::size_t kMaxErrorLength = 240;

// The library's parse errors start with a "[json.exception.parse_error.101] " tag and end with
// the token last read, which may be a string of any length.
std::string ParseErrorText(const std::string& what) {
    // The first "] " closes the tag; later ones can belong to the quoted input. A text without a
    // tag is kept whole.
    const std::size_t tagEnd = what.find("] ");
    std::string text = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
    if (text.size() > kMaxErrorLength) {
        text.resize(kMaxErrorLength);
        text += "...";
    }
    return text;
}

std::string DepthError(int maxDepth, std::size_t position) {
    return Concat("JSON nested deeper than ", maxDepth, " levels at byte ", position);
}

// Counts the nesting as the parser opens arrays and objects and stops it at the limit; every
// event is otherwise handed to `Inner` (the library's tree builder, or nothing at all).
template <typename BasicJson, typename Inner>
class DepthLimited {
  public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    DepthLimited(Inner& inner, int maxDepth) : inner_(inner), maxDepth_(maxDepth) {}

    bool null() { return inner_.null(); }
    bool boolean(bool value) { return inner_.boolean(value); }
    bool number_integer(number_integer_t value) { return inner_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return inner_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return inner_.number_float(value, text); }
    bool string(string_t& value) { return inner_.string(value); }
    bool binary(binary_t& value) { return inner_.binary(value); }
    bool key(string_t& value) { return inner_.key(value); }
    // Open runs first, so the inner handler never hears of the container that crosses the limit.
    bool start_object(std::size_t elements) { return Open() && inner_.start_object(elements); }
    bool end_object() {
        // Undoes the Open of the matching start, so siblings do not add up: "[[],[]]" reaches
        // depth 2, not 3.
        --depth_;
        return inner_.end_object();
    }
    bool start_array(std::size_t elements) { return Open() && inner_.start_array(elements); }
    bool end_array() {
        --depth_;
        return inner_.end_array();
    }
    // Not passed on to `inner_`: the text is kept for Run, and an inner handler needs no
    // parse_error of its own.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        error_ = ParseErrorText(error.what());
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    const std::string& error() const { return error_; }

  private:
    // With a limit of 2, "[[1]]" passes, while the third bracket of "[[[1]]]" takes depth_ to 3.
    // The false ends the parse without a parse_error event, so tooDeep_ is what tells Run this
    // stop from a syntax error. A limit of 0 still lets a lone scalar through.
    bool Open() {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    // Borrowed: the handler must outlive this object, as Run's caller ensures by keeping it on its
    // own stack.
    Inner& inner_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
    std::string error_;
};

// Accepts every event; CheckJson needs nothing built.
template <typename BasicJson>
struct NoTree {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(typename BasicJson::number_integer_t) { return true; }
    bool number_unsigned(typename BasicJson::number_unsigned_t) { return true; }
    bool number_float(typename BasicJson::number_float_t, const typename BasicJson::string_t&) {
        return true;
    }
    bool string(typename BasicJson::string_t&) { return true; }
    bool binary(typename BasicJson::binary_t&) { return true; }
    bool key(typename BasicJson::string_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
};

template <typename BasicJson, typename Inner>
bool Run(std::string_view text, Inner& inner, std::string& error, int maxDepth) {
    DepthLimited<BasicJson, Inner> sax(inner, maxDepth);
    // The byte position of a stop at the limit; the library reports it only for its own errors.
    std::size_t consumed = 0;
    // Strict mode makes anything but whitespace after the first value an error, so "1 2" is
    // refused.
    const bool ok = BasicJson::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                         /*strict=*/true);
    if (ok) {
        return true;
    }
    // The parser accepted everything before the crossing bracket, so this second pass only has to
    // tell brackets from string contents. For "[[[" and a limit of 2, depth becomes 3 at index 2,
    // and the error names byte 2.
    if (sax.tooDeep()) {
        // Where the limit was crossed: the first bracket past it.
        int depth = 0;
        bool inString = false;
        for (; consumed < text.size(); ++consumed) {
            const char c = text[consumed];
            if (inString) {
                // Steps over the escaped character too, so \" does not end the string and brackets
                // after it are still read as text.
                if (c == '\\') {
                    ++consumed;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == '"') {
                inString = true;
            } else if ((c == '[' || c == '{') && ++depth > maxDepth) {
                break;
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        error = DepthError(maxDepth, consumed);
    } else {
        // The fallback covers a parse that ended without a message.
        error = sax.error().empty() ? std::string("bad JSON") : sax.error();
    }
    return false;
}

template <typename BasicJson>
bool ParseInto(std::string_view text, BasicJson& out, std::string& error, int maxDepth) {
    // Cleared before parsing, so a failure leaves null and not the caller's earlier value.
    out = BasicJson();
    BasicJson parsed;
    nlohmann::detail::json_sax_dom_parser<BasicJson> builder(parsed, /*allow_exceptions=*/false);
    if (!Run<BasicJson>(text, builder, error, maxDepth)) {
        return false;  // the partial tree goes with `parsed`, which frees without recursion
    }
    out = std::move(parsed);
    return true;
}

}  // namespace

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
    return ParseInto(text, out, error, maxDepth);
}

bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error, int maxDepth) {
    return ParseInto(text, out, error, maxDepth);
}

bool CheckJson(std::string_view text, std::string& error, int maxDepth) {
    NoTree<nlohmann::json> nothing;
    return Run<nlohmann::json>(text, nothing, error, maxDepth);
}

std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxLength) {
    switch (value.type()) {
        case nlohmann::json::value_t::array:
            return Concat("an array of ", value.size(), value.size() == 1 ? " element" : " elements");
        case nlohmann::json::value_t::object:
            return Concat("an object of ", value.size(), value.size() == 1 ? " member" : " members");
        case nlohmann::json::value_t::string: {
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() > maxLength) {
                // maxLength counts raw bytes, before quotes and escapes are added. The cut can
                // split a UTF-8 sequence, on which dump throws by default; `replace` writes U+FFFD
                // there. With a limit of 3, abcdef becomes "abc"... (6 bytes).
                return nlohmann::json(text.substr(0, maxLength))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                       Concat("... (", text.size(), " bytes)");
            }
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        default:
            return value.dump();
    }
}

}  // namespace engine

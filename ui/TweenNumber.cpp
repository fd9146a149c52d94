/*
 * Counts a label's number by blending two values and writing the result as text. The label is the
 * only store of the current number, so value parses back what SetValue formatted, rounding
 * included: 2.1 shown as a whole number reads back as 3.
 */
#include "ui/TweenNumber.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

engine::Text* TweenNumber::Label() {
    if (_Text.Get() == nullptr) {
        _Text = GetComponent<engine::Text>();
        if (_Text.Get() == nullptr) {
            throw std::runtime_error("TweenNumber on '" + node()->name() + "': no Text on the node");
        }
    }
    return _Text.Get();
}

float TweenNumber::value() {
    return Parse(Label()->text());
}

void TweenNumber::SetValue(float number) {
    Label()->SetText(Format(number, isInteger));
}

void TweenNumber::OnUpdate(float factor, bool /*isFinished*/) {
    SetValue((1.0f - factor) * from + factor * to);
}

std::string TweenNumber::Format(float number, bool isInteger) {
    if (std::isnan(number)) {
        return "NaN";
    }
    if (std::isinf(number)) {
        return number > 0.0f ? "Infinity" : "-Infinity";
    }
    // Ceil rounds towards positive infinity, so 2.1 shows 3 and -2.9 shows -2.
    double shown = isInteger ? std::ceil(static_cast<double>(number)) : static_cast<double>(number);
    char buffer[64];
    // The longest finite float needs 39 digits, and a sign, point and two decimals make 43
    // characters, which fits the buffer.
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof(buffer), shown, std::chars_format::fixed, isInteger ? 0 : 2);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // A value just below zero rounds to zero, which has no sign on a label.
    if (text == "-0" || text == "-0.00") {
        text.erase(0, 1);
    }
    return text;
}

float TweenNumber::Parse(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return 0.0f;
    }
    const char* first = text.data() + begin;
    const char* end = text.data() + last + 1;
    // from_chars takes no leading plus, so "+5" is read from the 5. "+-5" keeps its plus and is
    // rejected, instead of being read as -5.
    if (*first == '+' && first + 1 < end && first[1] != '-') {
        ++first;
    }
    float number = 0.0f;
    auto [stop, error] = std::from_chars(first, end, number, std::chars_format::general);
    // The whole text must be a number: "12 x" and "1,200" stop early and give 0. from_chars also
    // accepts infinity and NaN, which are turned into 0 here.
    if (error != std::errc() || stop != end || !std::isfinite(number)) {
        return 0.0f;
    }
    return number;
}

TV_REFLECT(TweenNumber, "TweenNumber", UITweener) {
    type.Field("from", &TweenNumber::from)
        .Field("to", &TweenNumber::to)
        .Field("isInteger", &TweenNumber::isInteger);
}

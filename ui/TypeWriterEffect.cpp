#include "ui/TypeWriterEffect.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

constexpr std::string_view kColorEnd = "</color>";

// Bytes of the character starting at text[pos]: a lead byte and its continuation bytes, so a
// character of the game's Chinese text is one token. A stray byte is a character of its own.
std::size_t CharacterLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < wanted && pos + length < text.size() &&
           (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

}  // namespace

std::vector<std::string> TypeWriterEffect::Tokenize(std::string_view text) {
    std::vector<std::string> tokens;
    // The next closing tag, found again only once the cut has passed it: searching from every "<"
    // would make a text of many brackets and no closing tag quadratic.
    std::size_t closing = text.find(kColorEnd);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = CharacterLength(text, pos);
        if (text[pos] == '<') {
            if (closing != std::string_view::npos && closing < pos) {
                closing = text.find(kColorEnd, pos);
            }
            if (closing != std::string_view::npos) {
                length = closing + kColorEnd.size() - pos;
            }
        }
        length = std::min(length, text.size() - pos);
        tokens.emplace_back(text.substr(pos, length));
        pos += length;
    }
    return tokens;
}

void TypeWriterEffect::SetText(std::string_view text) {
    words = Tokenize(text);
    isActive = true;
}

void TypeWriterEffect::Start() {
    timer = 0.0f;
    myText_ = node()->GetComponent<engine::Text>();
    if (engine::Text* label = myText_.Get()) {
        label->SetText(std::string());
    }
}

void TypeWriterEffect::Update() {
    if (!isActive) {
        return;
    }
    timer += engine::Time::deltaTime();
    if (timer < charsPerSecond) {
        return;
    }
    timer -= charsPerSecond;
    currentPos += 1;
    Show(currentPos);
    if (currentPos >= static_cast<int>(words.size()) - 1) {
        Finish();
    }
}

void TypeWriterEffect::Show(int last) {
    engine::Text* label = myText_.Get();
    if (label == nullptr) {
        return;
    }
    std::string shown;
    const int end = std::min(last, static_cast<int>(words.size()) - 1);
    for (int i = 0; i <= end; ++i) {
        shown += words[static_cast<std::size_t>(i)];
    }
    label->SetText(std::move(shown));
}

void TypeWriterEffect::Finish() {
    isActive = false;
    timer = 0.0f;
    currentPos = 0;
    Show(static_cast<int>(words.size()) - 1);
}

TV_REFLECT(TypeWriterEffect, "TypeWriterEffect", engine::Behaviour) {
    type.Field("charsPerSecond", &TypeWriterEffect::charsPerSecond);
}

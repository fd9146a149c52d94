#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Text;
}

// Reveals a label's text token by token: one character a step, except that a "<" starts a token
// running to the end of the next "</color>", so a colour run appears whole (a "<" with no later
// "</color>" is a plain one-character token). Steps come every charsPerSecond seconds of scaled
// time, at most one a frame; the first step shows the first two tokens, and until then the label
// keeps what it showed.
class TypeWriterEffect final : public engine::Behaviour {
    ENGINE_COMPONENT(TypeWriterEffect)

  public:
    TypeWriterEffect() = default;

    // Despite the name, the seconds between two steps.
    float charsPerSecond = 0.05f;
    std::vector<std::string> words;
    bool isActive = false;
    float timer = 0.0f;
    int currentPos = 0;

    // Cuts text into tokens and starts the reveal; the label, position and timer are left alone.
    void SetText(std::string_view text);
    bool IsActive() const { return isActive; }
    // The next step shows everything and finishes.
    void ShowAll() { currentPos = static_cast<int>(words.size()) - 1; }

    static std::vector<std::string> Tokenize(std::string_view text);

  protected:
    void Start() override;
    void Update() override;

  private:
    void Show(int last);
    void Finish();

    engine::WeakRef<engine::Text> myText_;
};

#pragma once

#include <string>

#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

namespace engine {
class Text;
}

// Counts the number shown by the text label on its node from `from` to `to`: whole numbers rounded
// up (a count from 0 shows 1 as soon as it leaves 0), or two decimals. Numbers are written and read
// in the invariant form ('.' as the decimal separator), whatever the device's language.
class TweenNumber : public UITweener {
    ENGINE_COMPONENT(TweenNumber)

  public:
    float from = 0.0f;
    float to = 0.0f;
    bool isInteger = true;

    // The number the label shows (0 when its text is not a number) / shows `number`. A node
    // without a label is an error (std::runtime_error).
    float value();
    void SetValue(float number);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

    void OnUpdate(float factor, bool isFinished) override;

    // The label text for `number`: ceil as a plain integer, or "0.00".
    static std::string Format(float number, bool isInteger);
    // The text as a number; 0 when it is not one.
    static float Parse(const std::string& text);

  private:
    engine::Text* Label();

    engine::WeakRef<engine::Text> _Text;
};

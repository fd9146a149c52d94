#pragma once

#include "engine/scene/WeakRef.h"
#include "ui/TvEmpty4Raycast.h"

#include <functional>

namespace engine {
class Node;
class PointerEventData;
}  // namespace engine

class SimpleToggleGroup;

// A lightweight switch on an invisible hit area: shows onImage while on and offImage while off,
// flips on a click (through the node's UIEventListener, wired before its first frame) and reports
// the new state to OnChange. In a group, a click can only turn a member on, and turns the active
// one off first.
class SimpleToggle : public TvEmpty4Raycast {
    ENGINE_COMPONENT(SimpleToggle)

  public:
    using ChangeCallback = std::function<void(bool)>;

    SimpleToggle() = default;

    engine::Node* onImage() const { return onImage_.Get(); }
    void SetOnImage(engine::Node* value) { onImage_ = value; }
    engine::Node* offImage() const { return offImage_.Get(); }
    void SetOffImage(engine::Node* value) { offImage_ = value; }
    SimpleToggleGroup* group() const;
    void SetGroup(SimpleToggleGroup* value);
    bool isOn = false;
    ChangeCallback OnChange;

    // The state and the images, with no callback and no group.
    void SetValue(bool value);
    // The same, then OnChange; no group.
    void ChangeValue(bool value);
    // Exactly a click.
    void TurnOn() { OnClickToggle(nullptr, nullptr); }
    void RefreshImage();
    void OnClickToggle(engine::Node* go, engine::PointerEventData* eventData);

  protected:
    void Start() override;

  private:
    // Calls OnChange through a copy: the callback may replace itself.
    void Report();

    engine::WeakRef<engine::Node> onImage_;
    engine::WeakRef<engine::Node> offImage_;
    engine::WeakRef<SimpleToggleGroup> group_;
};

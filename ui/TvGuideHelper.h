#pragma once

#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/task/Task.h"

#include <string_view>

namespace engine {
class Camera;
class Transform;
class RectTransform;
}  // namespace engine

class UIEventListener;

// What the tutorial scripts use to find a UI element by name, place overlay elements over it and
// press it for the player. Names are "/"-separated paths under guideRoot; findUi (and so every
// operation but uiExists) falls back on the scene-wide find of an active node.
//
// A press through a UIEventListener is simulated: OnPointerDown now, OnPointerUp one frame later
// (not sent when the guide is deactivated or destroyed, or the listener disabled or gone, in
// between), never OnPointerClick.
class TvGuideHelper final : public engine::Behaviour {
    ENGINE_COMPONENT(TvGuideHelper)

  public:
    TvGuideHelper() = default;

    engine::Transform* guideRoot() const;
    void SetGuideRoot(engine::Transform* value);
    // The camera of the overlay's canvas; none for a screen-space overlay canvas (world = pixels),
    // the only case in which a missing camera is not reported before the first frame.
    engine::Camera* uiCamera() const;
    void SetUiCamera(engine::Camera* value);

    bool uiExists(std::string_view uiName) const;
    engine::Transform* findUi(std::string_view uiName) const;
    // Where to put a child of trans so it covers the element: the element's world position seen by
    // camera, mapped into trans's local space as uiCamera sees it. (0, 0) when nothing is found,
    // trans is not a UI rect or the point misses its plane.
    glm::vec2 getUiPosition(std::string_view uiName, engine::Transform* trans,
                            const engine::Camera* camera) const;
    glm::vec2 getUiPosition(std::string_view uiName, engine::Transform* trans) const {
        return getUiPosition(uiName, trans, uiCamera());
    }
    // Presses the element's button, else flips its TvToggle, else its engine toggle, else
    // simulates a press on its listener; warns when it has none of them.
    void tryClick(std::string_view uiName);
    // The simulated press on the element's listener; warns without one.
    void tryDown(std::string_view uiName);

  protected:
    void Start() override;

  private:
    void SimulatePress(UIEventListener* listener);
    engine::Task ReleaseNextFrame(engine::WeakRef<UIEventListener> listener);

    engine::WeakRef<engine::Transform> guideRoot_;
    engine::WeakRef<engine::Camera> uiCamera_;
};

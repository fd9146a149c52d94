// The camera bridge of RectTransformUtility for the engine's own cameras.
#include "engine/render/Camera.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

namespace engine {
namespace {

const Camera* AsCamera(const Component* component) {
    return dynamic_cast<const Camera*>(component);
}

// A screen-space camera canvas stands planeDistance in front of its camera, facing along the
// camera's view, scaled so that its rect (the screen in canvas units) fills the camera's view
// exactly at that distance.
void PlaceCanvas(Canvas& canvas, Component* component) {
    auto* rect = dynamic_cast<RectTransform*>(canvas.transform());
    const Camera* camera = AsCamera(component);
    if (!rect || !camera) {
        return;
    }
    const Transform* eye = camera->transform();
    const float distance = canvas.planeDistance();
    const float viewHeight = camera->orthographic()
                                 ? 2.0f * camera->orthographicSize()
                                 : 2.0f * distance * std::tan(glm::radians(camera->fieldOfView()) * 0.5f);
    const float pixels = std::max(1.0f, camera->pixelRect().height);
    const float scale = viewHeight / pixels * canvas.scaleFactor();
    const Rect view = camera->pixelRect();
    // The canvas centre is the centre of the camera's rect, which is the view axis. Setting only
    // what changed keeps transforms (and hasChanged) quiet in steady frames.
    const glm::vec2 size = view.size() / canvas.scaleFactor();
    const glm::vec3 position = eye->position() + eye->forward() * distance;
    if (rect->sizeDelta() != size) {
        rect->SetSizeDelta(size);
    }
    if (rect->rotation() != eye->rotation()) {
        rect->SetRotation(eye->rotation());
    }
    if (rect->localScale() != glm::vec3(scale)) {
        rect->SetLocalScale(glm::vec3(scale));
    }
    if (rect->position() != position) {
        rect->SetPosition(position);
    }
}

}  // namespace

void RectTransformUtility::InstallCameraBridge() {
    UiCameraBridge bridge;
    bridge.screenPointToRay = [](const Component* component, glm::vec2 point) {
        if (const Camera* camera = AsCamera(component)) {
            return camera->ScreenPointToRay(glm::vec3(point, 0.0f));
        }
        return Ray(glm::vec3(point, -100.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    };
    bridge.worldToScreenPoint = [](const Component* component, glm::vec3 world) {
        if (const Camera* camera = AsCamera(component)) {
            return glm::vec2(camera->WorldToScreenPoint(world));
        }
        return glm::vec2(world);
    };
    bridge.forward = [](const Component* component) {
        const Camera* camera = AsCamera(component);
        return camera ? camera->transform()->forward() : glm::vec3(0.0f, 0.0f, 1.0f);
    };
    bridge.placeCanvas = PlaceCanvas;
    SetCameraBridge(std::move(bridge));
}

}  // namespace engine

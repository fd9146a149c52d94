#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiAssetList.h"

namespace engine {
class Image;
}

// Loops a sprite animation on the node's image, clocked by the scaled time since the scene was
// loaded, so every sheet of a scene runs in step. No frames, or a negative start frame, shows
// nothing new (the image keeps its sprite).
class TvSpriteSheet final : public engine::Behaviour {
    ENGINE_COMPONENT(TvSpriteSheet)

  public:
    TvSpriteSheet() = default;

    engine::UiAssetList<engine::Sprite> sprites;
    float FPS = 10.0f;
    int startFrame = 0;

    // The frame shown at scene time t, or -1 when none can be picked.
    int FrameAt(float t) const;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::WeakRef<engine::Image> m_image;
};

#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiAssetList.h"

namespace engine {
class RawImage;
}

// SpriteSwitcher for a raw image: shows one texture of a list by index.
class ImageSwitcher final : public engine::Behaviour {
    ENGINE_COMPONENT(ImageSwitcher)

  public:
    ImageSwitcher() = default;

    bool nativeSize = false;
    engine::UiAssetList<engine::Texture2D> textures;
    int index = 0;
    int m_Index = 0;

    void SwitchImage(int i);

  protected:
    void Awake() override;

  private:
    engine::WeakRef<engine::RawImage> image_;
};

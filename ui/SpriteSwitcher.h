#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/UiAssetList.h"

namespace engine {
class Image;
}

// Shows one sprite of a list on the node's image, by index. A negative index hides the image; an
// index at or past the list is ignored; the shown index starts at 0, so SwitchSprite(0) first
// does nothing.
class SpriteSwitcher final : public engine::Behaviour {
    ENGINE_COMPONENT(SpriteSwitcher)

  public:
    SpriteSwitcher() = default;

    bool nativeSize = false;
    engine::UiAssetList<engine::Sprite> sprites;
    // Stored only.
    int index = 0;
    int m_Index = 0;

    void SwitchSprite(int i);

  protected:
    void Awake() override;

  private:
    engine::WeakRef<engine::Image> image_;
};

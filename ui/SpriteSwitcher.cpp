/*
 * Finds the node's image on Awake and leaves the index rules to the shared SwitchPicture step,
 * supplying only the call that sets a sprite.
 */
#include "ui/SpriteSwitcher.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"
#include "ui/SwitcherStep.h"

void SpriteSwitcher::Awake() {
    image_ = node()->GetComponent<engine::Image>();
}

void SpriteSwitcher::SwitchSprite(int i) {
    // m_Index is updated even when the image is null. After -1 has disabled the image, a valid
    // index enables it again.
    ui_detail::SwitchPicture(image_.Get(), sprites, m_Index, i, nativeSize,
                             [](engine::Image& image, engine::Sprite* sprite) { image.SetSprite(sprite); });
}

TV_REFLECT(SpriteSwitcher, "SpriteSwitcher", engine::Behaviour) {
    type.Field("nativeSize", &SpriteSwitcher::nativeSize)
        .Field("sprites", &SpriteSwitcher::sprites)
        .Field("index", &SpriteSwitcher::index)
        .Field("m_Index", &SpriteSwitcher::m_Index, engine::FieldFlags::ScriptHidden);
}

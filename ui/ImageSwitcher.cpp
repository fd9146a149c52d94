/*
 * Looks up the node's raw image on Awake and passes each switch to the shared SwitchPicture step,
 * with a lambda that sets the texture. That step takes m_Index by reference, so it remembers the
 * shown index between calls.
 */
#include "ui/ImageSwitcher.h"

#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/RawImage.h"
#include "ui/SwitcherStep.h"

void ImageSwitcher::Awake() {
    image_ = node()->GetComponent<engine::RawImage>();
}

void ImageSwitcher::SwitchImage(int i) {
    ui_detail::SwitchPicture(
        image_.Get(), textures, m_Index, i, nativeSize,
        [](engine::RawImage& image, engine::Texture2D* texture) { image.SetTexture(texture); });
}

TV_REFLECT(ImageSwitcher, "ImageSwitcher", engine::Behaviour) {
    type.Field("nativeSize", &ImageSwitcher::nativeSize)
        .Field("textures", &ImageSwitcher::textures)
        .Field("index", &ImageSwitcher::index)
        .Field("m_Index", &ImageSwitcher::m_Index, engine::FieldFlags::ScriptHidden);
}

#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/UiAssetList.h"

// The switch step SpriteSwitcher and ImageSwitcher share: picture i of the list on the image.
namespace ui_detail {

template <typename Graphic, typename Picture, typename Show>
void SwitchPicture(Graphic* image, const engine::UiAssetList<Picture>& pictures, int& shown, int i,
                   bool nativeSize, Show show) {
    if (i == shown) {
        return;
    }
    if (i < 0) {
        if (image != nullptr) {
            image->SetEnabled(false);
        }
        shown = i;
        return;
    }
    if (i >= pictures.size()) {
        return;
    }
    if (shown < 0 && image != nullptr) {
        image->SetEnabled(true);
    }
    shown = i;
    if (image != nullptr) {
        show(*image, pictures.Get(i));
        if (nativeSize) {
            image->SetNativeSize();
        }
    }
}

}  // namespace ui_detail

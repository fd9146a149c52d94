/*
 * Derives the sprite to show from the level time instead of counting frames: Start caches the
 * node's image, and each Update asks FrameAt for an index and swaps the sprite only when it
 * differs. No playback position is stored, so a changed FPS or startFrame shows at the next
 * update, possibly as a jump.
 */
#include "ui/TvSpriteSheet.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"

#include <cmath>

void TvSpriteSheet::Start() {
    m_image = node()->GetComponent<engine::Image>();
}

int TvSpriteSheet::FrameAt(float t) const {
    const int count = sprites.size();
    // The negated comparison refuses a NaN rate along with zero and negative ones.
    if (count == 0 || startFrame < 0 || !(FPS > 0.0f)) {
        return -1;
    }
    const double steps = std::trunc(static_cast<double>(t) * static_cast<double>(FPS));
    if (!std::isfinite(steps)) {
        return -1;
    }
    // With 4 sprites, startFrame 1, FPS 10 and t = 0.75, steps is 7 and fmod(8, 4) gives frame 0.
    // A startFrame past the end wraps the same way.
    const double frame = std::fmod(static_cast<double>(startFrame) + steps, static_cast<double>(count));
    // fmod keeps the sign of its first argument, so a negative time can give -1, which becomes 3
    // of 4.
    return static_cast<int>(frame < 0.0 ? frame + count : frame);
}

void TvSpriteSheet::Update() {
    engine::Image* image = m_image.Get();
    if (image == nullptr) {
        return;
    }
    const int frame = FrameAt(engine::Time::timeSinceLevelLoad());
    if (frame >= 0) {
        engine::Sprite* sprite = sprites.Get(frame);
        if (sprite != image->sprite()) {
            image->SetSprite(sprite);
        }
    }
}

TV_REFLECT(TvSpriteSheet, "TvSpriteSheet", engine::Behaviour) {
    type.Field("sprites", &TvSpriteSheet::sprites)
        .Field("FPS", &TvSpriteSheet::FPS)
        .Field("startFrame", &TvSpriteSheet::startFrame);
}

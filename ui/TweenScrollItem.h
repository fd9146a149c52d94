#pragma once

#include <vector>

#include "engine/core/Delegate.h"
#include "engine/math/Glm.h"
#include "engine/scene/WeakRef.h"
#include "ui/UITweener.h"

namespace engine {
class Transform;
}

// A reel: a fixed set of item nodes scrolls down through a window by `scrollCount` items over the
// tween, each item wrapping from the bottom to the top and being handed a new index as it wraps.
// The pitch p is `space` + `itemSize`; the bottom slot stands at `from`; the item entering at the
// top after k whole steps shows k + n − 1 (n items). Indices count from 0 (the bottom item starts
// at 0, the top one at n − 1). At most one item is re-indexed per update: a reel moving more than a
// pitch in one frame skips the indices in between. A reel without items does not play.
class TweenScrollItem : public UITweener {
    ENGINE_COMPONENT(TweenScrollItem)

  public:
    using ChangeDelegate = engine::Delegate<void(engine::Transform*, int)>;

    glm::vec3 from{0.0f};
    int scrollCount = 0;
    int space = 0;
    int itemSize = 0;
    // (item, its new index)
    ChangeDelegate onChange;
    // Item 0 is at the top of the reel.
    std::vector<engine::WeakRef<engine::Transform>> items;

    std::vector<int> m_Tags;
    int m_TopIndex = 0;
    int m_LastIndex = 0;
    float m_BottomY = 0.0f;
    int m_TotalLen = 0;

    void Awake() override;
    void OnEnable() override;
    void PlayForward() override;
    void OnUpdate(float factor, bool isFinished) override;

    // False when the callback destroyed this reel or changed its number of items: the caller
    // stops its pass there.
    bool OnChangeItem(int tIdx, int idx, bool init);
    // idx wrapped into 0 .. item count − 1.
    int GetItemIdx(int idx) const;

  private:
    // In 64 bits: a script may set both near the int limit.
    long long Pitch() const { return static_cast<long long>(space) + itemSize; }
    // False (warned once per play) for a reel without items.
    bool HasItems();

    bool warned_ = false;
};

#include "ui/TweenScrollItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/Transform.h"

namespace {

// Whole pitches in `scrolled`, truncated, and kept where k + n − 1 cannot overflow (a huge
// scrollCount set by a script, or a factor that is not a number, must not reach the cast).
int WholeSteps(float scrolled, float pitch) {
    if (pitch == 0.0f || !std::isfinite(scrolled)) {
        return 0;
    }
    constexpr float kLimit = 1.0e9f;
    return static_cast<int>(std::clamp(scrolled / pitch, -kLimit, kLimit));
}

}  // namespace

void TweenScrollItem::Awake() {
    const int n = static_cast<int>(items.size());
    // Kept inside int (the field's type) when a huge pitch times the items would leave it.
    m_TotalLen =
        static_cast<int>(std::clamp(n * Pitch(), static_cast<long long>(std::numeric_limits<int>::min()),
                                    static_cast<long long>(std::numeric_limits<int>::max())));
    m_BottomY = from.y - static_cast<float>(itemSize) - static_cast<float>(space);
    m_Tags.assign(items.size(), 0);
}

void TweenScrollItem::OnEnable() {
    // Items set after creation (by a script) get their tags here.
    if (m_Tags.size() != items.size()) {
        Awake();
    }
    const int n = static_cast<int>(items.size());
    for (int t = 0; t < n; ++t) {
        if (!OnChangeItem(t, n - 1 - t, false)) {
            return;  // gone, or handed other items: those get their tags at the next update
        }
        m_Tags[static_cast<size_t>(t)] = n - 1 - t;
    }
}

bool TweenScrollItem::HasItems() {
    if (!items.empty()) {
        warned_ = false;
        return true;
    }
    if (!warned_) {
        warned_ = true;
        engine::Log::Warning("TweenScrollItem on '" + node()->name() +
                             "' has no items: the reel does not play");
    }
    return false;
}

void TweenScrollItem::PlayForward() {
    if (!HasItems()) {
        Stop();
        return;
    }
    m_TopIndex = 0;
    m_LastIndex = static_cast<int>(items.size());
    UITweener::PlayForward();
}

bool TweenScrollItem::OnChangeItem(int tIdx, int idx, bool init) {
    const std::size_t count = items.size();
    if (!onChange || tIdx < 0 || tIdx >= static_cast<int>(std::min(m_Tags.size(), count))) {
        return true;
    }
    int& tag = m_Tags[static_cast<size_t>(tIdx)];
    if (init || idx != tag) {
        tag = idx;
        // The callback is a script's: it may destroy this reel at once, or replace its items or
        // the callback itself.
        const engine::WeakRef<TweenScrollItem> self(this);
        const ChangeDelegate callback = onChange;
        callback(items[static_cast<size_t>(tIdx)].Get(), idx);
        return self.Get() != nullptr && items.size() == count;
    }
    return true;
}

int TweenScrollItem::GetItemIdx(int idx) const {
    const int n = static_cast<int>(items.size());
    if (n == 0) {
        return 0;
    }
    // Adding n while negative, then the remainder: the same as a remainder taken into 0..n−1.
    const int rest = idx % n;
    return rest < 0 ? rest + n : rest;
}

void TweenScrollItem::OnUpdate(float factor, bool /*isFinished*/) {
    if (!HasItems()) {
        Stop();
        return;
    }
    if (m_Tags.size() != items.size()) {
        Awake();
    }
    const int n = static_cast<int>(items.size());
    const float pitch = static_cast<float>(Pitch());
    const float scrolled = pitch * static_cast<float>(scrollCount) * std::clamp(factor, 0.0f, 1.0f);
    const int k = WholeSteps(scrolled, pitch);
    if (k != m_TopIndex) {
        int a = n - k;
        if (a < 0) {
            a += ((-a + n - 1) / n) * n;
        }
        if (!OnChangeItem(a % n, k + n - 1, false)) {
            return;
        }
        m_TopIndex = k;
    }
    const float totalLength = static_cast<float>(m_TotalLen);
    for (int i = 0; i < n; ++i) {
        engine::Transform* item = items[static_cast<size_t>(i)].Get();
        float y = from.y + static_cast<float>(n - 1 - i) * pitch - scrolled;
        if (totalLength > 0.0f && y < m_BottomY) {
            y += totalLength * std::ceil((m_BottomY - y) / totalLength);
            // The ceil can land exactly on the bottom edge; the rule is strictly below.
            if (y < m_BottomY) {
                y += totalLength;
            }
        }
        if (item != nullptr) {
            item->SetLocalPosition(glm::vec3(from.x, y, from.z));
        }
    }
}

TV_REFLECT(TweenScrollItem, "TweenScrollItem", UITweener) {
    type.Field("from", &TweenScrollItem::from)
        .Field("scrollCount", &TweenScrollItem::scrollCount)
        .Field("space", &TweenScrollItem::space)
        .Field("itemSize", &TweenScrollItem::itemSize)
        .Field("items", &TweenScrollItem::items);
}

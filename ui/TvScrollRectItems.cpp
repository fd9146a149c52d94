// The item pool of TvScrollRect: the grid, the pool's creation and rebinding, and the recycling as
// the content moves.
#include "engine/assets/NodeTemplateAsset.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/serialize/Instantiate.h"
#include "ui/TvScrollRect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

using engine::Node;
using engine::RectTransform;

namespace {

// A float as an index: truncated towards zero, and kept inside int so a view centre far outside
// the grid (or an item size of zero) gives a far index, never undefined behaviour.
int TruncateToInt(float value) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

// Halves away from zero.
int RoundHalfAway(float value) {
    return TruncateToInt(value + (value >= 0.0f ? 0.5f : -0.5f));
}

int FloorDiv(int index, int divisor) {
    return static_cast<int>(std::floor(static_cast<float>(index) / static_cast<float>(divisor)));
}

int LinesFor(int count, int perLine) {
    return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(perLine)));
}

}  // namespace

// --- Checks and the template -----------------------------------------------------------------

Node* TvScrollRect::TemplateNode() const {
    engine::Object* item = itemTemplate_.Get();
    if (auto* node = dynamic_cast<Node*>(item)) {
        return node;
    }
    if (auto* asset = dynamic_cast<engine::NodeTemplateAsset*>(item)) {
        return asset->Prototype();
    }
    return nullptr;
}

void TvScrollRect::CheckReadyForPool() const {
    // The pool needs all three once; afterwards only the content it lives in.
    const char* missing = m_Content.Get() == nullptr       ? "content"
                          : isInit_                        ? nullptr
                          : itemTemplate_.Get() == nullptr ? "itemTemplate"
                          : m_Viewport.Get() == nullptr    ? "viewport"
                                                           : nullptr;
    if (missing != nullptr) {
        throw std::runtime_error(std::string("TvScrollRect.RefreshList: ") + missing + " is not set");
    }
    if (isInit_) {
        return;
    }
    Node* item = TemplateNode();
    if (item == nullptr) {
        throw std::runtime_error(
            "TvScrollRect.RefreshList: itemTemplate is neither a node nor a loadable template");
    }
    auto* rect = dynamic_cast<RectTransform*>(item->transform());
    if (rect == nullptr) {
        throw std::runtime_error("TvScrollRect.RefreshList: itemTemplate '" + item->name() +
                                 "' has no UI rect transform");
    }
    if (itemNumber < 1) {
        throw std::runtime_error("TvScrollRect.RefreshList: itemNumber must be at least 1, not " +
                                 std::to_string(itemNumber));
    }
    const engine::Rect size = rect->rect();
    const float pitch = m_Horizontal ? size.width + itemSpace.x : size.height + itemSpace.y;
    if (!(pitch > 0.0f)) {
        throw std::runtime_error(
            "TvScrollRect.RefreshList: the item's length plus its gap along the list is " +
            std::to_string(pitch) + "; it must be positive");
    }
    // A recycling pool holds what the viewport shows plus one line. A template far smaller than
    // the view (a size left at 0 beside a tiny gap) or an absurd itemNumber would otherwise clone
    // millions of nodes before the script hears of it.
    const engine::Rect view = m_Viewport.Get()->rect();
    const float shown = std::ceil((m_Horizontal ? view.width : view.height) / pitch);
    const double pool = static_cast<double>(itemNumber) * (static_cast<double>(std::fmax(shown, 0.0f)) + 1.0);
    if (!(pool <= static_cast<double>(kMaxPoolItems))) {
        throw std::runtime_error("TvScrollRect.RefreshList: a view " +
                                 LogNumber(m_Horizontal ? view.width : view.height) + " long shows " +
                                 LogNumber(shown) + " lines of " + std::to_string(itemNumber) +
                                 " items at a pitch of " + LogNumber(pitch) + "; a pool over " +
                                 std::to_string(kMaxPoolItems) + " items is refused");
    }
}

int TvScrollRect::PerLine() const {
    // Checked by the first RefreshList; a later assignment below 1 must not divide by zero.
    return itemNumber < 1 ? 1 : itemNumber;
}

float TvScrollRect::ItemPitch() const {
    return m_Horizontal ? itemRect_.width + itemSpace.x : itemRect_.height + itemSpace.y;
}

// --- The grid ------------------------------------------------------------------------------------------

glm::vec3 TvScrollRect::getLocalPositionByIndex(int index) const {
    const int q = FloorDiv(index, PerLine());
    const int r = index % PerLine();
    const int column = m_Vertical ? r : q;
    const int row = m_Vertical ? q : r;
    const float w = itemRect_.width;
    const float h = itemRect_.height;
    return {padding.x + (static_cast<float>(column) + 0.5f) * w + static_cast<float>(column) * itemSpace.x,
            -padding.y - (static_cast<float>(row) + 0.5f) * h - static_cast<float>(row) * itemSpace.y, 0.0f};
}

int TvScrollRect::getIndexByLocalPosition(float x, float y) const {
    const float w = itemRect_.width;
    const float h = itemRect_.height;
    const float columnSlot = (x - padding.x - 0.5f * w) / (w + itemSpace.x);
    const float rowSlot = (padding.y + y + 0.5f * h) / (-h - itemSpace.y);
    const long long along = m_Vertical ? RoundHalfAway(rowSlot) : RoundHalfAway(columnSlot);
    const long long across = m_Vertical ? TruncateToInt(columnSlot) : TruncateToInt(rowSlot);
    return static_cast<int>(std::clamp(along * PerLine() + across, static_cast<long long>(INT_MIN) + 1,
                                       static_cast<long long>(INT_MAX) - 1));
}

float TvScrollRect::topItemCenterPosX() const {
    const float k = static_cast<float>(FloorDiv(curTopIndex_, PerLine()));
    return padding.x + (k + 0.5f) * itemRect_.width + k * itemSpace.x;
}

float TvScrollRect::topItemCenterPosY() const {
    const float k = static_cast<float>(FloorDiv(curTopIndex_, PerLine()));
    return padding.y + (k + 0.5f) * itemRect_.height + k * itemSpace.y;
}

float TvScrollRect::centerX() {
    const float half = viewRect()->rect().width * 0.5f;
    RectTransform* content = m_Content.Get();
    return m_Horizontal && content != nullptr ? half - content->anchoredPosition().x : half;
}

float TvScrollRect::centerY() {
    const float half = -(viewRect()->rect().height * 0.5f);
    RectTransform* content = m_Content.Get();
    return m_Vertical && content != nullptr ? half - content->anchoredPosition().y : half;
}

// --- Building and binding the pool ----------------------------------------------------------------

bool TvScrollRect::init() {
    Node* item = TemplateNode();
    if (item->transform()->parent() != nullptr) {
        item->SetActive(false);  // a template kept in the scene is hidden; an asset is left alone
    }
    itemRect_ = static_cast<RectTransform*>(item->transform())->rect();
    m_OnValueChanged.AddListener([this](glm::vec2 value) { handleScrollRectValueChange(value); });
    RectTransform* view = m_Viewport.Get();
    RectTransform* content = m_Content.Get();
    view->SetPivot(glm::vec2(0.0f, 1.0f));
    content->SetPivot(glm::vec2(0.0f, 1.0f));

    const engine::Rect viewSize = view->rect();
    const float w = itemRect_.width;
    const float h = itemRect_.height;
    const float across = static_cast<float>(PerLine());
    int lines = 0;
    if (m_Horizontal) {
        lines = TruncateToInt(std::ceil(viewSize.width / (w + itemSpace.x)));
        padding.y = (viewSize.height - h * across - itemSpace.y * (across - 1.0f)) * 0.5f;
    } else {
        lines = TruncateToInt(std::ceil(viewSize.height / (h + itemSpace.y)));
        padding.x = (viewSize.width - w * across - itemSpace.x * (across - 1.0f)) * 0.5f;
    }
    itemCount_ = PerLine() * (std::max(lines, 0) + 1);
    itemArray_.assign(static_cast<size_t>(itemCount_), nullptr);
    for (int slot = 0; slot < itemCount_; ++slot) {
        Node* clone = engine::Instantiate(*item, content, false);
        if (clone == nullptr) {
            engine::Log::Error("TvScrollRect: the item template '" + item->name() + "' could not be copied");
            continue;
        }
        clone->SetName(clone->name() + std::to_string(slot + 1));
        clone->transform()->SetLocalPosition(getLocalPositionByIndex(slot));
        clone->SetActive(true);
        itemArray_[static_cast<size_t>(slot)] = clone;
        if (!CallOut(createCallback, clone, slot + 1)) {
            return false;
        }
    }
    isInit_ = true;
    return true;
}

void TvScrollRect::resetContent() {
    RectTransform* content = m_Content.Get();
    const float lines = static_cast<float>(LinesFor(totalCount, PerLine()));
    const glm::vec2 size = content->sizeDelta();
    if (m_Horizontal) {
        content->SetAnchorMin(glm::vec2(0.0f, 0.0f));
        content->SetAnchorMax(glm::vec2(0.0f, 1.0f));
        content->SetPivot(glm::vec2(0.0f, 1.0f));
        content->SetSizeDelta({(itemRect_.width + itemSpace.x) * lines + 2.0f * padding.x, size.y});
    } else {
        content->SetAnchorMin(glm::vec2(0.0f, 1.0f));
        content->SetAnchorMax(glm::vec2(1.0f, 1.0f));
        content->SetPivot(glm::vec2(0.0f, 1.0f));
        content->SetSizeDelta({size.x, (itemRect_.height + itemSpace.y) * lines + 2.0f * padding.y});
    }
}

void TvScrollRect::RefreshList(int topIdx) {
    CheckReadyForPool();
    if (!isInit_ && !init()) {
        return;
    }
    RectTransform* content = m_Content.Get();
    if (content == nullptr) {
        return;  // a create callback destroyed it
    }
    if (topIdx >= 0 && topIdx != curTopIndex_) {
        curTopIndex_ = topIdx;
        // The top line's leading edge meets the view's leading edge.
        glm::vec3 local = content->localPosition();
        if (m_Horizontal) {
            local.x = -(topItemCenterPosX() - 0.5f * itemRect_.width);
        } else {
            local.y = topItemCenterPosY() - 0.5f * itemRect_.height;
        }
        content->SetLocalPosition(local);
    }
    resetContent();
    for (int i = 0; i < itemCount_; ++i) {
        const int data = curTopIndex_ + i;
        Node* item = itemArray_[static_cast<size_t>(data % itemCount_)].Get();
        if (item == nullptr) {
            continue;
        }
        item->transform()->SetLocalPosition(getLocalPositionByIndex(data));
        if (data < totalCount) {
            const engine::WeakRef<Node> bound(item);
            if (!notifyItemChange(item, data + 1)) {
                return;
            }
            if (Node* still = bound.Get()) {
                still->SetActive(true);
            }
        } else {
            item->SetActive(false);
        }
    }
    m_curCenterIndex = -1;
    notifyCenter();
}

bool TvScrollRect::notifyItemChange(Node* obj, int index) {
    return CallOut(changeCallback, obj, index);
}

bool TvScrollRect::BindItem(int slot, int dataIndex, bool shown) {
    Node* item = itemArray_[static_cast<size_t>(slot)].Get();
    if (item == nullptr) {
        return true;
    }
    if (!shown) {
        item->SetActive(false);
        return true;
    }
    item->transform()->SetLocalPosition(getLocalPositionByIndex(dataIndex));
    item->SetActive(true);
    return notifyItemChange(item, dataIndex + 1);
}

// --- Recycling ---------------------------------------------------------------------------------------

void TvScrollRect::handleScrollRectValueChange(glm::vec2 /*value*/) {
    RectTransform* content = m_Content.Get();
    if (!isInit_ || content == nullptr) {
        return;
    }
    const glm::vec3 p = content->localPosition();
    const float pitch = ItemPitch();
    if (!(pitch > 0.0f)) {
        return;  // item size or gap changed since the pool was built: no grid to recycle along
    }
    if (m_Horizontal) {
        const float a = p.x + topItemCenterPosX();
        if (a < -pitch / 2.0f) {
            headToTail(TruncateToInt(std::ceil(-a / pitch)));
        } else if (a > pitch / 2.0f) {
            tailToHead(std::ceil(a / pitch));
        }
    } else {
        const float a = p.y - topItemCenterPosY();
        if (a > pitch / 2.0f) {
            headToTail(TruncateToInt(std::ceil(a / pitch)));
        } else if (a < -pitch / 2.0f) {
            tailToHead(std::ceil(-a / pitch));
        }
    }
}

void TvScrollRect::headToTail(int updateCount) {
    const long long steps = static_cast<long long>(updateCount) * PerLine();
    if (steps <= 0) {
        return;
    }
    // Each step rebinds the slot of the top index; a jump of more than the pool rebinds every slot
    // more than once, and only the last pass over the pool stays visible. Skip the passes before it.
    long long done = 0;
    if (steps > itemCount_) {
        done = steps - itemCount_;
        curTopIndex_ += static_cast<int>(done);
    }
    for (; done < steps; ++done) {
        const int slot = curTopIndex_ % itemCount_;
        const int data = curTopIndex_ + itemCount_;
        curTopIndex_ += 1;
        if (!BindItem(slot, data, data < totalCount)) {
            return;
        }
    }
}

void TvScrollRect::tailToHead(float updateCount) {
    const float steps = static_cast<float>(PerLine()) * updateCount;
    float done = 0.0f;
    // As in headToTail, only the last pass over the pool stays visible. The walk ends at the top
    // of the list, so the visible pass is the last one before the walk ends.
    const int walked = std::min(TruncateToInt(steps), curTopIndex_);
    if (walked > itemCount_) {
        curTopIndex_ -= walked - itemCount_;
        done = static_cast<float>(walked - itemCount_);
    }
    while (done < steps) {
        const int data = curTopIndex_ - 1;
        if (data < 0) {
            return;  // the top of the list
        }
        const int slot = ((data % itemCount_) + itemCount_) % itemCount_;
        curTopIndex_ -= 1;
        done += 1.0f;
        if (!BindItem(slot, data, data < totalCount)) {
            return;
        }
    }
}

#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Glm.h"
#include "engine/math/Rect.h"
#include "engine/scene/WeakRef.h"
#include "engine/ui/DrivenRectTransformTracker.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ICanvasElement.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
class Node;
class RectTransform;
}  // namespace engine

// The scroll view of every long list and paged view: a content rect dragged, flung and wheeled
// through a viewport, with inertia and an elastic or hard stop at the edges. On top of the
// scrolling it keeps a pool of items cloned from a template, just enough to cover the viewport plus
// one line, and rebinds them as the content moves; optionally it glides the item nearest the view
// centre into the centre and reports it.
//
// Scrolling (input, per-frame motion, normalized positions) is in TvScrollRect.cpp, the pool and
// its recycling in TvScrollRectItems.cpp, the centring in TvScrollRectCentring.cpp. Positions are in the view
// rect's local space; the per-frame step runs in LateUpdate, after every Update of the frame, on unscaled
// time.
//
// Indices handed to the callbacks and returned by Next/Previous are one-based; inside they are
// zero-based.
class TvScrollRect final : public engine::UIBehaviour,
                           public engine::IInitializePotentialDragHandler,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler,
                           public engine::IScrollHandler,
                           public engine::ICanvasElement,
                           public engine::ILayoutElement,
                           public engine::ILayoutGroup {
    ENGINE_COMPONENT(TvScrollRect)

  public:
    enum class MovementType : std::int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    using ScrollRectEvent = engine::UIEvent<glm::vec2>;
    // (item node, one-based pool slot or data index)
    using ItemCallback = std::function<void(engine::Node*, int)>;
    // (one-based index of the centred item)
    using CenterCallback = std::function<void(int)>;

    TvScrollRect() = default;

    // --- Configuration ------------------------------------------------------------------
    engine::RectTransform* content() const { return m_Content.Get(); }
    void SetContent(engine::RectTransform* value) { m_Content = value; }
    bool horizontal() const { return m_Horizontal; }
    void SetHorizontal(bool value) { m_Horizontal = value; }
    bool vertical() const { return m_Vertical; }
    void SetVertical(bool value) { m_Vertical = value; }
    MovementType movementType() const { return m_MovementType; }
    void SetMovementType(MovementType value) { m_MovementType = value; }
    float elasticity() const { return m_Elasticity; }
    void SetElasticity(float value) { m_Elasticity = value; }
    bool inertia() const { return m_Inertia; }
    void SetInertia(bool value) { m_Inertia = value; }
    float decelerationRate() const { return m_DecelerationRate; }
    void SetDecelerationRate(float value) { m_DecelerationRate = value; }
    float scrollSensitivity() const { return m_ScrollSensitivity; }
    void SetScrollSensitivity(float value) { m_ScrollSensitivity = value; }
    engine::RectTransform* viewport() const { return m_Viewport.Get(); }
    // Also marks the layout dirty, and the view rect follows the new viewport.
    void SetViewport(engine::RectTransform* value);

    ScrollRectEvent& onValueChanged() { return m_OnValueChanged; }
    glm::vec2 velocity() const { return m_Velocity; }
    void SetVelocity(glm::vec2 value) { m_Velocity = value; }

    // --- Normalized position: 0 = content's left / bottom edge at the view's, 1 = right / top ---
    glm::vec2 normalizedPosition();
    void SetNormalizedPosition(glm::vec2 value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // Moves the content so the axis (0 = x, 1 = y) reads value; a move of 0.01 or less changes
    // nothing, not even the velocity.
    void SetNormalizedPosition(float value, int axis);

    // --- What the UI system calls ---------------------------------------------------------
    bool IsActive() const override;
    void StopMovement() { m_Velocity = glm::vec2(0.0f); }
    void OnScroll(engine::PointerEventData& data) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void SetContentAnchoredPosition(glm::vec2 position);

    void Rebuild(engine::CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    engine::Transform* elementTransform() const override { return transform(); }
    bool IsDestroyed() const override { return Object::IsDestroyed(); }

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return -1.0f; }
    float preferredWidth() const override { return -1.0f; }
    float flexibleWidth() const override { return m_FlexibleWidth; }
    float minHeight() const override { return -1.0f; }
    float preferredHeight() const override { return -1.0f; }
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    // The rect the content scrolls through: the viewport, or this node's own rect.
    engine::RectTransform* viewRect();

    // --- The item pool (public fields: configured on the node, read and written by scripts) ---
    CenterCallback onCenter;
    bool DebugMode = false;
    ItemCallback createCallback;
    ItemCallback changeCallback;
    glm::vec2 itemSpace{0.0f};
    int totalCount = 1;
    int itemNumber = 1;
    bool centerOnChild = false;
    glm::vec2 padding{0.0f};

    // The template of one item: a node (hidden when it sits in a scene) or a node template asset.
    engine::Object* itemTemplate() const { return itemTemplate_.Get(); }
    void SetItemTemplate(engine::Object* value) { itemTemplate_ = value; }

    // Builds the pool on first use, jumps so data index topIdx is the top index (when topIdx >= 0
    // and differs from it), sizes the content for totalCount, rebinds every item and reports the
    // centred one. Throws std::runtime_error, making nothing, when the template, content or
    // viewport is missing or unfit, or when the pool would hold more than kMaxPoolItems.
    void RefreshList(int topIdx = -1);
    static constexpr int kMaxPoolItems = 10000;
    // Sets the destination to the item after (before) the one at the view centre; returns its
    // one-based index. The content moves there over the following frames.
    int Next();
    int Previous();
    // The recycling step, on the value-changed list once the pool exists.
    void handleScrollRectValueChange(glm::vec2 value);

    // Pool state, for tools and tests.
    bool isInit() const { return isInit_; }
    int itemCount() const { return itemCount_; }
    int curTopIndex() const { return curTopIndex_; }
    const std::vector<engine::WeakRef<engine::Node>>& itemArray() const { return itemArray_; }
    engine::Rect itemRect() const { return itemRect_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    // The per-frame step: inertia, elastic return, clamping, the snap, value-changed.
    void LateUpdate() override;

  private:
    // Scrolling (TvScrollRect.cpp).
    void EnsureLayoutHasRebuilt();
    void UpdateBounds();
    engine::Bounds GetBounds();
    glm::vec2 CalculateOffset(glm::vec2 delta);
    void UpdatePrevData();
    void SetDirty();
    void SetDirtyCaching();
    // The view rect's local point under a pointer, through the event's press camera.
    bool LocalCursor(const engine::PointerEventData& eventData, glm::vec2& local);

    // Pool and recycling (TvScrollRectItems.cpp), centring (TvScrollRectCentring.cpp).
    engine::Node* TemplateNode() const;
    void CheckReadyForPool() const;
    static std::string LogNumber(float value);
    // The pool code calls scripts, and a script may destroy this scroll view (or the content, or
    // an item) inside its callback: the functions that call out return false once this is gone.
    bool init();
    void resetContent();
    glm::vec3 getLocalPositionByIndex(int index) const;
    int getIndexByLocalPosition(float x, float y) const;
    int CenterIndex() { return getIndexByLocalPosition(centerX(), centerY()); }
    float topItemCenterPosX() const;
    float topItemCenterPosY() const;
    float centerX();
    float centerY();
    bool notifyItemChange(engine::Node* obj, int index);
    bool BindItem(int slot, int dataIndex, bool shown);
    void headToTail(int updateCount);
    void tailToHead(float updateCount);
    bool notifyCenter();
    bool CenterToChild(glm::vec2& offset);
    bool ReportCenter(int index);
    // Calls a script's callback through a copy, since the script may assign the field it is
    // called through. False when the call destroyed this scroll view.
    template <typename Callback, typename... Args>
    bool CallOut(const Callback& callback, Args... args) {
        if (!callback) {
            return true;
        }
        const engine::WeakRef<TvScrollRect> self(this);
        const Callback call = callback;
        call(args...);
        return self.Get() != nullptr;
    }
    glm::vec2 CenterStep(glm::vec2 offset);
    // `pull` cut to what the content's bounds allow on the scroll axis, so a centring pull never
    // takes the content past an edge that the elastic return would pull it back from.
    glm::vec2 WithinBounds(glm::vec2 pull) const;
    bool Snap(glm::vec2& offset, glm::vec2& position);
    float ItemPitch() const;
    int PerLine() const;

    engine::WeakRef<engine::RectTransform> m_Content;
    bool m_Horizontal = false;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    engine::WeakRef<engine::RectTransform> m_Viewport;

    ScrollRectEvent m_OnValueChanged;
    glm::vec2 m_PointerStartLocalCursor{0.0f};
    glm::vec2 m_ContentStartPosition{0.0f};
    engine::WeakRef<engine::RectTransform> m_ViewRect;
    engine::Bounds m_ContentBounds;
    engine::Bounds m_ViewBounds;
    glm::vec2 m_Velocity{0.0f};
    bool m_Dragging = false;
    glm::vec2 m_PrevPosition{0.0f};
    engine::Bounds m_PrevContentBounds;
    engine::Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    engine::DrivenRectTransformTracker m_Tracker;
    float m_FlexibleWidth = -1.0f;
    glm::vec3 m_Corners[4]{};

    engine::WeakRef<engine::Object> itemTemplate_;
    engine::Rect itemRect_;
    int itemCount_ = 0;
    std::vector<engine::WeakRef<engine::Node>> itemArray_;
    int curTopIndex_ = 0;
    bool isInit_ = false;
    glm::vec2 m_destPos{0.0f};
    int m_curCenterIndex = -1;
};

/*
 * Scrolls a content rect inside a view rect by drag, wheel, inertia or a normalized position. Both
 * rects are kept as bounds in the view's local space, refreshed by UpdateBounds before they are
 * used; CalculateOffset compares them and returns the correction that closes a gap at an edge.
 * Input handlers place the content directly, while LateUpdate springs it back, coasts, samples the
 * drag velocity and reports changes against the state saved by UpdatePrevData. Centring and value
 * callbacks can run script, so weak references are checked after them.
 */
#include "ui/TvScrollRect.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/scene/ObjectFields.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/EventData.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>
#include <limits>

using engine::Bounds;
using engine::PointerEventData;
using engine::RectTransform;

namespace {

bool IsZero(glm::vec2 v) {
    return engine::Approximately(v, glm::vec2(0.0f));
}

bool SameBounds(const Bounds& a, const Bounds& b) {
    return engine::Approximately(a.center(), b.center()) && engine::Approximately(a.extents(), b.extents());
}

bool IsPrimary(const PointerEventData& eventData) {
    return eventData.button == PointerEventData::InputButton::Left;
}

// The pull of an edge dragged past by overStretching: grows with it but never beyond one view.
float RubberDelta(float overStretching, float viewSize) {
    // The fraction starts near 0 and approaches 1, so the result approaches viewSize. With a view
    // of 100, dragging 100 past the edge gives (1 - 1 / 1.55) * 100, about 35.5; the sign follows
    // overStretching.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching > 0.0f ? 1.0f : (overStretching < 0.0f ? -1.0f : 0.0f));
}

}  // namespace

// --- Configuration and state ----------------------------------------------------------------

void TvScrollRect::SetViewport(RectTransform* value) {
    m_Viewport = value;
    // The cached view rect would otherwise keep naming the rect resolved before.
    m_ViewRect = nullptr;
    SetDirtyCaching();
}

// Resolved on first use: the viewport if one is set, otherwise this node's own rect. If the cached
// rect is destroyed, the weak reference reads null and the choice is made again.
RectTransform* TvScrollRect::viewRect() {
    if (RectTransform* cached = m_ViewRect.Get()) {
        return cached;
    }
    m_ViewRect = m_Viewport.Get() != nullptr ? m_Viewport.Get() : rectTransform();
    return m_ViewRect.Get();
}

bool TvScrollRect::IsActive() const {
    // Requiring content here is what lets the scroll and drag handlers use m_Content without a
    // null test once IsActive has passed.
    return UIBehaviour::IsActive() && m_Content.Get() != nullptr;
}

void TvScrollRect::OnEnable() {
    UIBehaviour::OnEnable();
    // Queues a rebuild, whose PostLayout step takes the first bounds.
    engine::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void TvScrollRect::OnDisable() {
    engine::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    // After being enabled again, the layout may have changed, so the next use must wait for or
    // force a new rebuild.
    m_HasRebuiltLayout = false;
    m_Tracker.Clear();
    m_Velocity = glm::vec2(0.0f);
    engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

// Asks for a layout pass only. SetDirtyCaching also registers this element, so that its own
// Rebuild runs and the saved bounds are taken afresh.
void TvScrollRect::SetDirty() {
    if (!IsActive()) {
        return;
    }
    engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void TvScrollRect::SetDirtyCaching() {
    if (!IsActive()) {
        return;
    }
    engine::CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    engine::LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

// --- Rebuild and layout -----------------------------------------------------------------------

void TvScrollRect::Rebuild(engine::CanvasUpdate executing) {
    // Sizes are final only after layout; bounds taken in an earlier step could describe the old
    // content.
    if (executing != engine::CanvasUpdate::PostLayout) {
        return;
    }
    UpdateBounds();
    // Makes the rebuilt state the baseline, so LateUpdate does not report a shift made by the
    // layout as scrolling.
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void TvScrollRect::SetLayoutHorizontal() {
    m_Tracker.Clear();
}

void TvScrollRect::SetLayoutVertical() {
    const engine::Rect view = viewRect()->rect();
    m_ViewBounds = Bounds(glm::vec3(view.center(), 0.0f), glm::vec3(view.size(), 0.0f));
    m_ContentBounds = GetBounds();
}

// Gives callers valid sizes before the first rebuild. The second condition prevents a forced
// update from inside a running rebuild, which would re-enter it.
void TvScrollRect::EnsureLayoutHasRebuilt() {
    if (!m_HasRebuiltLayout && !engine::CanvasUpdateRegistry::IsRebuildingLayout()) {
        engine::Canvas::ForceUpdateCanvases();
    }
}

// --- Bounds -------------------------------------------------------------------------------------

void TvScrollRect::UpdateBounds() {
    const engine::Rect view = viewRect()->rect();
    // The centre is taken from the rect because it lies away from the local origin unless the
    // pivot is in the middle.
    m_ViewBounds = Bounds(glm::vec3(view.center(), 0.0f), glm::vec3(view.size(), 0.0f));
    m_ContentBounds = GetBounds();
    RectTransform* content = m_Content.Get();
    if (content == nullptr) {
        return;
    }
    // A content smaller than the view grows away from its pivot, so it rests against the edge
    // the pivot names (a top-left pivot keeps a short list at the top).
    glm::vec3 size = m_ContentBounds.size();
    glm::vec3 center = m_ContentBounds.center();
    const glm::vec3 excess = m_ViewBounds.size() - size;
    if (excess.x > 0.0f) {
        // Moving the centre by the excess times the pivot's distance from 0.5 keeps the pivot's
        // edge still while the size grows. On y, with a view of 100, content from 40 to 100 and
        // pivot 1, the excess is 40, the centre goes from 70 to 50 and the bounds become 0 to 100,
        // with the top unchanged.
        center.x -= excess.x * (content->pivot().x - 0.5f);
        size.x = m_ViewBounds.size().x;
    }
    if (excess.y > 0.0f) {
        center.y -= excess.y * (content->pivot().y - 0.5f);
        size.y = m_ViewBounds.size().y;
    }
    m_ContentBounds.SetSize(size);
    m_ContentBounds.SetCenter(center);
}

// Measures the content as an axis-aligned box in view space, going through world corners so that
// scale, rotation and parents between the two rects are accounted for. Without content the result
// is a default Bounds.
Bounds TvScrollRect::GetBounds() {
    RectTransform* content = m_Content.Get();
    if (content == nullptr) {
        return Bounds();
    }
    constexpr float kMax = std::numeric_limits<float>::max();
    // The extremes are reversed so that the first corner replaces both.
    glm::vec3 min(kMax);
    glm::vec3 max(-kMax);
    content->GetWorldCorners(m_Corners);
    const glm::mat4 toLocal = viewRect()->worldToLocalMatrix();
    for (const glm::vec3& corner : m_Corners) {
        const glm::vec3 local = glm::vec3(toLocal * glm::vec4(corner, 1.0f));
        min = glm::min(local, min);
        max = glm::max(local, max);
    }
    Bounds bounds(min, glm::vec3(0.0f));
    bounds.Encapsulate(max);
    return bounds;
}

// Returns how far the content must still move, after a planned move by delta, to leave no gap at a
// view edge. With the view starting at 0, content starting at 10 and a delta of 5, offset.x is
// -15. UpdateBounds has made the content at least as large as the view, so an axis cannot have a
// gap on both sides. Locked axes stay at 0 before CenterStep.
glm::vec2 TvScrollRect::CalculateOffset(glm::vec2 delta) {
    glm::vec2 offset(0.0f);
    // Returns ahead of CenterStep, so unrestricted movement gets no centring either.
    if (m_MovementType == MovementType::Unrestricted) {
        return offset;
    }
    const glm::vec2 min(m_ContentBounds.min());
    const glm::vec2 max(m_ContentBounds.max());
    const glm::vec2 viewMin(m_ViewBounds.min());
    const glm::vec2 viewMax(m_ViewBounds.max());
    if (m_Horizontal) {
        if (viewMin.x < min.x + delta.x) {
            offset.x = viewMin.x - (min.x + delta.x);
        } else if (viewMax.x > max.x + delta.x) {
            offset.x = viewMax.x - (max.x + delta.x);
        }
    }
    if (m_Vertical) {
        if (viewMax.y > max.y + delta.y) {
            offset.y = viewMax.y - (max.y + delta.y);
        } else if (viewMin.y < min.y + delta.y) {
            offset.y = viewMin.y - (min.y + delta.y);
        }
    }
    // This step can call script that destroys the scroll view or its content; callers must check
    // both before using them again.
    return CenterStep(offset);
}

void TvScrollRect::UpdatePrevData() {
    RectTransform* content = m_Content.Get();
    m_PrevPosition = content != nullptr ? content->anchoredPosition() : glm::vec2(0.0f);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// The single place where dragging, wheel and inertia move the content. A locked axis keeps its
// current value whatever the caller computed, and the bounds are refreshed only after a real move.
void TvScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* content = m_Content.Get();
    if (content == nullptr) {
        return;
    }
    const glm::vec2 current = content->anchoredPosition();
    if (!m_Horizontal) {
        position.x = current.x;
    }
    if (!m_Vertical) {
        position.y = current.y;
    }
    if (!engine::Approximately(position, current)) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

// --- Input ----------------------------------------------------------------------------------------

bool TvScrollRect::LocalCursor(const PointerEventData& eventData, glm::vec2& local) {
    // Uses the view's space, the same as the bounds, and the camera of the press. False means the
    // pointer has no point on the view's plane.
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        viewRect(), eventData.position, eventData.pressEventCamera(), local);
}

void TvScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActive()) {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // The wheel's y runs against the content's: a scrollDelta.y of -3 moves the content up by 3
    // times the sensitivity.
    glm::vec2 delta(data.scrollDelta.x, -data.scrollDelta.y);
    // A list that moves along one axis takes the wheel's larger component along it.
    if (m_Vertical && !m_Horizontal) {
        // For example, a scrollDelta of (5, 2) becomes (5, -2) and then (0, 5) for a vertical
        // list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) {
            delta.y = delta.x;
        }
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) {
            delta.x = delta.y;
        }
        delta.y = 0.0f;
    }
    const glm::vec2 anchored = m_Content->anchoredPosition();
    glm::vec2 position = anchored + delta * m_ScrollSensitivity;
    // Only clamped movement is corrected here; elastic content may overshoot and is drawn back by
    // LateUpdate.
    if (m_MovementType == MovementType::Clamped) {
        const engine::WeakRef<TvScrollRect> self(this);
        position += CalculateOffset(position - anchored);
        if (!self) {
            return;  // a centre callback destroyed the scroll view
        }
    }
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void TvScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (!IsPrimary(eventData)) {
        return;
    }
    // A touch stops a coasting list.
    m_Velocity = glm::vec2(0.0f);
}

void TvScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!IsPrimary(eventData) || !IsActive()) {
        return;
    }
    UpdateBounds();
    m_PointerStartLocalCursor = glm::vec2(0.0f);
    if (!LocalCursor(eventData, m_PointerStartLocalCursor)) {
        m_PointerStartLocalCursor = glm::vec2(0.0f);
    }
    // Together with the start cursor this is the fixed origin from which OnDrag measures.
    m_ContentStartPosition = m_Content->anchoredPosition();
    m_Dragging = true;
}

void TvScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (!IsPrimary(eventData)) {
        return;
    }
    // The velocity is left alone, and LateUpdate goes on coasting with what it sampled during the
    // drag.
    m_Dragging = false;
}

void TvScrollRect::OnDrag(PointerEventData& eventData) {
    if (!IsPrimary(eventData) || !IsActive()) {
        return;
    }
    glm::vec2 localCursor(0.0f);
    if (!LocalCursor(eventData, localCursor)) {
        return;
    }
    UpdateBounds();
    // Measured from the start of the drag, not from the last event, so corrections at an edge do
    // not build up. With a start cursor of 10, a cursor of 40 and content that began at 100, the
    // target is 130.
    glm::vec2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    const engine::WeakRef<TvScrollRect> self(this);
    // CalculateOffset expects a move relative to where the content is now, hence the subtraction.
    const glm::vec2 offset = CalculateOffset(position - m_Content->anchoredPosition());
    if (!self || m_Content.Get() == nullptr) {
        return;  // a centre callback destroyed the scroll view or its content
    }
    position += offset;
    if (m_MovementType == MovementType::Elastic) {
        const glm::vec2 viewSize(m_ViewBounds.size());
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] != 0.0f) {
                // Adding the offset put the content exactly at the edge; this lets it past by the
                // damped amount. With a view of 100 and an overshoot of 100, the offset is -100
                // and the content ends about 35.5 beyond the edge.
                position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
            }
        }
    }
    SetContentAnchoredPosition(position);
}

// --- The per-frame step ----------------------------------------------------------------------------

void TvScrollRect::LateUpdate() {
    if (m_Content.Get() == nullptr) {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Unscaled time keeps the list moving while the game's time scale is 0.
    const float dt = engine::Time::unscaledDeltaTime();
    // The centring step may call the script, which may destroy this or the content.
    const engine::WeakRef<TvScrollRect> self(this);
    glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    RectTransform* content = self ? m_Content.Get() : nullptr;
    if (content == nullptr) {
        return;
    }
    // During a drag the pointer decides the position, so neither spring nor inertia may act.
    if (!m_Dragging && (!IsZero(offset) || !IsZero(m_Velocity))) {
        const glm::vec2 anchored = content->anchoredPosition();
        glm::vec2 position = anchored;
        for (int axis = 0; axis < 2; ++axis) {
            if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = m_Velocity[axis];
                // The spring's target is the edge itself. The velocity goes in and comes back out,
                // so a coasting list flows into the spring without a jump in speed.
                position[axis] = engine::Mathf::SmoothDamp(anchored[axis], anchored[axis] + offset[axis],
                                                           speed, m_Elasticity, engine::Mathf::Infinity, dt);
                m_Velocity[axis] = speed;
            } else if (m_Inertia) {
                // The rate is what remains after one second, so the decay does not depend on the
                // frame rate: with a rate of 0.25, a speed of 500 is 250 after half a second.
                m_Velocity[axis] *= std::pow(m_DecelerationRate, dt);
                // Repeated multiplication never quite reaches zero; the cut-off ends the motion
                // and lets later frames skip this block.
                if (std::fabs(m_Velocity[axis]) < 1.0f) {
                    m_Velocity[axis] = 0.0f;
                }
                position[axis] += m_Velocity[axis] * dt;
            } else {
                m_Velocity[axis] = 0.0f;
            }
        }
        if (!IsZero(m_Velocity)) {
            if (m_MovementType == MovementType::Clamped) {
                // Tests the planned position instead of the current one, so a fast list stops at
                // the edge within this frame.
                offset = CalculateOffset(position - anchored);
                if (!self || m_Content.Get() == nullptr) {
                    return;
                }
                position += offset;
            }
            Snap(offset, position);
            SetContentAnchoredPosition(position);
        }
    }
    // A zero frame time would divide by zero below.
    if (m_Dragging && m_Inertia && dt > 0.0f) {
        const glm::vec2 sampled = (content->anchoredPosition() - m_PrevPosition) / dt;
        // Moves towards the newest sample by ten times the frame time, at most fully, which
        // smooths a jerky pointer. From rest, a sample of 500 at a frame time of 0.02 has weight
        // 0.2 and gives 100; from 0.1 upwards the sample replaces the old velocity.
        m_Velocity = m_Velocity + (sampled - m_Velocity) * engine::Mathf::Clamp(dt * 10.0f, 0.0f, 1.0f);
    }
    if (!SameBounds(m_ViewBounds, m_PrevViewBounds) || !SameBounds(m_ContentBounds, m_PrevContentBounds) ||
        !engine::Approximately(content->anchoredPosition(), m_PrevPosition)) {
        m_OnValueChanged.Invoke(normalizedPosition());
        if (self) {
            // Saved after the callback, so a move made by a listener is part of the new baseline
            // and is not reported again in the next frame.
            UpdatePrevData();
        }
    }
}

// --- Normalized position -----------------------------------------------------------------------------

glm::vec2 TvScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void TvScrollRect::SetNormalizedPosition(glm::vec2 value) {
    // Each axis is set on its own, since the call refreshes bounds and clears velocity per axis.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float TvScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    const float contentWidth = m_ContentBounds.size().x;
    const float viewWidth = m_ViewBounds.size().x;
    // With nothing to scroll there is no distance to divide by, so the answer is one end or the
    // other.
    if (contentWidth <= viewWidth) {
        return m_ViewBounds.min().x > m_ContentBounds.min().x ? 1.0f : 0.0f;
    }
    // The part hidden on the left over the whole hidden width: content of 300 in a view of 100,
    // with 50 hidden on the left, gives 0.25. An overshoot gives values outside 0 to 1.
    return (m_ViewBounds.min().x - m_ContentBounds.min().x) / (contentWidth - viewWidth);
}

float TvScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    const float contentHeight = m_ContentBounds.size().y;
    const float viewHeight = m_ViewBounds.size().y;
    if (contentHeight <= viewHeight) {
        return m_ViewBounds.min().y > m_ContentBounds.min().y ? 1.0f : 0.0f;
    }
    // Measured from the lower edges, so 0 is the bottom of the content and 1 its top.
    return (m_ViewBounds.min().y - m_ContentBounds.min().y) / (contentHeight - viewHeight);
}

// The inverse of the two getters, with axis 0 for x and 1 for y; any other axis is ignored. The
// value is not limited to 0 to 1.
void TvScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* content = m_Content.Get();
    if (content == nullptr || axis < 0 || axis > 1) {
        return;
    }
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
    const float wantedMin = m_ViewBounds.min()[axis] - value * hidden;
    glm::vec3 local = content->localPosition();
    // Shifts the content by the distance between its wanted and present lower bound. With a view
    // minimum of 0, 200 hidden and a value of 0.25, the wanted minimum is -50; content now at 0
    // moves by -50.
    const float target = local[axis] + wantedMin - m_ContentBounds.min()[axis];
    if (std::fabs(local[axis] - target) > 0.01f) {
        local[axis] = target;
        content->SetLocalPosition(local);
        // Otherwise an earlier fling would carry the content away from the position just set.
        m_Velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

// The fields a content author sets on the node, by their script names. The callbacks and the
// run-time state are not saved.
TV_REFLECT(TvScrollRect, "TvScrollRect", engine::UIBehaviour) {
    using S = TvScrollRect;
    using M = S::MovementType;
    // Property entries go through their accessors, so a viewport set this way also drops the
    // cached view rect; Field entries are written straight to the member.
    type.Enum<M>("MovementType",
                 {{"Unrestricted", M::Unrestricted}, {"Elastic", M::Elastic}, {"Clamped", M::Clamped}})
        .Property("content", &S::content, &S::SetContent)
        .Property("horizontal", &S::horizontal, &S::SetHorizontal)
        .Property("vertical", &S::vertical, &S::SetVertical)
        .Property("movementType", &S::movementType, &S::SetMovementType)
        .Property("elasticity", &S::elasticity, &S::SetElasticity)
        .Property("inertia", &S::inertia, &S::SetInertia)
        .Property("decelerationRate", &S::decelerationRate, &S::SetDecelerationRate)
        .Property("scrollSensitivity", &S::scrollSensitivity, &S::SetScrollSensitivity)
        .Property("viewport", &S::viewport, &S::SetViewport)
        .Field("DebugMode", &S::DebugMode)
        .Property("itemTemplate", &S::itemTemplate, &S::SetItemTemplate)
        .Field("itemSpace", &S::itemSpace)
        .Field("totalCount", &S::totalCount)
        .Field("itemNumber", &S::itemNumber)
        .Field("centerOnChild", &S::centerOnChild)
        .Field("padding", &S::padding);
}

// The centring of TvScrollRect: reporting the item at the view centre, the pull towards it (or
// towards the destination of Next/Previous) and the snap that lands the content on it.
#include "engine/core/Log.h"
#include "engine/math/Vector.h"
#include "engine/scene/RectTransform.h"
#include "ui/TvScrollRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// The log's number form: integral values without a fraction, others with up to 7 digits.
std::string TvScrollRect::LogNumber(float value) {
    char text[32];
    if (std::fabs(value) < 1e9f && value == std::trunc(value)) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    }
    return text;
}

// Raises onCenter with a newly centred index; without onCenter the index is not remembered.
bool TvScrollRect::ReportCenter(int index) {
    if (index == m_curCenterIndex || !onCenter) {
        return true;
    }
    if (!CallOut(onCenter, index + 1)) {
        return false;
    }
    m_curCenterIndex = index;
    return true;
}

bool TvScrollRect::notifyCenter() {
    return ReportCenter(CenterIndex());
}

bool TvScrollRect::CenterToChild(glm::vec2& offset) {
    if (!centerOnChild) {
        return true;
    }
    const int index = CenterIndex();
    if (!ReportCenter(index)) {
        return false;
    }
    const glm::vec3 center = getLocalPositionByIndex(index);
    const glm::vec2 pull = WithinBounds(glm::vec2(centerX() - center.x, centerY() - center.y));
    if (m_Vertical) {
        offset.y = pull.y;
    } else {
        offset.x = pull.x;
    }
    return true;
}

glm::vec2 TvScrollRect::WithinBounds(glm::vec2 pull) const {
    const glm::vec2 min(m_ContentBounds.min());
    const glm::vec2 max(m_ContentBounds.max());
    const glm::vec2 viewMin(m_ViewBounds.min());
    const glm::vec2 viewMax(m_ViewBounds.max());
    // A content smaller than its view keeps the edge CalculateOffset holds: left, or top.
    if (m_Horizontal) {
        pull.x = std::min(viewMin.x - min.x, std::max(viewMax.x - max.x, pull.x));
    }
    if (m_Vertical) {
        pull.y = std::max(viewMax.y - max.y, std::min(viewMin.y - min.y, pull.y));
    }
    return pull;
}

glm::vec2 TvScrollRect::CenterStep(glm::vec2 offset) {
    // Before the pool exists there is no grid to centre on.
    if (!isInit_) {
        return offset;
    }
    if (m_Dragging || !engine::Approximately(offset, glm::vec2(0.0f))) {
        notifyCenter();
        return offset;
    }
    if (engine::Approximately(m_destPos, glm::vec2(0.0f))) {
        CenterToChild(offset);
        return offset;
    }
    const glm::vec2 wanted(centerX() - m_destPos.x, centerY() - m_destPos.y);
    offset = WithinBounds(wanted);
    // A destination the edge keeps from the centre (the list shrank under it, or it lies in the
    // last view) is given up where the edge stops the content, never fought for.
    if (engine::Magnitude(offset) < 0.1f || engine::Magnitude(wanted - offset) >= 0.1f) {
        m_destPos = glm::vec2(0.0f);
    }
    return offset;
}

bool TvScrollRect::Snap(glm::vec2& offset, glm::vec2& position) {
    if (!isInit_ || !centerOnChild || engine::Magnitude(offset) >= 0.5f ||
        engine::Magnitude(m_Velocity) >= 0.5f) {
        return false;
    }
    m_Velocity = glm::vec2(0.0f);
    offset = glm::vec2(0.0f);
    const int index = CenterIndex();
    const glm::vec3 center = getLocalPositionByIndex(index);
    const float cx = centerX();
    const float cy = centerY();
    position = m_Content->anchoredPosition() + WithinBounds(glm::vec2(cx - center.x, cy - center.y));
    engine::Log::Info("index " + std::to_string(index) + " pos.x " + LogNumber(center.x) + " pos.y " +
                      LogNumber(center.y));
    engine::Log::Info("centerX " + LogNumber(cx) + " centerY " + LogNumber(cy));
    return true;
}

int TvScrollRect::Next() {
    const int index = CenterIndex();
    const int next = index < totalCount - 1 ? index + 1 : totalCount - 1;
    m_destPos = glm::vec2(getLocalPositionByIndex(next));
    return next + 1;
}

int TvScrollRect::Previous() {
    const int index = CenterIndex();
    const int previous = index > 0 ? index - 1 : 0;
    m_destPos = glm::vec2(getLocalPositionByIndex(previous));
    return previous + 1;
}

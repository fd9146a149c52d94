/*
 * Keeps one process-wide list of who drives which fields of which rect, and answers questions from
 * it. A tracker holds no records itself, only an id: Add writes or widens a row under that id,
 * Clear removes those rows, and the static queries scan the rows of every tracker. Rows whose
 * driver or rect is gone are skipped by the queries and swept out by the next Clear of any
 * tracker.
 */
#include "engine/ui/DrivenRectTransformTracker.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/WeakRef.h"

#include <algorithm>

namespace engine {
namespace {

struct Record {
    std::uint32_t tracker;
    WeakRef<Object> driver;
    WeakRef<RectTransform> rect;
    DrivenTransformProperties properties;

    bool live() const { return driver.Get() != nullptr && rect.Get() != nullptr; }
};

// One table for every tracker: few components drive rects, and the questions are asked about a
// rect, across trackers.
struct Records {
    std::vector<Record> list;
    // Ids only count up: a reset empties the list but leaves this alone, so a tracker that
    // outlives the reset does not share its id with a newer one.
    std::uint32_t nextTracker = 1;

    Records() {
        Runtime::AddResetHandler([this] { list.clear(); });
    }
};

// Never destroyed: components (and their trackers) may outlive static destruction order.
Records& Table() {
    static Records* records = new Records();
    return *records;
}

}  // namespace

DrivenRectTransformTracker::DrivenRectTransformTracker() : id_(Table().nextTracker++) {}

DrivenRectTransformTracker::~DrivenRectTransformTracker() {
    Clear();
}

void DrivenRectTransformTracker::Add(const Object* driver, RectTransform* rect,
                                     DrivenTransformProperties properties) {
    if (driver == nullptr || rect == nullptr || properties == DrivenTransformProperties::None) {
        return;
    }
    std::vector<Record>& list = Table().list;
    const WeakRef<Object> driverRef(driver);
    const WeakRef<RectTransform> rectRef(rect);
    for (Record& record : list) {
        if (record.tracker == id_ && record.driver == driverRef && record.rect == rectRef) {
            // Widens the existing row instead of adding a second: AnchoredPositionX (2) and then
            // SizeDeltaX (4096) leave one row holding 4098.
            record.properties = record.properties | properties;
            return;
        }
    }
    list.push_back({id_, driverRef, rectRef, properties});
}

void DrivenRectTransformTracker::Clear() {
    std::vector<Record>& list = Table().list;
    std::erase_if(list, [this](const Record& record) { return record.tracker == id_ || !record.live(); });
}

int DrivenRectTransformTracker::count() const {
    const std::vector<Record>& list = Table().list;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [this](const Record& record) {
        return record.tracker == id_ && record.live();
    }));
}

DrivenTransformProperties DrivenRectTransformTracker::DrivenProperties(const RectTransform* rect) {
    const WeakRef<RectTransform> rectRef(rect);
    DrivenTransformProperties driven = DrivenTransformProperties::None;
    for (const Record& record : Table().list) {
        if (record.rect == rectRef && record.live()) {
            driven = driven | record.properties;
        }
    }
    return driven;
}

Object* DrivenRectTransformTracker::DrivenBy(const RectTransform* rect) {
    const WeakRef<RectTransform> rectRef(rect);
    // Rows keep the order in which they were added, so with several drivers the earliest one still
    // alive is returned.
    for (const Record& record : Table().list) {
        if (record.rect == rectRef && record.live()) {
            return record.driver.Get();
        }
    }
    return nullptr;
}

void DrivenRectTransformTracker::ClearAll() {
    Table().list.clear();
}

}  // namespace engine

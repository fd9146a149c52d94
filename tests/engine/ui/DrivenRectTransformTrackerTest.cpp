/*
 * Checks the records of which object drives which RectTransform properties. Each tracker holds its
 * own records, while the static queries combine those of the live trackers. A record ends when its
 * tracker is cleared or destroyed, or when the driver or the driven rect is destroyed.
 */
#include "engine/ui/DrivenRectTransformTracker.h"

#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "tests/engine/runtime/EngineFixture.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

using Driven = DrivenTransformProperties;

class DrivenRectTransformTrackerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        group = Node::Create("Group")->AddComponent<RectTransform>();
        child = Node::Create("Child")->AddComponent<RectTransform>();
        child->SetParent(group, false);
    }

    RectTransform* group = nullptr;
    RectTransform* child = nullptr;
};

TEST_F(DrivenRectTransformTrackerTest, RecordsWhoDrivesWhichFieldsUntilCleared) {
    DrivenRectTransformTracker tracker;
    tracker.Add(group, child, Driven::AnchoredPosition);
    // A second Add for the same pair extends the existing record: the flags are combined and the
    // count stays at 1.
    tracker.Add(group, child, Driven::SizeDeltaX);
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(child),
              Driven::AnchoredPosition | Driven::SizeDeltaX);
    EXPECT_EQ(DrivenRectTransformTracker::DrivenBy(child), group);
    EXPECT_EQ(tracker.count(), 1);
    // Being a driver doesn't mark the group itself as driven.
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(group), Driven::None);
    tracker.Clear();
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(child), Driven::None);
    EXPECT_EQ(DrivenRectTransformTracker::DrivenBy(child), nullptr);
}

TEST_F(DrivenRectTransformTrackerTest, TrackersKeepTheirOwnRecordsAndCopiesStartEmpty) {
    DrivenRectTransformTracker first;
    DrivenRectTransformTracker second;
    first.Add(group, child, Driven::Pivot);
    second.Add(child, child, Driven::SizeDelta);
    // A copy takes over no records, so each record keeps a single owner.
    const DrivenRectTransformTracker copy = first;
    EXPECT_EQ(copy.count(), 0);
    // Only the Pivot record goes; the SizeDelta that second holds for the same child must survive.
    first.Clear();
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(child), Driven::SizeDelta);
    {
        DrivenRectTransformTracker scoped;
        scoped.Add(group, group, Driven::Anchors);
    }
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(group), Driven::None);  // gone with its tracker
}

TEST_F(DrivenRectTransformTrackerTest, ADestroyedDriverOrRectDropsOut) {
    DrivenRectTransformTracker tracker;
    // The child is the driver in one record and the driven rect in the other, so destroying it has
    // to remove both. Afterwards its pointer dangles, which is why only the group is queried.
    tracker.Add(child, group, Driven::Scale);
    tracker.Add(group, child, Driven::Rotation);
    Object::DestroyImmediate(child->node());
    EXPECT_EQ(DrivenRectTransformTracker::DrivenProperties(group), Driven::None);
    EXPECT_EQ(tracker.count(), 0);
    // A null driver adds no record.
    tracker.Add(nullptr, group, Driven::All);
    EXPECT_EQ(tracker.count(), 0);
}

}  // namespace
}  // namespace engine::test

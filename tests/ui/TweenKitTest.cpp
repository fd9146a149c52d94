// The game's tweens through the real frame loop: the counting label, the reel, the curve mover,
// the group and the fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cinematics/curves/Curve.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/ui/TweenTestSupport.h"
#include "ui/TweenCurve.h"
#include "ui/TweenFillAmount.h"
#include "ui/TweenGroup.h"
#include "ui/TweenNumber.h"
#include "ui/TweenPosition.h"
#include "ui/TweenScrollItem.h"

namespace ui_test {
namespace {

using engine::Node;

// Checks the tweens by the label text, positions, fill and callbacks they produce, either through
// timed frames or by calling OnUpdate with a chosen factor. A tween that is merely enabled spends
// its first frame on starting at factor 0, while after PlayForward the next frame already advances
// it. The expected numbers depend on that difference. Several tests set the fields first and then
// call Awake or enable the tween, because that is when the component takes up its items or
// children.
class TweenKitTest : public engine::test::EngineFixture {};

TEST_F(TweenKitTest, ACountFromZeroShowsOneAsSoonAsItLeavesZero) {
    Node* score = Node::Create("score");
    auto* label = score->AddComponent<engine::Text>();
    auto* count = score->AddComponent<TweenNumber>();
    count->from = 0.0f;
    count->to = 10.0f;
    count->duration = 1.0f;
    Step(0.05);  // the play starts: factor 0
    EXPECT_EQ(label->text(), "0");
    Step(0.05);  // factor 0.05: 0.5 rounds up
    EXPECT_EQ(label->text(), "1");
    // Stepping until the tween disables itself avoids counting frames, since adding 0.05
    // repeatedly is not exact in floating point.
    StepUntil([&] { return !count->enabled(); }, 0.05);
    EXPECT_EQ(label->text(), "10");
}

TEST_F(TweenKitTest, NumbersAreWrittenAndReadInTheInvariantForm) {
    struct Case {
        float number;
        bool isInteger;
        const char* text;
    };
    // With the flag false there are two decimals, and a tiny negative number must not become
    // "-0.00". With it true the number is rounded up, not to the nearest: 9.2 gives 10, -9.8 gives
    // -9 and -0.4 gives 0 without a sign. A large number is written without an exponent.
    const Case cases[] = {
        {3.14159f, false, "3.14"}, {2.0f, false, "2.00"}, {-0.001f, false, "0.00"},   {9.2f, true, "10"},
        {-9.8f, true, "-9"},       {-0.4f, true, "0"},    {1e9f, true, "1000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TweenNumber::Format(c.number, c.isInteger), c.text) << c.number;
    }
    struct Parsed {
        const char* text;
        float number;
    };
    // Blanks around the number and a single sign are accepted. Text that is not wholly a number
    // gives 0, including "1,5", because a comma is not a decimal separator here.
    const Parsed parsed[] = {{"3.25", 3.25f}, {" 12 ", 12.0f}, {"-4", -4.0f}, {"+5", 5.0f},
                             {"score", 0.0f}, {"", 0.0f},      {"1,5", 0.0f}, {"+-5", 0.0f}};
    for (const Parsed& p : parsed) {
        EXPECT_EQ(TweenNumber::Parse(p.text), p.number) << "'" << p.text << "'";
    }
}

TEST_F(TweenKitTest, TheNumbersStartAndEndComeFromTheLabel) {
    Node* score = Node::Create("score");
    auto* label = score->AddComponent<engine::Text>();
    auto* count = score->AddComponent<TweenNumber>();
    label->SetText("not a number");
    // The 7 is there to be overwritten: an unreadable label must set the start to 0, not leave the
    // old value standing.
    count->from = 7.0f;
    count->SetStartToCurrentValue();
    EXPECT_EQ(count->from, 0.0f);
    label->SetText("42.5");
    count->SetEndToCurrentValue();
    EXPECT_EQ(count->to, 42.5f);
}

// The failure arrives as an error in the log during the frame; Step itself returns normally to the
// test.
TEST_F(TweenKitTest, ACountWithoutALabelFailsOnItsFirstUpdate) {
    engine::ScopedLogCapture log;
    Node::Create("bare")->AddComponent<TweenNumber>();
    Step(0.1);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "no Text on the node"));
}

// The three-item reel of pitch 100 over five items.
struct Reel {
    TweenScrollItem* tween = nullptr;
    std::vector<Node*> items;
    std::vector<std::string> changes;

    // Builds the reel disabled, so that nothing plays before the fields are set, and calls Awake
    // by hand once the items are in the list. The pitch is 90 + 10 = 100 and a full play covers 5
    // * 100 = 500 units. The onChange lambda holds the address of this Reel, so a copy would still
    // report into the first one.
    explicit Reel(int itemCount) {
        Node* root = Node::Create("reel");
        for (int i = 0; i < itemCount; ++i) {
            Node* item = Node::Create("item" + std::to_string(i));
            item->transform()->SetParent(root->transform(), false);
            items.push_back(item);
        }
        tween = root->AddComponent<TweenScrollItem>();
        tween->SetEnabled(false);
        tween->itemSize = 90;
        tween->space = 10;
        tween->scrollCount = 5;
        tween->duration = 1.0f;
        for (Node* item : items) {
            tween->items.emplace_back(item->transform());
        }
        tween->Awake();
        tween->onChange = [this](engine::Transform* item, int index) {
            changes.push_back(item->node()->name() + "=" + std::to_string(index));
        };
    }
    float Y(int i) const { return items[static_cast<size_t>(i)]->transform()->localPosition().y; }
};

// With three items an item that falls more than one pitch below 0 moves up by 3 * 100. At s = 105
// item2 would stand at -105 and so appears at 195. Reaching pitch number k gives the item due for
// it the index k + 2, so item2 gets 3 at the first pitch.
TEST_F(TweenKitTest, TheReelScrollsDownWrapsAndReindexesOneItemPerUpdate) {
    Reel reel(3);
    reel.tween->SetEnabled(true);
    // The bottom item's tag already reads 0: only the others are reported.
    EXPECT_EQ(reel.changes, (std::vector<std::string>{"item0=2", "item1=1"}));
    reel.changes.clear();
    reel.tween->ResetToBeginning();
    reel.tween->PlayForward();
    EXPECT_FLOAT_EQ(reel.Y(0), 200.0f);
    EXPECT_FLOAT_EQ(reel.Y(1), 100.0f);
    EXPECT_FLOAT_EQ(reel.Y(2), 0.0f);

    StepFrames(21, 0.01);  // factor 0.21: s = 105
    EXPECT_NEAR(reel.Y(0), 95.0f, 1e-3f);
    EXPECT_NEAR(reel.Y(1), -5.0f, 1e-3f);
    EXPECT_NEAR(reel.Y(2), 195.0f, 1e-3f);
    EXPECT_EQ(reel.changes, (std::vector<std::string>{"item2=3"}));

    // 500 units at 0.01 s a frame is 5 units each, so no pitch is jumped over and five reports
    // result. At s = 500 the fifth pitch is reached and item1 becomes 7, though its position wraps
    // only beyond -100.
    StepUntil([&] { return !reel.tween->enabled(); }, 0.01);  // at most 5 units a frame
    EXPECT_NEAR(reel.Y(0), 0.0f, 1e-3f);
    EXPECT_NEAR(reel.Y(1), -100.0f, 1e-3f) << "exactly one pitch below: not yet wrapped";
    EXPECT_NEAR(reel.Y(2), 100.0f, 1e-3f);
    EXPECT_EQ(reel.changes,
              (std::vector<std::string>{"item2=3", "item1=4", "item0=5", "item2=6", "item1=7"}));
}

TEST_F(TweenKitTest, AReelMovingSeveralPitchesInOneFrameSkipsTheIndicesBetween) {
    Reel reel(3);
    reel.tween->SetEnabled(true);
    reel.changes.clear();
    reel.tween->PlayForward();
    // Factor 0.8 gives s = 400, which is pitch 4. Only that pitch is reported, as item2=6; the
    // indices 3 to 5 are never seen.
    reel.tween->OnUpdate(0.8f, false);  // four steps at once
    EXPECT_EQ(reel.changes, (std::vector<std::string>{"item2=6"}));
    // The item number wraps into 0 to 2 for negative input as well: -4 + 6 = 2, whereas the %
    // operator in C++ would give -1.
    EXPECT_EQ(reel.tween->GetItemIdx(-4), 2);
    EXPECT_EQ(reel.tween->GetItemIdx(7), 1);
    EXPECT_EQ(reel.tween->GetItemIdx(-2000000000), 1);
    reel.tween->scrollCount = 2000000000;  // far past what an int of steps holds
    // The distance is now 2,000,000,000 * 100 units, beyond a 32-bit int. The update must still
    // add exactly one report.
    reel.tween->OnUpdate(1.0f, false);
    EXPECT_EQ(reel.changes.size(), 2u);
}

TEST_F(TweenKitTest, AReelWithoutItemsDoesNotPlayAndSaysSo) {
    engine::ScopedLogCapture log;
    Reel reel(0);
    reel.tween->SetEnabled(true);
    reel.tween->PlayForward();
    EXPECT_FALSE(reel.tween->enabled());
    StepFrames(3, 0.1);
    // Enabling, playing and three more frames together give a single warning, so the log is not
    // flooded.
    EXPECT_EQ(log->Messages(engine::LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "has no items"));
}

TEST_F(TweenKitTest, TheCurveTweenFollowsItsPathAndHoldsItsEnd) {
    Node* path = Node::Create("path");
    for (float x : {0.0f, 10.0f, 20.0f}) {
        Node* point = Node::Create("p");
        point->transform()->SetParent(path->transform(), false);
        point->transform()->SetLocalPosition({x, 0.0f, 0.0f});
    }
    auto* curve = path->AddComponent<Curve>();
    // Called after the points have been placed, so that the curve is built from their final
    // positions.
    curve->UpdatePoints();
    Node* mover = Node::Create("mover");
    auto* tween = mover->AddComponent<TweenCurve>();
    tween->curve = curve;
    tween->lookAtDirection = true;
    tween->OnUpdate(0.5f, false);
    EXPECT_NEAR(mover->transform()->position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(mover->transform()->forward().x, 1.0f, 1e-4f) << "faces along the path";
    // The factor may exceed 1, but the position along the path is held at 1, so the mover stops at
    // the last point instead of running past it.
    tween->OnUpdate(1.2f, false);  // an overshooting easing
    EXPECT_NEAR(mover->transform()->position().x, 20.0f, 1e-4f);
    EXPECT_EQ(tween->position, 1.0f);
    EXPECT_EQ(tween->value(), 1.2f) << "the value keeps what it was given";

    tween->curve = nullptr;
    mover->transform()->SetLocalEulerAngles({0.0f, 30.0f, 45.0f});
    tween->UpdateCurve(0.5f);
    EXPECT_NEAR(mover->transform()->localEulerAngles().z, 0.0f, 1e-3f)
        << "without a curve it still holds the roll";
    EXPECT_NEAR(mover->transform()->localEulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(TweenKitTest, AGroupPlaysItsNumberedTweensInactiveOnesIncluded) {
    Node* root = Node::Create("panel");
    auto* mine = root->AddComponent<TweenPosition>();
    mine->tweenGroup = 2;
    Node* child = Node::Create("hidden");
    child->transform()->SetParent(root->transform(), false);
    child->SetActive(false);
    auto* hidden = child->AddComponent<TweenPosition>();
    hidden->tweenGroup = 2;
    Node* other = Node::Create("other");
    other->transform()->SetParent(root->transform(), false);
    auto* stranger = other->AddComponent<TweenPosition>();
    stranger->tweenGroup = 1;
    for (TweenPosition* tween : {mine, hidden, stranger}) {
        tween->to = glm::vec3(4.0f, 0.0f, 0.0f);
        // Switched off by hand, so that an enabled tween later on can only be the group's doing.
        tween->SetEnabled(false);
    }
    auto* group = root->AddComponent<TweenGroup>();  // collects now
    group->tweenGroup = 2;
    // Adding the component collected the tweens before its number was set, so Awake is called
    // again to collect those numbered 2. The node's own tween comes before the child's.
    group->Awake();
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[0].Get(), mine);
    EXPECT_EQ(group->children[1].Get(), hidden);

    group->ResetToBeginning();
    group->PlayForward();
    // The hidden tween counts as enabled although its node is inactive, because enabled() is the
    // component's own flag.
    EXPECT_TRUE(mine->enabled() && hidden->enabled());
    EXPECT_FALSE(stranger->enabled());
    StepFrames(3, 0.5);
    EXPECT_EQ(root->transform()->localPosition().x, 4.0f);
    group->PlayReverse();
    group->Stop();
    EXPECT_FALSE(mine->enabled());
}

TEST_F(TweenKitTest, TheFillTweenIsATween) {
    Node* bar = Node::Create("bar");
    auto* image = bar->AddComponent<engine::Image>();
    auto* fill = bar->AddComponent<TvFramework::TweenFillAmount>();
    fill->from = 0.0f;
    fill->to = 1.0f;
    fill->duration = 1.0f;
    // This frame only starts the play at factor 0. The two that follow add 0.5 s of the 1 s, hence
    // a fill of 0.5.
    Step(0.25);
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
}

}  // namespace
}  // namespace ui_test

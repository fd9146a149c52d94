// The small widgets through the real frame loop: the typewriter's steps, the row, the switchers,
// the sprite sheet, the canvas scaler control, the cloner, the shadow and the trigger callback.
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "ui/CanvasScaleControl.h"
#include "ui/NodeBar.h"
#include "ui/SpriteSwitcher.h"
#include "ui/TvCarousel.h"
#include "ui/TvCarouselItem.h"
#include "ui/TvItemCloner.h"
#include "ui/TvShadow.h"
#include "ui/TvSpriteSheet.h"
#include "ui/TvTriggerCallback.h"
#include "ui/TypeWriterEffect.h"

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

namespace ui_test {
namespace {

using engine::test::EngineFixture;

// Adds a sprite maker to the engine fixture. Nodes are built by hand in each test, and Step drives
// the components through their start and update.
class SmallWidgetsTest : public EngineFixture {
  protected:
    // Makes sprites that differ in name and width: frame0 is 2 wide, frame1 is 3 and frame2 is 4,
    // which already spans the 4-pixel sheet. A count above 3 would reach past its edge.
    std::vector<engine::Sprite*> Sprites(int count) {
        engine::Texture2D* sheet = engine::Texture2D::Create(4, 4, "sheet");
        std::vector<engine::Sprite*> sprites;
        for (int i = 0; i < count; ++i) {
            sprites.push_back(engine::Sprite::Create(sheet, engine::Rect{0, 0, 2.0f + i, 2}, {0.5f, 0.5f}));
            sprites.back()->SetName("frame" + std::to_string(i));
        }
        return sprites;
    }
};

TEST_F(SmallWidgetsTest, TokensKeepColourRunsWholeAndAStrayBracketIsOneCharacter) {
    // The run from the opening bracket to the end of its closing tag is one token, so the markup
    // is never shown half typed. The last bracket has no closing tag after it and is cut as plain
    // text.
    const std::vector<std::string> tokens = TypeWriterEffect::Tokenize("ab<color=red>hot</color>c<d");
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "<color=red>hot</color>", "c", "<", "d"}));
    // The cut is by character, not by byte: each of these takes three bytes in UTF-8.
    EXPECT_EQ(TypeWriterEffect::Tokenize("你好"), (std::vector<std::string>{"你", "好"}));
    EXPECT_TRUE(TypeWriterEffect::Tokenize("").empty());
    // The first bracket pairs with the closing tag although another bracket lies between, so the
    // inner one is swallowed by the run.
    EXPECT_EQ(TypeWriterEffect::Tokenize("<a<b</color><c"),
              (std::vector<std::string>{"<a<b</color>", "<", "c"}))
        << "a bracket after the last closing tag is a character again";
    // Many brackets and no closing tag: one character each, cut in one pass (not a search to the
    // end of the text from every bracket, which a long chat line would feel as a stall).
    const std::vector<std::string> brackets = TypeWriterEffect::Tokenize(std::string(300000, '<'));
    // Stops the test on a wrong size, so back() below is not called on an empty vector.
    ASSERT_EQ(brackets.size(), 300000u);
    EXPECT_EQ(brackets.back(), "<");
}

TEST_F(SmallWidgetsTest, TheTypewriterShowsTokensPerStepAndFinishes) {
    engine::Node* node = engine::Node::Create("line");
    auto* label = node->AddComponent<engine::Text>();
    label->SetText("old");
    auto* writer = node->AddComponent<TypeWriterEffect>();
    // Four tokens: a, b, the whole colour run, e. The first frame shows two of them, the next two
    // frames add one each, and the fourth has nothing left to add.
    writer->SetText("ab<color=#ff0000>cd</color>e");
    std::vector<std::string> shown;
    for (int frame = 0; frame < 4; ++frame) {
        Step(0.05);
        shown.push_back(label->text());
    }
    // The first frame runs Start (empties the label) and the first step.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"ab", "ab<color=#ff0000>cd</color>", "ab<color=#ff0000>cd</color>e",
                                        "ab<color=#ff0000>cd</color>e"}));
    EXPECT_FALSE(writer->IsActive());
    EXPECT_EQ(writer->currentPos, 0);

    // Giving a finished writer new text starts it again from the beginning, with two characters
    // after the first step as before.
    writer->SetText("12345");
    Step(0.05);
    EXPECT_EQ(label->text(), "12");
    writer->ShowAll();
    EXPECT_EQ(label->text(), "12") << "ShowAll waits for the next step";
    Step(0.05);
    EXPECT_EQ(label->text(), "12345");
    EXPECT_FALSE(writer->IsActive());
}

TEST_F(SmallWidgetsTest, NodeBarShowsAtMostItsRowAndSpacesIt) {
    auto* bar = engine::Node::Create("bar")->AddComponent<NodeBar>();
    std::vector<engine::Node*> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(engine::Node::Create("item" + std::to_string(i)));
        bar->items.emplace_back(items.back());
    }
    bar->width = 40;
    // The count is clamped to the five items present. Item i sits at i * width, so item 4 is at 4
    // * 40 = 160.
    bar->SetCount(10);
    EXPECT_EQ(bar->count, 5);
    EXPECT_EQ(items[4]->transform()->localPosition(), glm::vec3(160, 0, 0));
    bar->SetCount(2);
    EXPECT_TRUE(items[1]->activeSelf());
    EXPECT_FALSE(items[2]->activeSelf());
    EXPECT_FALSE(items[4]->activeSelf());
    // A negative count is ignored rather than clamped to zero: the row keeps the two items shown
    // by the call before.
    bar->SetCount(-1);
    EXPECT_TRUE(items[1]->activeSelf());
}

TEST_F(SmallWidgetsTest, SpriteSwitcherHidesOnANegativeIndexAndShowsAgain) {
    engine::Node* node = engine::Node::Create("icon");
    auto* image = node->AddComponent<engine::Image>();
    auto* switcher = node->AddComponent<SpriteSwitcher>();
    const std::vector<engine::Sprite*> sprites = Sprites(3);
    switcher->sprites.Set(sprites);
    // Asking for the current index does nothing, even though the image has not been given a sprite
    // yet.
    switcher->SwitchSprite(0);
    EXPECT_EQ(image->sprite(), nullptr) << "index 0 is already shown";
    // A negative index disables the image component; the next valid index enables it again.
    switcher->SwitchSprite(-1);
    EXPECT_FALSE(image->enabled());
    switcher->SwitchSprite(2);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->sprite(), sprites[2]);
    // Valid indices for three sprites are 0 to 2. An index past them changes neither the sprite
    // nor m_Index.
    switcher->SwitchSprite(3);
    EXPECT_EQ(image->sprite(), sprites[2]) << "past the list: ignored";
    EXPECT_EQ(switcher->m_Index, 2);
}

TEST_F(SmallWidgetsTest, SpriteSheetsRunOnSceneTimeAndShowNothingWithoutFrames) {
    engine::Node* node = engine::Node::Create("sheet");
    auto* image = node->AddComponent<engine::Image>();
    auto* sheet = node->AddComponent<TvSpriteSheet>();
    // -1 stands for "no frame", the answer while the sprite list is empty.
    EXPECT_EQ(sheet->FrameAt(1.0f), -1);
    Step(0.1);  // no frames: no error, nothing shown
    EXPECT_EQ(image->sprite(), nullptr);
    const std::vector<engine::Sprite*> sprites = Sprites(3);
    sheet->sprites.Set(sprites);
    sheet->startFrame = 1;
    EXPECT_EQ(sheet->FrameAt(0.0f), 1);
    EXPECT_EQ(sheet->FrameAt(0.25f), 0);  // (1 + 2) mod 3
    // A negative start frame also means no frame. It is not fed into the remainder, where (-1 + 2)
    // mod 3 would have given 1.
    sheet->startFrame = -1;
    EXPECT_EQ(sheet->FrameAt(0.25f), -1);
}

TEST_F(SmallWidgetsTest, OnlyTheFirstCanvasToStartAtAnAspectAdjustsItsScaler) {
    // This is static and outlives a test, so an aspect left by an earlier one could make the first
    // canvas look already handled. No real aspect is negative.
    CanvasScaleControl::lastScale = -1.0f;
    engine::Screen::SetResolution(1200, 600);
    auto* first = engine::Node::Create("first")->AddComponent<engine::CanvasScaler>();
    first->node()->AddComponent<CanvasScaleControl>();
    auto* second = engine::Node::Create("second")->AddComponent<engine::CanvasScaler>();
    // A value the control would not produce here, so an untouched scaler can be told from an
    // adjusted one, which gets 1.
    second->matchWidthOrHeight = 0.3f;
    second->node()->AddComponent<CanvasScaleControl>();
    // Both controls start in this one step at the same aspect, 1200 / 600 = 2. The first adjusts
    // its scaler, and the second then leaves its own alone.
    Step();
    EXPECT_FLOAT_EQ(first->matchWidthOrHeight, 1.0f);
    EXPECT_FLOAT_EQ(second->matchWidthOrHeight, 0.3f);
}

TEST_F(SmallWidgetsTest, TheShadowStaysOnTheGroundAndShrinksWithHeight) {
    engine::Node* hero = engine::Node::Create("hero");
    engine::Node* view = engine::Node::Create("View");
    view->transform()->SetParent(hero->transform());
    // Away from the origin on every axis, so the checks can tell which coordinates the shadow
    // takes from this node and which it does not.
    view->transform()->SetPosition({2, 1.5f, -1});
    auto* shadow = hero->AddComponent<TvShadow>();
    shadow->SetShadow(engine::Node::Create("blob"), 2.0f);
    Step();
    // The blob hangs under the child called "View", not under the hero that carries the component.
    EXPECT_EQ(shadow->shadow()->parent(), view->transform());
    // This is the world position: x and z are those of View, while y is 0.1 instead of View's 1.5.
    // The comparison has a tolerance because the value is worked out through the parent's
    // transform.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(shadow->shadow()->position(), glm::vec3(2, 0.1f, -1), 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(shadow->shadow()->localScale(), glm::vec3(1, 0.5f, 1), 1e-5f)));
}

TEST_F(SmallWidgetsTest, TheClonerReplacesItsRowByName) {
    engine::Node* row = engine::Node::Create("row");
    auto* cloner = row->AddComponent<TvItemCloner>();
    engine::Node* item = engine::Node::Create("template");
    // The template is hidden, yet the copies have to come out active, as checked below.
    item->SetActive(false);
    cloner->cloneItem = item;
    cloner->itemCount = 3;
    cloner->refresh();
    cloner->itemCount = 2;
    // No frame runs between the two refreshes, so the count of 2 below also shows that the three
    // old copies left the row at once and not at the end of a frame.
    cloner->refresh();
    ASSERT_EQ(row->transform()->childCount(), 2);
    // Copies are named from Item0 up, so Item1 is the second one and stands one default spacing of
    // 100 along x. Item2 existed after the first refresh and must be gone.
    engine::Transform* second = row->transform()->Find("Item1");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->node()->activeSelf());
    EXPECT_EQ(second->localPosition(), glm::vec3(100, 0, 0));
    EXPECT_EQ(row->transform()->Find("Item2"), nullptr);
}

TEST_F(SmallWidgetsTest, TheTriggerCallbackHearsOneEnterAndOneExit) {
    engine::Node* volume = engine::Node::Create("volume");
    volume->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    auto* callback = volume->AddComponent<TvTriggerCallback>();
    std::vector<std::string> heard;
    callback->onEnter = [&heard](engine::Component* other) {
        heard.push_back("enter " + other->node()->name());
    };
    callback->onExit = [&heard](engine::Component* other) {
        heard.push_back("exit " + other->node()->name());
    };
    engine::Node* mover = engine::Node::Create("mover");
    mover->AddComponent<engine::SphereCollider>();
    // Kinematic, so the body goes where the loop puts it and is not pushed about by forces.
    mover->AddComponent<engine::Rigidbody>()->isKinematic = true;
    // Walks from x = -3 to x = 3 in steps of 0.5, passing through the volume's centre at i = 6. A
    // step after each move lets physics see every position, and staying inside must not repeat the
    // enter.
    for (int i = 0; i <= 12; ++i) {
        mover->transform()->SetPosition({-3.0f + 0.5f * static_cast<float>(i), 0, 0});
        Step(0.02);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"enter mover", "exit mover"}));
}

TEST_F(SmallWidgetsTest, CarouselItemsFollowTheCurvesAsTheyAreDragged) {
    engine::Node* row = engine::Node::Create("carousel");
    auto* carousel = row->AddComponent<TvCarousel>();
    carousel->width = 200.0f;
    std::vector<TvCarouselItem*> items;
    for (int i = 0; i < 3; ++i) {
        engine::Node* node = engine::Node::Create("card" + std::to_string(i));
        node->AddComponent<engine::RectTransform>()->SetParent(row->transform(), false);
        // The y of 7 is a marker: the carousel may move the cards along x but has to keep this.
        node->transform()->SetLocalPosition({0, 7, 0});
        auto* image = node->AddComponent<engine::Image>();
        // Set before the first step, because the item takes its base colour at Init and later
        // changes only the alpha in these checks.
        image->SetColor(engine::Color(1, 0, 0, 1));
        auto* item = node->AddComponent<TvCarouselItem>();
        item->img = image;
        items.push_back(item);
        // The order in this list gives each item its index and its place in the row.
        carousel->items.emplace_back(item);
    }
    // The first step lays the row out, with item 0 half a width to the left: -0.5 * 200 = -100.
    Step();
    EXPECT_FLOAT_EQ(items[0]->transform()->localPosition().x, -100.0f);
    EXPECT_FLOAT_EQ(items[0]->transform()->localPosition().y, 7.0f) << "y is left alone";
    EXPECT_FLOAT_EQ(items[1]->transform()->localScale().x, 1.0f);
    EXPECT_EQ(items[1]->getIndex(), 1);
    // Shifts the whole row by half a width. The figures fit x = v * width: item 0 arrives at v =
    // 0, fully opaque, item 1 at 0.5 * 200 = 100, and item 2 at v = 1, where it has faded out and
    // shrunk to 0.6 in x while z stays 1.
    carousel->Drag(0.5f);
    EXPECT_FLOAT_EQ(items[1]->transform()->localPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(items[0]->v, 0.0f);
    EXPECT_FLOAT_EQ(items[0]->img.Get()->color().a, 1.0f);
    EXPECT_FLOAT_EQ(items[0]->img.Get()->color().r, 1.0f) << "the colour taken at Init";
    EXPECT_FLOAT_EQ(items[2]->img.Get()->color().a, 0.0f) << "v = 1: transparent";
    EXPECT_FLOAT_EQ(items[2]->transform()->localScale().x, 0.6f);
    EXPECT_FLOAT_EQ(items[2]->transform()->localScale().z, 1.0f);
}

}  // namespace
}  // namespace ui_test

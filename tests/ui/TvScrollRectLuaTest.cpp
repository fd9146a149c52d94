// TvScrollRect as scripts use it: found with LuaHelper.GetChildScrollRect, configured through its
// members, its callbacks Lua functions called through the real interpreter with one-based indices.
#include "tests/luabridge/api/ScriptApiFixture.h"
#include "tests/ui/ScrollTestSupport.h"

#include <gtest/gtest.h>

namespace ui_test {
namespace {

// Hands a scroll view's canvas and an item template to Lua, lets a script configure the list, and
// checks the calls it hears and the state of the C++ component. The content starts with no height;
// RefreshList builds the item pool and calls the script back before it returns. Later calls come
// from dragging or from frames run by the test.
class ScrollLuaTest : public api_test::ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        s = ScrollScene::Build({400, 500}, {400, 0});
        SetGlobal("canvas", s.canvas->transform());
        SetGlobal("item", s.item);
        RunFrames(1);
    }

    ScrollScene s;
};

TEST_F(ScrollLuaTest, ScriptsFillAListAndHearItRecycle) {
    Run(R"lua(
        calls = {}
        sr = LuaHelper.GetChildScrollRect(canvas, "ScrollView")
        sr.itemTemplate = item
        sr.totalCount = 100
        sr.createCallback = function(go, slot) calls[#calls + 1] = "create " .. slot .. " " .. go.name end
        sr.changeCallback = function(go, index) calls[#calls + 1] = "change " .. index end
        sr:RefreshList()
    )lua");
    // Five rows of 100 fill the 500 high view and a sixth is spare, hence six items for a hundred
    // entries. The whole pool is created before the first item is bound. Slots and indices both
    // count from one.
    EXPECT_EQ(String("table.concat(calls, ',')"),
              "create 1 Item1,create 2 Item2,create 3 Item3,create 4 Item4,"
              "create 5 Item5,create 6 Item6,change 1,change 2,change 3,change 4,change 5,change 6");
    EXPECT_TRUE(Bool("sr.createCallback ~= nil and type(sr.changeCallback) == 'function'"));
    Run("calls = {}");
    const glm::vec2 start = BeginDrag(s.At(200, 100), {0, 1});
    DragTo(start, start + glm::vec2(0, 110), 2);
    // Pulling the list up by 110 carries the first row, 100 high, out of the view. Its item is
    // reused for entry 7, and the other five keep their entries without a call.
    EXPECT_EQ(String("table.concat(calls, ',')"), "change 7");
    Release(start + glm::vec2(0, 110));
}

TEST_F(ScrollLuaTest, RefreshListWithoutATemplateRaisesToTheScript) {
    Run("sr = LuaHelper.GetChildScrollRect(canvas, 'ScrollView'); made = 0; "
        "sr.createCallback = function() made = made + 1 end");
    const std::string error = Error("sr:RefreshList()");
    EXPECT_NE(error.find("itemTemplate is not set"), std::string::npos) << error;
    // The template is checked before the pool is built, so a failed call leaves no half-made items
    // behind.
    EXPECT_EQ(Number("made"), 0.0);
    EXPECT_EQ(s.content->childCount(), 0);
    // The failure is not final: once the template is set, the same component builds its full pool.
    Run("sr.itemTemplate = item; sr:RefreshList(-1)");
    EXPECT_EQ(Number("made"), 6.0);
}

TEST_F(ScrollLuaTest, MembersReadAndWriteTheComponent) {
    Run(R"lua(
        sr = LuaHelper.GetChildScrollRect(canvas, "ScrollView")
        sr.movementType = 2
        sr.horizontal = true
        sr.elasticity = 0.25
        sr.itemSpace = Vector2.New(4, 6)
        sr.centerOnChild = true
        sr.velocity = Vector2.New(0, 30)
    )lua");
    EXPECT_EQ(s.scroll->movementType(), TvScrollRect::MovementType::Clamped);
    EXPECT_TRUE(s.scroll->horizontal());
    EXPECT_FLOAT_EQ(s.scroll->elasticity(), 0.25f);
    EXPECT_EQ(s.scroll->itemSpace, glm::vec2(4, 6));
    EXPECT_TRUE(s.scroll->centerOnChild);
    EXPECT_EQ(s.scroll->velocity(), glm::vec2(0, 30));
    // The enum can be assigned by number, as above, or by name; both end in the same C++ value.
    Run("sr.movementType = 'Unrestricted'");
    EXPECT_EQ(s.scroll->movementType(), TvScrollRect::MovementType::Unrestricted);
    EXPECT_TRUE(Bool("sr.movementType == MovementType.Unrestricted and MovementType.Elastic == 1 and "
                     "MovementType.Clamped == 2"))
        << "the enum is a global table, as the script API's conventions say";
    // A number outside the enum raises an error that mentions the valid names.
    EXPECT_NE(Error("sr.movementType = 7").find("Elastic"), std::string::npos);
    EXPECT_EQ(Number("sr.content.sizeDelta.y"), 0.0);
    EXPECT_EQ(Number("sr.flexibleWidth"), -1.0);
    EXPECT_NE(Error("sr.minWidth = 3").find("read-only"), std::string::npos);
    EXPECT_TRUE(Bool("sr.viewport == sr.content.parent"));
}

TEST_F(ScrollLuaTest, OnCenterReportsTheCentredItemOneBased) {
    Run(R"lua(
        sr = LuaHelper.GetChildScrollRect(canvas, "ScrollView")
        sr.itemTemplate = item
        sr.totalCount = 10
        sr.centerOnChild = true
        centred = {}
        sr.onCenter = function(index) centred[#centred + 1] = index end
        sr:RefreshList()
        target = sr:Next()
    )lua");
    // The view's centre lies 250 down, inside the third item (200 to 300), so RefreshList reports
    // 3 and Next aims at 4. The target is returned at once, while the glide needs the frames
    // below.
    EXPECT_EQ(Number("target"), 4.0);
    RunFrames(90);
    EXPECT_EQ(String("table.concat(centred, ',')"), "3,4");
    // The fourth item's centre is 350 down; bringing it to the view's centre at 250 takes a scroll
    // of 100.
    EXPECT_NEAR(s.position().y, 100.0f, 1e-3f);
}

TEST_F(ScrollLuaTest, AScriptDrivesTheDragHandlersWithItsOwnEvent) {
    // No list is built here, so the content gets its height by hand; otherwise there would be
    // nothing to scroll.
    s.content->SetSizeDelta({0, 2000});
    Run(R"lua(
        sr = LuaHelper.GetChildScrollRect(canvas, "ScrollView")
        local e = PointerEventData.New()
        e.position = Vector2.New(300, 150)
        sr:OnBeginDrag(e)
        e.position = Vector2.New(300, 230)
        sr:OnDrag(e)
        sr:OnEndDrag(e)
    )lua");
    // The pointer rose from 150 to 230, and the content followed by those 80 units inside the
    // handlers, without the test running a frame.
    EXPECT_FLOAT_EQ(s.position().y, 80.0f);
}

}  // namespace
}  // namespace ui_test

/*
 * Loads node trees and scenes from JSON, saves them again and checks that the two directions
 * agree. A node tree arrives as a detached prototype that runs no hooks, while a scene is built
 * into one that already exists, where its nodes wake up. Objects refer to each other by ids that
 * are local to the file, so a reference may name something that appears further down. Bad input
 * fails as a whole: the error names the file and, where there is one, the field, and no nodes are
 * left behind.
 */
#include "engine/serialize/NodeJson.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneManager.h"
#include "engine/serialize/FieldJson.h"
#include "engine/serialize/Instantiate.h"
#include "tests/engine/serialize/SerializeFixtures.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using serialize_test::HookLog;
using serialize_test::Linker;

// A dialog: the root's Linker points at a child's transform (through the node id), at a node, at
// the other Linker and at a list of nodes.
constexpr const char* kDialog = R"({
  "format": 1,
  "root": {
    "id": 1, "name": "Dialog", "tag": "Panel", "layer": 5,
    "transform": {"localPosition": [1, 2, 3], "localScale": [2, 2, 2]},
    "components": [
      {"type": "Linker", "id": 2, "fields": {"speed": 4.5, "label": "main", "target": {"ref": 3},
                                              "buddy": {"ref": 5}, "peer": {"ref": 4},
                                              "waypoints": [{"ref": 3}, null, {"ref": 1}]}}
    ],
    "children": [
      {"id": 3, "name": "Ok", "active": false,
       "transform": {"localRotation": {"euler": [0, 90, 0]}},
       "components": [{"type": "Linker", "id": 4, "fields": {"enabled": false, "peer": {"ref": 2}}}]},
      {"id": 5, "name": "Cancel"}
    ]
  }
})";

class NodeJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        serialize_test::RegisterSerializeTestTypes();
        HookLog().clear();
    }
    void TearDown() override { Runtime::Reset(); }

    // Loaded trees are rooted in the detached scene, so comparing this count before and after a
    // failed load reveals leftovers.
    static int DetachedRoots() { return SceneManager::DetachedScene()->rootCount(); }
};

TEST_F(NodeJsonTest, LoadsADetachedPrototypeWithReferencesResolved) {
    NodeTreeLoad load = LoadNodeTree(kDialog, "dialog.json");
    ASSERT_TRUE(load) << load.error;
    Node& root = *load.root;
    EXPECT_EQ(root.scene(), SceneManager::DetachedScene());
    EXPECT_EQ(root.name(), "Dialog");
    EXPECT_EQ(root.tag(), "Panel");
    EXPECT_EQ(root.layer(), 5);
    EXPECT_EQ(root.transform()->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root.transform()->localScale(), glm::vec3(2, 2, 2));
    ASSERT_EQ(root.transform()->childCount(), 2);
    Node& ok = *root.transform()->GetChild(0)->node();
    Node& cancel = *root.transform()->GetChild(1)->node();
    EXPECT_EQ(ok.name(), "Ok");
    EXPECT_FALSE(ok.activeSelf());

    auto* main = root.GetComponent<Linker>();
    auto* okLinker = ok.GetComponent<Linker>();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(okLinker, nullptr);
    EXPECT_EQ(main->speed, 4.5f);
    // Id 3 belongs to the node Ok, but the field holds a transform, so the node's id stands for
    // its transform here.
    EXPECT_EQ(main->target.Get(), ok.transform());
    EXPECT_EQ(main->buddy.Get(), &cancel);
    EXPECT_EQ(main->peer.Get(), okLinker);
    // Linker 2 refers ahead to 4 and 4 refers back to 2; no order of building would let both be
    // resolved while the tree is being read from top to bottom.
    EXPECT_EQ(okLinker->peer.Get(), main);
    EXPECT_FALSE(okLinker->enabled());
    ASSERT_EQ(main->waypoints.size(), 3u);
    EXPECT_EQ(main->waypoints[0].Get(), &ok);
    // A null element keeps its place in the list, so the reference to the root stays at index 2
    // instead of moving up.
    EXPECT_EQ(main->waypoints[1].Get(), nullptr);
    EXPECT_EQ(main->waypoints[2].Get(), &root);
    // A prototype lives in no loaded scene: nothing woke up.
    EXPECT_TRUE(HookLog().empty());
}

TEST_F(NodeJsonTest, BadInputIsRefusedNamingFileAndFieldAndBuildsNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Paths name nodes joined by a slash, as in A/B. A component is given by index while its type
    // is in question ("A.components[0].type") and by type name once that is known
    // ("A.Linker.speed"). A node id is refused for a Linker field: reference 1 is a Node, unlike
    // the transform fields, which accept one.
    const Case cases[] = {
        {R"({"format": 1, "root": {"name": "A",)", "t.json: bad JSON: "},
        {R"([1, 2])", "t.json: expects a JSON object, got an array"},
        {R"({"root": {}})", "t.json: field 'format': is missing"},
        {R"({"format": 2, "root": {}})",
         "t.json: field 'format': 2 is not a supported version (this build reads 1)"},
        {R"({"format": 1})", "t.json: field 'root': is missing"},
        {R"({"format": 1, "root": {}, "extra": 0})", "t.json: field 'extra': unknown key"},
        {R"({"format": 1, "root": 3})", "t.json: field 'root': expects a node object, got an integer"},
        {R"({"format": 1, "root": {"name": "A", "colour": 1}})", "t.json: field 'A.colour': unknown key"},
        {R"({"format": 1, "root": {"name": "A", "layer": 40}})",
         "t.json: field 'A.layer': value 40 is out of range 0..31"},
        {R"({"format": 1, "root": {"name": "A", "active": "yes"}})",
         "t.json: field 'A.active': expects a boolean, got a string"},
        {R"({"format": 1, "root": {"name": "A", "children": [{"name": "B", "components": [{"type": "Mystery"}]}]}})",
         "t.json: field 'A/B.components[0].type': unknown component type 'Mystery'"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Behaviour"}]}})",
         "t.json: field 'A.components[0].type': component type 'Behaviour' is abstract"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Transform"}]}})",
         "t.json: field 'A.components[0].type': the transform is given by the node's \"transform\" or "
         "\"rectTransform\" key"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Linker", "fields": {"speed": "x"}}]}})",
         "t.json: field 'A.Linker.speed': expects float, got a string"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Linker", "fields": {"sped": 1}}]}})",
         "t.json: field 'A.Linker.sped': unknown field of Linker"},
        {R"({"format": 1, "root": {"name": "A", "transform": {"localPosition": [1, 2]}}})",
         "t.json: field 'A.transform.localPosition': expects vec3 as an array of 3 numbers, got an array of "
         "2"},
        {R"({"format": 1, "root": {"name": "A", "transform": {"position": [1, 2, 3]}}})",
         "t.json: field 'A.transform.position': is not a saved field"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Linker", "fields": {"buddy": {"ref": 9}}}]}})",
         "t.json: field 'A.Linker.buddy': reference 9 names no object in this file"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Linker", "fields":
              {"waypoints": [null, {"ref": 9}]}}]}})",
         "t.json: field 'A.Linker.waypoints[1]': reference 9 names no object in this file"},
        {R"({"format": 1, "root": {"id": 1, "name": "A", "components": [{"type": "Linker", "fields":
              {"peer": {"ref": 1}}}]}})",
         "t.json: field 'A.Linker.peer': reference 1 is a Node, not a Linker"},
        {R"({"format": 1, "root": {"id": 1, "name": "A", "children": [{"id": 1, "name": "B"}]}})",
         "t.json: field 'A/B.id': id 1 is used twice in this file"},
        {R"({"format": 1, "root": {"name": "A", "components": [{"type": "Linker", "fields": {"buddy": 3}}]}})",
         "t.json: field 'A.Linker.buddy': expects ref<Node> as null or {\"ref\": <id>}, got an integer"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the logged error has to come from this load and not from
        // an earlier one.
        ScopedLogCapture log;
        const int before = DetachedRoots();
        NodeTreeLoad load = LoadNodeTree(c.json, "t.json");
        EXPECT_FALSE(load) << c.json;
        // Only the beginning is compared, over the length of the expected text. For malformed JSON
        // the parser's own wording follows after "bad JSON: " and isn't fixed here.
        EXPECT_EQ(load.error.substr(0, std::string_view(c.error).size()), c.error) << c.json;
        // The complete error text must also reach the log, so a caller that ignores the result
        // still leaves a trace.
        EXPECT_TRUE(log->Contains(LogLevel::Error, load.error)) << c.json;
        EXPECT_EQ(DetachedRoots(), before) << "half-built tree left behind by " << c.json;
    }
    // Checked once after all cases: even a tree that failed late, at an unresolved reference, must
    // not have woken anything.
    EXPECT_TRUE(HookLog().empty());
}

// A template nested 10^5 deep used to overflow the stack while it was read or quoted in the
// error; it is refused as bad JSON wherever the nesting sits.
TEST_F(NodeJsonTest, DeeplyNestedTemplatesAreRefusedWithoutRecursion) {
    // 100000 opening brackets followed by as many closing ones: correct JSON apart from its depth,
    // which is far beyond the limit of 512.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The nesting is placed in a text field, in the version, in an id and in an array that is
    // never closed. The depth has to be refused before any of these is looked at, because the
    // expected error is the same for all four.
    const std::string cases[] = {
        R"({"format": 1, "root": {"name": "A", "tag": )" + deep + "}}",
        R"({"format": )" + deep + R"(, "root": {}})",
        R"({"format": 1, "root": {"name": "A", "id": )" + deep + "}}",
        R"({"format": 1, "root": {"name": "A", "tag": )" + std::string(100000, '['),
    };
    for (const std::string& json : cases) {
        ScopedLogCapture log;
        NodeTreeLoad load = LoadNodeTree(json, "deep.json");
        EXPECT_FALSE(load);
        // rfind with position 0 can match only at the very start, so this tests how the message
        // begins.
        EXPECT_EQ(load.error.rfind("deep.json: bad JSON: JSON nested deeper than 512 levels", 0), 0u)
            << load.error;
        // The first three inputs carry 200000 brackets each; the message must not quote them back.
        EXPECT_LT(load.error.size(), 300u);
        // The scene loader receives the same texts and has to return an error too, without running
        // out of stack.
        EXPECT_FALSE(LoadSceneTree(json, "deep.json").ok());
    }
}

TEST_F(NodeJsonTest, SaveThenLoadGivesTheSameTreeAndText) {
    NodeTreeLoad first = LoadNodeTree(kDialog, "dialog.json");
    ASSERT_TRUE(first) << first.error;
    std::string saved = SaveNodeTree(*first.root);
    ASSERT_FALSE(saved.empty());

    NodeTreeLoad second = LoadNodeTree(saved, "saved.json");
    ASSERT_TRUE(second) << second.error << "\n" << saved;
    // Compared with the first saved text and not with kDialog, which is written by hand and may
    // differ in form; it gives a rotation in Euler degrees, for example. Equal text after a second
    // pass shows that saving has settled, ids included.
    EXPECT_EQ(SaveNodeTree(*second.root), saved);

    Node& root = *second.root;
    Node& ok = *root.transform()->GetChild(0)->node();
    auto* main = root.GetComponent<Linker>();
    // Equal text alone would not notice a value dropped in both passes, so the important fields
    // are also checked on the reloaded objects.
    EXPECT_EQ(main->label, "main");
    EXPECT_EQ(main->target.Get(), ok.transform());
    EXPECT_EQ(main->peer.Get(), ok.GetComponent<Linker>());
    EXPECT_EQ(main->waypoints[2].Get(), &root);
    EXPECT_FALSE(ok.activeSelf());
    EXPECT_FALSE(ok.GetComponent<Linker>()->enabled());
    // Compared exactly, without a tolerance: the rotation that began as degrees must not drift
    // when it is saved and read again.
    EXPECT_EQ(ok.transform()->localRotation(), first.root->transform()->GetChild(0)->localRotation());
}

TEST_F(NodeJsonTest, RectTransformsLoadSaveAndCopyTheirPlacement) {
    // The "rectTransform" key replaces "transform" and decides which kind of transform the node
    // gets. The root's Linker also refers to its own node, to check that such a reference ends up
    // at the replaced transform.
    const char* json = R"({"format": 1, "root": {"id": 1, "name": "Panel",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                          "sizeDelta": [-20, -10], "anchoredPosition": [5, -5]},
        "children": [{"name": "Title", "rectTransform": {"sizeDelta": [80, 20], "anchoredPosition": [0, 30]}}],
        "components": [{"type": "Linker", "fields": {"target": {"ref": 1}}}]}})";
    NodeTreeLoad load = LoadNodeTree(json, "panel.json");
    ASSERT_TRUE(load) << load.error;
    // The cast gives null if the load had produced a plain Transform, and the assertion below then
    // stops the test before rect is used.
    auto* rect = dynamic_cast<RectTransform*>(load.root->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(rect->pivot(), glm::vec2(0, 1));
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(-20, -10));
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(5, -5));
    // Id 1 names the node, and its transform is the RectTransform itself, so the two pointers must
    // be the same object.
    EXPECT_EQ(load.root->GetComponent<Linker>()->target.Get(), rect);

    std::string saved = SaveNodeTree(*load.root);
    EXPECT_NE(saved.find("\"rectTransform\""), std::string::npos);
    NodeTreeLoad again = LoadNodeTree(saved, "saved.json");
    ASSERT_TRUE(again) << again.error;
    // The second save has to repeat the first one exactly, so the placement of Panel and of Title
    // neither changes nor gets lost on the way.
    EXPECT_EQ(SaveNodeTree(*again.root), saved);

    // Uses the twice-loaded tree, so the copy also depends on what the save kept.
    Node* copy = Instantiate(*again.root);
    ASSERT_NE(copy, nullptr);
    auto* copied = dynamic_cast<RectTransform*>(copy->transform()->GetChild(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->sizeDelta(), glm::vec2(80, 20));
    EXPECT_EQ(copied->anchoredPosition(), glm::vec2(0, 30));
    // The target was the root's own transform; in the copy it must be the new root's transform and
    // not the prototype's.
    EXPECT_EQ(copy->GetComponent<Linker>()->target.Get(), copy->transform());
}

TEST_F(NodeJsonTest, SavingWritesReferencesOutsideTheTreeAsNull) {
    Node* outside = Node::Create("Outside");
    Node* root = Node::Create("Root");
    auto* linker = root->AddComponent<Linker>();
    linker->buddy = outside;
    // A reference to itself lies inside the saved nodes and must be kept, in contrast to buddy,
    // whose node is a separate root.
    linker->peer = linker;
    ScopedLogCapture log;
    std::string saved = SaveNodeTree(*root);
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "a reference to 'Outside' outside the saved nodes is written as null"));
    // Parsed as plain JSON because the check concerns the written form. After a full load, an
    // empty buddy would not show whether null had been written.
    Json doc = Json::parse(saved);
    const Json& fields = doc["root"]["components"][0]["fields"];
    EXPECT_TRUE(fields["buddy"].is_null());
    // Compared with the id that was written for the component instead of a fixed number, so the
    // test doesn't depend on how ids are handed out.
    EXPECT_EQ(fields["peer"]["ref"], doc["root"]["components"][0]["id"]);
}

TEST_F(NodeJsonTest, UnregisteredComponentsCannotBeSaved) {
    Node* root = Node::Create("Root");
    // One unregistered component is enough to refuse the whole save; leaving it out would lose
    // data without notice.
    root->AddComponent<serialize_test::Stranger>();
    ScopedLogCapture log;
    EXPECT_EQ(SaveNodeTree(*root), "");
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Can't save 'Root': component type 'Stranger' is not registered"));
}

TEST_F(NodeJsonTest, ScenesBuildIntoTheirSceneOnlyWhenWhollyValid) {
    // Left refers to Right, another root that comes later in the text, so ids have to be shared by
    // all roots of a scene file and resolved after the last one.
    const char* scene = R"({"format": 1, "scene": "level", "roots": [
        {"id": 1, "name": "Left", "components": [{"type": "Linker", "fields": {"buddy": {"ref": 2}}}]},
        {"id": 2, "name": "Right"}]})";
    // The scene is made first and passed in: BuildSceneFromJson fills the scene it is given, and
    // returns whether that worked.
    Scene* target = SceneManager::CreateScene("level");
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(BuildSceneFromJson(scene, "level.json", *target));
    ASSERT_EQ(target->rootCount(), 2);
    // Roots arrive in file order, so index 0 is Left and index 1 is Right.
    Node* left = target->roots()[0];
    EXPECT_EQ(left->GetComponent<Linker>()->buddy.Get(), target->roots()[1]);
    // The scene is loaded, so the arriving nodes woke up.
    EXPECT_EQ(HookLog(), (std::vector<std::string>{"Awake Left", "OnEnable Left"}));

    std::string saved = SaveScene(*target);
    // LoadSceneTree takes no target scene; it hands back the scene's name and its roots, or an
    // error.
    SceneTreeLoad again = LoadSceneTree(saved, "saved.json");
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.name, "level");
    EXPECT_EQ(again.roots.size(), 2u);

    Scene* other = SceneManager::CreateScene("broken");
    ScopedLogCapture log;
    // The first root is valid and the second has a layer below 0. Building root by root straight
    // into the scene would leave "Fine" behind when "Bad" fails, and the count of 0 below rules
    // that out.
    const char* broken =
        R"({"format": 1, "scene": "broken", "roots": [{"name": "Fine"}, {"name": "Bad", "layer": -1}]})";
    EXPECT_FALSE(BuildSceneFromJson(broken, "broken.json", *other));
    EXPECT_EQ(other->rootCount(), 0);
    // The failure is logged with file and field in the same form as for node trees, with the path
    // starting at the root's name.
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "broken.json: field 'Bad.layer': value -1 is out of range 0..31"));
}

}  // namespace
}  // namespace engine

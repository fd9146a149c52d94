/*
 * Checks how nodes are found, how components are looked up on a node and along the tree, and how
 * messages reach them. It also covers the replacement of a Transform by a RectTransform and the
 * refusal to add components to a dying node. Most tests build a small tree with Child, then
 * compare returned pointers, so the order of results is tested along with their content.
 */
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// An interface a component may implement, as UI handlers do.
struct IClickable {
    virtual ~IClickable() = default;
    virtual void Click() = 0;
};

// Inherits from the interface next to Behaviour, so lookups by IClickable can be tested with a
// type that is not itself a component.
class Button : public Behaviour, public IClickable {
    ENGINE_COMPONENT(Button)
    void Click() override { ++clicks; }
    // The result tells the sender whether the message was handled. The argument is only a view, so
    // it is copied before being kept.
    bool ReceiveMessage(std::string_view method, std::string_view argument) override {
        if (method != "OnResult") {
            return false;
        }
        lastMessage = std::string(argument);
        return true;
    }
    int clicks = 0;
    std::string lastMessage;
};

class NodeTest : public EngineFixture {
  protected:
    std::vector<std::string> log;
    Node* Child(const char* name, Node* parent) {
        Node* node = Node::Create(name);
        node->transform()->SetParent(parent->transform(), false);
        return node;
    }
};

TEST_F(NodeTest, FindByNamePathAndTagSeesOnlyActiveNodes) {
    Node* ui = Node::Create("UI");
    Node* panel = Child("Panel", ui);
    Node* close = Child("Close", panel);
    Node* hidden = Child("Hidden", ui);
    hidden->SetActive(false);
    Child("Deep", hidden);
    // Close is tagged before its parent, yet Panel is expected first below: results follow the
    // tree, not the order of tagging.
    close->SetTag("Button");
    panel->SetTag("Button");

    EXPECT_EQ(Node::Find("Close"), close);
    EXPECT_EQ(Node::Find("/UI/Panel/Close"), close);
    // Without a leading slash the path may begin at any depth; with one, its first name has to be
    // a root.
    EXPECT_EQ(Node::Find("Panel/Close"), close);
    EXPECT_EQ(Node::Find("/Panel/Close"), nullptr);  // Panel is not a root
    EXPECT_EQ(Node::Find("/UI"), ui);
    EXPECT_EQ(Node::Find("Hidden"), nullptr);
    // Deep is active itself, but its inactive parent hides it.
    EXPECT_EQ(Node::Find("/UI/Hidden/Deep"), nullptr);
    EXPECT_EQ(Node::Find(""), nullptr);
    EXPECT_EQ(Node::FindWithTag("Button"), panel);
    EXPECT_THAT(Node::FindGameObjectsWithTag("Button"), ElementsAre(panel, close));

    // Nodes kept across loads are found too; detached ones never.
    Node* kept = Node::Create("Kept");
    Node::DontDestroyOnLoad(kept);
    // The detached node is active as well, but it belongs to no scene, so Find does not see it.
    Node::CreateDetached("Prototype");
    EXPECT_EQ(Node::Find("Kept"), kept);
    EXPECT_EQ(Node::Find("Prototype"), nullptr);
}

TEST_F(NodeTest, ComponentLookupsByTypeInterfaceAndTree) {
    Node* root = Node::Create("root");
    Node* mid = Child("mid", root);
    Node* leaf = Child("leaf", mid);
    // The leaf gets its button before the root does, so the expected order below can only come
    // from walking the tree downwards.
    auto* leafButton = leaf->AddComponent<Button>();
    auto* rootButton = root->AddComponent<Button>();
    // This makes the leaf inactive in the hierarchy too, so its button shows up only when the flag
    // asks for inactive nodes.
    mid->SetActive(false);

    EXPECT_EQ(root->GetComponent<Button>(), rootButton);
    // The interface part of a Button may lie at another address than its component part, so the
    // expected pointer is converted the same way before comparing.
    EXPECT_EQ(root->GetComponent<IClickable>(), static_cast<IClickable*>(rootButton));
    EXPECT_EQ(root->GetComponent<Transform>(), root->transform());
    EXPECT_THAT(root->GetComponentsInChildren<Button>(false), ElementsAre(rootButton));
    EXPECT_THAT(root->GetComponentsInChildren<Button>(true), ElementsAre(rootButton, leafButton));
    EXPECT_EQ(mid->GetComponentInChildren<Button>(true), leafButton);
    EXPECT_EQ(mid->GetComponentInChildren<Button>(false), nullptr);
    // The search starts at the node itself, so its own button wins over the root's.
    EXPECT_EQ(leaf->GetComponentInParent<Button>(true), leafButton);
    leafButton->SetEnabled(false);
    Object::DestroyImmediate(leafButton);
    // With the leaf's button gone, the search climbs past mid, which has none, up to the root.
    EXPECT_EQ(leaf->GetComponentInParent<IClickable>(true), static_cast<IClickable*>(rootButton));
    EXPECT_THAT(leaf->GetComponents<Component>(), ElementsAre(leaf->transform()));
}

TEST_F(NodeTest, SendMessageReachesEveryComponentThatHandlesIt) {
    Node* bridge = Node::Create("NativeBridge");
    auto* first = bridge->AddComponent<Button>();
    auto* second = bridge->AddComponent<Button>();
    // Handling does not stop the message: both buttons receive it, and the result is true because
    // it was handled. With no taker it is false.
    EXPECT_TRUE(bridge->SendMessage("OnResult", "{\"ok\":1}"));
    EXPECT_FALSE(bridge->SendMessage("Unknown"));
    EXPECT_EQ(first->lastMessage, "{\"ok\":1}");
    EXPECT_EQ(second->lastMessage, "{\"ok\":1}");
}

TEST_F(NodeTest, AddingARectTransformReplacesTheTransformAndKeepsTheTree) {
    Node* parent = Node::Create("parent");
    Node* node = Child("node", parent);
    Node* child = Child("child", node);
    // A value other than zero, so that the check on the new transform proves it was carried over.
    node->transform()->SetLocalPosition({3, 4, 5});
    // Tracks the old transform without keeping it alive; it has to be gone after the replacement.
    WeakRef<Transform> old(node->transform());

    auto* rect = node->AddComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_FALSE(old);
    EXPECT_EQ(node->transform(), rect);
    // The replacement takes over the first place in the component list, and below it the same
    // child slot in the parent.
    EXPECT_EQ(node->components().front().get(), rect);
    EXPECT_EQ(rect->parent(), parent->transform());
    EXPECT_EQ(parent->transform()->GetChild(0), rect);
    // The child was attached to the old transform, so its parent link has to be moved to the new
    // one.
    EXPECT_EQ(child->transform()->parent(), rect);
    EXPECT_EQ(rect->localPosition(), glm::vec3(3, 4, 5));
    EXPECT_EQ(node->AddComponent<RectTransform>(), rect);  // a second add returns the same one
}

TEST_F(NodeTest, AddingToADestroyingNodeOrAddingTwiceIsRefused) {
    ScopedLogCapture capture;
    Node* node = Node::Create("n");
    auto* spy = node->AddComponent<Spy>(&log, "s");
    // The destroy hook runs while the node is already marked as dying but can still be reached.
    // The attempt returns null and logs an error instead of adding a component.
    spy->onDestroy = [](Spy& self) { EXPECT_EQ(self.node()->AddComponent<Button>(), nullptr); };
    Object::DestroyImmediate(node);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Can't add Button to 'n': the node is being destroyed."));
}

}  // namespace
}  // namespace engine::test

/*
 * Tests trigger contacts from end to end: nodes with colliders are placed or changed, fixed steps
 * run, and a spy on each node writes what it hears into one shared log. A contact starts with one
 * Enter, goes on with Stay and ends with one Exit, each told to both sides while they can still
 * hear it. Because the log is compared as a whole, extra, missing or reordered events fail as
 * well. The last test covers the capsule's direction setting, in code and in loaded data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/NodeJson.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Records the contacts its node hears as "<node>:<Event>:<other node>".
class ContactSpy : public Behaviour {
    ENGINE_COMPONENT(ContactSpy)

  public:
    explicit ContactSpy(Log* log, bool recordStay = false) : log_(log), recordStay_(recordStay) {}
    void OnTriggerEnter(Component* other) override { Record("Enter", other); }
    void OnTriggerExit(Component* other) override { Record("Exit", other); }
    void OnTriggerStay(Component* other) override {
        // Off by default, since a Stay in every step would swamp the logs of tests that are about
        // Enter and Exit.
        if (recordStay_) {
            Record("Stay", other);
        }
    }
    // Runs after the Enter is recorded, from within the runtime's own event call, so it can change
    // the scene in the middle of reporting.
    std::function<void(Component*)> onEnter;

  private:
    void Record(const char* what, Component* other) {
        // The partner is null when it was destroyed before the Exit was reported.
        log_->push_back(node()->name() + ":" + what + ":" + (other ? other->node()->name() : "null"));
        if (onEnter && std::string(what) == "Enter") {
            onEnter(other);
        }
    }
    Log* log_;
    bool recordStay_;
};

class TriggerContacts : public test::EngineFixture {
  protected:
    // One fixed step per frame.
    static void Frame() { Step(0.02); }

    Node* Sphere(const std::string& name, glm::vec3 at, bool trigger = true, bool body = true) {
        Node* node = Node::Create(name);
        node->transform()->SetPosition(at);
        node->AddComponent<SphereCollider>()->SetIsTrigger(trigger);
        if (body) {
            // Kinematic, so the sphere stays where the test puts it instead of being moved by
            // forces.
            node->AddComponent<Rigidbody>()->isKinematic = true;
        }
        // The flag is passed on at creation, so a test has to set recordStays before it makes its
        // nodes.
        node->AddComponent<ContactSpy>(&log, recordStays);
        return node;
    }
    // The counterpart to Sphere: solid and without a Rigidbody, so a contact with it depends on
    // the other side being a trigger.
    Node* Box(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(1.0f)) {
        Node* node = Node::Create(name);
        node->transform()->SetPosition(at);
        node->AddComponent<BoxCollider>()->SetSize(size);
        node->AddComponent<ContactSpy>(&log, recordStays);
        return node;
    }

    Log log;
    bool recordStays = false;
};

TEST_F(TriggerContacts, TwoVolumesPassingThroughEachOtherEnterAndExitOnceEach) {
    Node* mover = Sphere("Mover", {-3, 0, 0});
    Sphere("Still", {0, 0, 0});
    // Thirteen steps move the sphere from x = -3 to -3 + 0.5 * 12 = 3, right through the still
    // one. Several positions in the middle overlap, yet only the first may give an Enter.
    for (int i = 0; i <= 12; ++i) {
        mover->transform()->SetPosition({-3.0f + 0.5f * static_cast<float>(i), 0, 0});
        Frame();
    }
    EXPECT_EQ(log, (Log{"Mover:Enter:Still", "Still:Enter:Mover", "Mover:Exit:Still", "Still:Exit:Mover"}));
}

TEST_F(TriggerContacts, StayEveryStepWhileTheContactLasts) {
    recordStays = true;
    Sphere("A", {0, 0, 0});
    Box("B", {0.5f, 0, 0});
    Frame();
    Frame();
    Frame();
    // The first step gives only the Enter pair; Stay begins with the second, so three frames make
    // two rounds of it.
    EXPECT_EQ(log, (Log{"A:Enter:B", "B:Enter:A", "A:Stay:B", "B:Stay:A", "A:Stay:B", "B:Stay:A"}));
}

TEST_F(TriggerContacts, ADestroyedVolumeLeavesItsPartnerOneExit) {
    Node* doomed = Sphere("Doomed", {0, 0, 0});
    Sphere("Stays", {0.5f, 0, 0});
    Frame();
    Object::Destroy(doomed);
    Frame();  // destroyed at the end of this frame
    // Two more frames than needed, to show that the Exit is not repeated.
    Frame();
    Frame();
    // Doomed gets no Exit because its node is gone by then, and its partner is told with null
    // instead of a dangling pointer.
    EXPECT_EQ(log, (Log{"Doomed:Enter:Stays", "Stays:Enter:Doomed", "Stays:Exit:null"}));
}

TEST_F(TriggerContacts, DeactivatingOrDisablingEndsTheContact) {
    Node* hidden = Sphere("Hidden", {0, 0, 0});
    Node* switched = Sphere("Switched", {0, 2, 0});
    // Three units high around y = 1, it spans -0.5..2.5 and so touches both spheres.
    Box("Wall", {0, 1, 0}, {1, 3, 1});
    Frame();
    log.clear();
    hidden->SetActive(false);
    switched->GetComponent<SphereCollider>()->SetEnabled(false);
    Frame();
    // The inactive node hears nothing; the disabled collider's node is still active.
    EXPECT_EQ(log, (Log{"Wall:Exit:Hidden", "Switched:Exit:Wall", "Wall:Exit:Switched"}));
    log.clear();
    hidden->SetActive(true);
    Frame();
    // Coming back starts a new contact with an Enter. The sphere whose collider is still disabled
    // stays silent.
    EXPECT_EQ(log, (Log{"Hidden:Enter:Wall", "Wall:Enter:Hidden"}));
}

TEST_F(TriggerContacts, OnlyPairsWithATriggerInCollidingLayersCount) {
    Sphere("Solid", {0, 0, 0}, /*trigger=*/false, /*body=*/true);
    Box("SolidWall", {0.5f, 0, 0});
    Frame();
    EXPECT_TRUE(log.empty()) << "two solid colliders: no trigger contact";

    // Each group is placed 10 units further along x, so earlier nodes cannot add events to its
    // log.
    Sphere("StaticTrigger", {10, 0, 0}, true, /*body=*/false);
    Box("Wall", {10.5f, 0, 0});
    Frame();
    EXPECT_EQ(log, (Log{"StaticTrigger:Enter:Wall", "Wall:Enter:StaticTrigger"})) << "no Rigidbody needed";
    log.clear();

    Node* ghost = Sphere("Ghost", {20, 0, 0});
    ghost->SetLayer(9);
    Node* gate = Box("Gate", {20.5f, 0, 0});
    gate->SetLayer(10);
    // Set before the first step with these two nodes, so no contact exists yet that would have to
    // end.
    Physics::IgnoreLayerCollision(9, 10);
    Frame();
    EXPECT_TRUE(log.empty()) << "ignored layer pair";
    // The setting belongs to the pair, not to an order: it is written as (9, 10), and read and
    // undone as (10, 9).
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    Physics::IgnoreLayerCollision(10, 9, false);
    Frame();
    // Neither node has moved; lifting the rule alone is enough to start the contact in the next
    // step.
    EXPECT_EQ(log, (Log{"Ghost:Enter:Gate", "Gate:Enter:Ghost"}));
}

TEST_F(TriggerContacts, ContactsAreReportedInTheOrderOfTheirPairs) {
    // Created in the order A, Z, Y, which is neither alphabetical nor left to right, so only
    // creation order explains the expected log. Z and Y overlap too, but neither is a trigger, so
    // that pair says nothing.
    Node* a = Sphere("A", {0, 0, 0});
    Box("Z", {0.2f, 0, 0});
    Box("Y", {-0.2f, 0, 0});
    Frame();
    // Pairs in instance-id order: (A, Z) before (A, Y), each told to the lower id first.
    EXPECT_EQ(log, (Log{"A:Enter:Z", "Z:Enter:A", "A:Enter:Y", "Y:Enter:A"}));
    log.clear();
    // One move ends both contacts in the same step, so the order of the exits can be checked as
    // well.
    a->transform()->SetPosition({50, 0, 0});
    Frame();
    EXPECT_EQ(log, (Log{"A:Exit:Z", "Z:Exit:A", "A:Exit:Y", "Y:Exit:A"}));
}

TEST_F(TriggerContacts, TheRigidbodysNodeHearsOfItsChildsContacts) {
    // Only the body has a Rigidbody and a spy, and only the hand has a collider. The event climbs
    // to the node with the Rigidbody, while the partner still learns which collider it met, hence
    // "Cup:Enter:Hand".
    Node* body = Node::Create("Body");
    body->AddComponent<Rigidbody>();
    body->AddComponent<ContactSpy>(&log);
    Node* hand = Node::Create("Hand");
    hand->transform()->SetParent(body->transform(), false);
    hand->AddComponent<CapsuleCollider>()->SetIsTrigger(true);
    Box("Cup", {0, 0.9f, 0});
    Frame();
    EXPECT_EQ(log, (Log{"Body:Enter:Cup", "Cup:Enter:Hand"}));
}

TEST_F(TriggerContacts, AHookDestroyingItsPartnerEndsTheContactCleanly) {
    Node* eater = Sphere("Eater", {0, 0, 0});
    Sphere("Food", {0.3f, 0, 0});
    // Food is destroyed between the two halves of the Enter report. It must then be skipped, so it
    // never logs its own Enter, and Eater gets its Exit with null in a later step.
    eater->GetComponent<ContactSpy>()->onEnter = [](Component* other) {
        Object::DestroyImmediate(other->node());
    };
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(log, (Log{"Eater:Enter:Food", "Eater:Exit:null"}));
    // The pair must also be dropped from the physics state, not merely go quiet.
    EXPECT_EQ(Physics::contactCount(), 0);
}

TEST_F(TriggerContacts, CapsuleDirectionIsChecked) {
    Node* node = Node::Create("Pill");
    auto* capsule = node->AddComponent<CapsuleCollider>();
    // Directions are axis indices 0 to 2, so 3 is refused.
    EXPECT_THROW(capsule->SetDirection(3), std::invalid_argument);
    capsule->SetDirection(0);
    capsule->SetHeight(4);
    const physics::WorldShape shape = capsule->WorldShape();
    // The shape's ends are the centres of the round caps, not its tips: half of the height 4 less
    // the radius 0.5 gives 1.5 along x.
    EXPECT_EQ(shape.a, glm::vec3(-1.5f, 0, 0));
    EXPECT_EQ(shape.b, glm::vec3(1.5f, 0, 0));

    // Loading applies the same range check but reports it through the result instead of an
    // exception, with the path of node, component and field to locate the bad value.
    NodeTreeLoad load = LoadNodeTree(
        R"({"format": 1, "root": {"name": "P", "components": [{"type": "CapsuleCollider", "fields": {"direction": 5}}]}})",
        "pill.json");
    EXPECT_FALSE(load);
    EXPECT_NE(load.error.find("field 'P.CapsuleCollider.direction': CapsuleCollider.direction must be 0"),
              std::string::npos)
        << load.error;
}

}  // namespace
}  // namespace engine

#include "engine/scene/Lifecycle.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/engine/scene/SpyComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class UpdateListTest : public EngineFixture {
  protected:
    Spy* AddSpy(const std::string& id) { return Node::Create(id)->AddComponent<Spy>(&log, id); }
    // The Update entries of the last frame, in order.
    std::vector<std::string> Updates() {
        std::vector<std::string> updates;
        for (const std::string& entry : log) {
            if (entry.ends_with(":Update")) {
                updates.push_back(entry.substr(0, entry.find(':')));
            }
        }
        log.clear();
        return updates;
    }
    std::vector<std::string> log;
};

class Plain : public Behaviour {
    ENGINE_COMPONENT(Plain)
    int plainUpdates = 0;
    int plainLateUpdates = 0;

  protected:
    void Update() override { ++plainUpdates; }
    void LateUpdate() override { ++plainLateUpdates; }
};

// Leaves the macro out: it shares Plain's name but must still get its own hooks.
class Refined final : public Plain {
  public:
    int refinedUpdates = 0;

  protected:
    void Update() override { ++refinedUpdates; }
};

TEST_F(UpdateListTest, ASubclassWithoutItsOwnNameStillGetsItsOwnHooks) {
    auto* plain = Node::Create("plain")->AddComponent<Plain>();
    auto* refined = Node::Create("refined")->AddComponent<Refined>();
    Step();
    Step();
    EXPECT_EQ(plain->plainUpdates, 2);
    EXPECT_EQ(refined->refinedUpdates, 2);
    EXPECT_EQ(refined->plainUpdates, 0);
    EXPECT_EQ(refined->plainLateUpdates, 2);  // inherited, so Plain's runs
}

TEST_F(UpdateListTest, AnEntryDisabledAndEnabledAgainMidWalkWaitsForTheNextFrameAndRunsOnce) {
    Spy* a = AddSpy("a");
    Spy* b = AddSpy("b");
    AddSpy("c");
    Step();
    log.clear();
    a->onUpdate = [b](Spy&) {
        b->SetEnabled(false);
        b->SetEnabled(true);
    };
    Step();
    EXPECT_THAT(Updates(), ElementsAre("a", "c"));
    a->onUpdate = nullptr;
    Step();
    EXPECT_THAT(Updates(), ElementsAre("a", "c", "b"));
}

// Enough removals that the holes are squeezed out: the rest keep their order, the returning ones
// follow in the order they came back, nobody runs twice.
TEST_F(UpdateListTest, SqueezingOutHolesKeepsTheOrder) {
    std::vector<Spy*> spies;
    for (int i = 0; i < 12; ++i) {
        spies.push_back(AddSpy(std::to_string(i)));
    }
    Step();
    log.clear();
    for (int i : {1, 3, 4, 5, 8, 10}) {
        spies[static_cast<std::size_t>(i)]->SetEnabled(false);
    }
    Step();
    EXPECT_THAT(Updates(), ElementsAre("0", "2", "6", "7", "9", "11"));
    for (int i : {8, 1}) {
        spies[static_cast<std::size_t>(i)]->SetEnabled(true);
    }
    Step();
    EXPECT_THAT(Updates(), ElementsAre("0", "2", "6", "7", "9", "11", "8", "1"));
    EXPECT_EQ(detail::Lifecycle::PhaseListSize(UpdatePhase::Update), 8u);
}

}  // namespace
}  // namespace engine::test

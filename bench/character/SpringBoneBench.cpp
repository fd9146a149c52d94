/*
 * Measures one spring bone step in two forms, per character and per bone count alike.
 * BuildCharacters makes the node hierarchy and BuildFlat the same chains, colliders and spacing as
 * arrays; the loops then call StepBones on each manager or StepFlat on the arrays. Both start with
 * straight chains and carry their state from one iteration to the next, so the tips swing under
 * the wind instead of repeating the first step. The constants at the top feed both forms, but the
 * collider radius of 0.15 and the step's tuning values are written out where they are used and
 * must be kept equal by hand.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "character/Bone.h"
#include "character/BoneCollider.h"
#include "character/BoneManager.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

// Characters with 50 spring bones each (10 chains of 5 under the character's node) and 2
// colliders per bone, stepped with a steady wind: the managers' step pass against a loop over flat
// arrays that runs the same arithmetic, the hierarchy's world placement included (each bone's
// world rotation and position follow from its parent's, which was stepped just before).
namespace {

constexpr int kChains = 10;
constexpr int kChainLength = 5;
constexpr float kDt = 1.0f / 60.0f;
// Length 0.2, so a chain of five links reaches 1.0 along -x from its start.
const glm::vec3 kLink{-0.2f, 0.0f, 0.0f};
const glm::vec3 kForce{0.0f, -0.004f, 0.002f};

glm::vec3 ChainStart(int chain) {
    return {0.0f, 1.5f, 0.05f * static_cast<float>(chain)};
}
// Relative to the character's node: the scene parents the collider there, while BuildFlat adds the
// character's origin itself.
glm::vec3 ColliderCentre(int which) {
    return which == 0 ? glm::vec3(-0.3f, 1.3f, 0.2f) : glm::vec3(-0.6f, 1.1f, 0.3f);
}

std::vector<Swaykit::BoneManager*> BuildCharacters(int count) {
    engine::Runtime::Reset();
    std::vector<Swaykit::BoneManager*> managers;
    for (int c = 0; c < count; ++c) {
        engine::Node* root = engine::Node::Create("Character");
        root->transform()->SetPosition({static_cast<float>(c) * 2.0f, 0.0f, 0.0f});
        auto* manager = root->AddComponent<Swaykit::BoneManager>();
        for (int k = 0; k < 2; ++k) {
            engine::Node* ball = engine::Node::Create("Ball");
            ball->transform()->SetParent(root->transform(), false);
            ball->transform()->SetLocalPosition(ColliderCentre(k));
            auto* collider = ball->AddComponent<Swaykit::BoneCollider>();
            collider->part = Swaykit::BoneColliderPart::UP;
            collider->radius = 0.15f;
        }
        for (int chain = 0; chain < kChains; ++chain) {
            engine::Transform* parent = root->transform();
            std::vector<engine::Transform*> nodes;
            // One node more than there are bones: the sixth has no bone of its own and serves as
            // the child of the fifth.
            for (int i = 0; i <= kChainLength; ++i) {
                engine::Node* node = engine::Node::Create("Hair");
                node->transform()->SetParent(parent, false);
                node->transform()->SetLocalPosition(i == 0 ? ChainStart(chain) : kLink);
                nodes.push_back(node->transform());
                parent = node->transform();
            }
            // Runs after the whole chain exists, because each bone needs the next node as its
            // child.
            for (int i = 0; i < kChainLength; ++i) {
                auto* bone = nodes[static_cast<size_t>(i)]->node()->AddComponent<Swaykit::Bone>();
                bone->child = nodes[static_cast<size_t>(i) + 1];
                bone->part = Swaykit::BoneColliderPart::UP;
                bone->boneForce = kForce;
            }
        }
        managers.push_back(manager);
    }
    engine::Runtime::Step(kDt);  // Start: collection and the bones' Init
    return managers;
}

void BM_SpringBoneStepEngine(benchmark::State& state) {
    const std::vector<Swaykit::BoneManager*> managers = BuildCharacters(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (Swaykit::BoneManager* manager : managers) {
            manager->StepBones(kDt);
        }
    }
    // Counts bones, not characters: 10 characters are 500 items per iteration, 100 are 5,000.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChains * kChainLength);
    engine::Runtime::Reset();
}

// The flat form: per bone its parent's index (-1: the character), rest local placement, the tip
// state and the collider indices; world rotations and positions recomputed along the chain.
struct FlatBones {
    std::vector<int> parent;
    std::vector<glm::vec3> localPosition;
    std::vector<glm::quat> restRotation;
    std::vector<glm::vec3> curr, prev;
    std::vector<float> length;
    std::vector<glm::vec3> worldPosition;
    std::vector<glm::quat> worldRotation;
    std::vector<glm::vec3> rootPosition;
    std::vector<glm::vec3> colliderCentre;
    int perCharacter = kChains * kChainLength;
};

FlatBones BuildFlat(int count) {
    FlatBones f;
    for (int c = 0; c < count; ++c) {
        const glm::vec3 origin{static_cast<float>(c) * 2.0f, 0.0f, 0.0f};
        f.rootPosition.push_back(origin);
        f.colliderCentre.push_back(origin + ColliderCentre(0));
        f.colliderCentre.push_back(origin + ColliderCentre(1));
        for (int chain = 0; chain < kChains; ++chain) {
            for (int i = 0; i < kChainLength; ++i) {
                // The size before the push is this bone's own index, counted over all characters.
                // The first chain of the second character starts at 50 with parent -1, and its
                // next bone is 51 with parent 50.
                const int index = static_cast<int>(f.parent.size());
                f.parent.push_back(i == 0 ? -1 : index - 1);
                f.localPosition.push_back(i == 0 ? ChainStart(chain) : kLink);
                f.restRotation.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
                const glm::vec3 base = origin + ChainStart(chain) + kLink * static_cast<float>(i);
                // The tip starts one link past the base, where the next bone of the chain sits.
                // Equal curr and prev mean it starts without speed.
                f.curr.push_back(base + kLink);
                f.prev.push_back(base + kLink);
                f.length.push_back(glm::length(kLink));
                f.worldPosition.push_back(base);
                f.worldRotation.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    return f;
}

void StepFlat(FlatBones& f) {
    const float s = kDt * kDt;
    const glm::vec3 axis{-0.5f, 0.0f, 0.0f};
    const float stiffness = 0.01f;
    const float drag = 0.4f;
    const float radius = 0.03f;
    for (size_t b = 0; b < f.parent.size(); ++b) {
        // Works because each character fills one block of perCharacter bones: bone 73 belongs to
        // character 1.
        const size_t character = b / static_cast<size_t>(f.perCharacter);
        glm::quat rest;
        glm::vec3 p;
        // The flat characters are moved but never turned, so a chain's first bone needs the origin
        // added and no parent rotation.
        if (f.parent[b] < 0) {
            rest = f.restRotation[b];
            p = f.rootPosition[character] + f.localPosition[b];
        } else {
            const auto up = static_cast<size_t>(f.parent[b]);
            rest = f.worldRotation[up] * f.restRotation[b];
            p = f.worldPosition[up] + f.worldRotation[up] * f.localPosition[b];
        }
        // Each term is divided by s here and multiplied by s in the tip's sum, so apart from
        // rounding the time step cancels out: the stiffness moves the tip by 0.005 per step along
        // the bone's rest direction, the wind by kForce.
        glm::vec3 force = (rest * (axis * stiffness)) / s;
        force += ((f.prev[b] - f.curr[b]) * drag) / s;
        force += kForce / s;
        const glm::vec3 old = f.curr[b];
        // The last step's movement serves as the velocity. With the drag term taking back 0.4 of
        // it, a tip that moved 0.01 carries on by 0.006 before stiffness and wind are added.
        glm::vec3 tip = (f.curr[b] - f.prev[b]) + f.curr[b] + force * s;
        // Puts the tip back at the bone's length from its base p, so the forces turn the bone but
        // cannot stretch it.
        tip = engine::Normalize(tip - p) * f.length[b] + p;
        for (size_t k = 0; k < 2; ++k) {
            const glm::vec3 q = f.colliderCentre[character * 2 + k];
            const float reach = radius + 0.15f;
            // Within 0.18 of the centre the tip is pushed out to that distance, then pulled back
            // to the bone's length, so the length has the last word. The second collider tests the
            // tip as the first one left it.
            if (glm::distance(tip, q) <= reach) {
                tip = q + engine::Normalize(tip - q) * reach;
                tip = engine::Normalize(tip - p) * f.length[b] + p;
            }
        }
        // Takes the position saved before the forces were applied; the difference from curr is the
        // next step's velocity.
        f.prev[b] = old;
        f.curr[b] = tip;
        // Turns the rest pose by the rotation that brings its axis onto the line from base to tip.
        // The turn starts from rest each step, so it does not build up over time.
        const glm::quat target = engine::FromToRotation(rest * axis, tip - p) * rest;
        // The bone's children read this rotation and the position below later in the same pass, so
        // both must be stored before the loop moves on.
        f.worldRotation[b] = engine::Lerp(rest, target, 1.0f);
        f.worldPosition[b] = p;
    }
}

void BM_SpringBoneStepBaseline(benchmark::State& state) {
    FlatBones flat = BuildFlat(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StepFlat(flat);
        benchmark::DoNotOptimize(flat.curr.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kChains * kChainLength);
}

BENCHMARK(BM_SpringBoneStepEngine)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpringBoneStepBaseline)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

// Runs every benchmark registered in the program, including those from other sources linked with
// it.
BENCHMARK_MAIN();

/*
 * Times dressing a character against plain mesh joining on the same input. PartMesh makes a
 * skinned grid, BuildDressed hangs seven of them on one chain of bones and hands the character its
 * body and parts, and both benchmarks start from that scene, so they differ in what they call
 * inside the timed loop. The runtime is reset before the scene is built and again when a benchmark
 * ends; the raw pointers in Dressed are meant for the span between those two resets.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "character/GCharacter.h"
#include "engine/assets/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

// Combine of a body and 6 skinned parts of 5,000 vertices each on a 20-bone skeleton, beside the
// engine's CombineMeshes of the same seven entries alone: what the character adds is the bone and
// material lists and the mesh it replaces.
namespace {

constexpr int kVertices = 5000;
constexpr int kParts = 6;
constexpr int kBones = 20;

// The seed names the mesh and sets its depth: seed 3 puts the whole grid at z = 0.3. The registry
// takes over ownership on return, so callers hold a plain pointer and must not delete it.
engine::Mesh* PartMesh(int seed) {
    auto mesh = std::make_unique<engine::Mesh>("part" + std::to_string(seed));
    std::vector<glm::vec3> vertices(kVertices);
    std::vector<glm::vec3> normals(kVertices, glm::vec3(0.0f, 0.0f, -1.0f));
    std::vector<glm::vec2> uv(kVertices);
    std::vector<engine::BoneWeight> weights(kVertices);
    for (int v = 0; v < kVertices; ++v) {
        // Rows of 50: vertex 123 lands at x = 23, y = 2 with uv (0.46, 0.02). y runs up to 99, so
        // dividing by 100 keeps the uv below 1.
        vertices[static_cast<size_t>(v)] = {static_cast<float>(v % 50), static_cast<float>(v / 50),
                                            0.1f * seed};
        uv[static_cast<size_t>(v)] = {static_cast<float>(v % 50) / 50.0f,
                                      static_cast<float>(v / 50) / 100.0f};
        // One bone at full weight per vertex; the modulo keeps the index below kBones, and so
        // within the bindposes set further down.
        weights[static_cast<size_t>(v)].boneIndex =
            glm::u16vec4(static_cast<std::uint16_t>(v % kBones), 0, 0, 0);
        weights[static_cast<size_t>(v)].weight = {1.0f, 0.0f, 0.0f, 0.0f};
    }
    std::vector<std::uint32_t> indices;
    // Triangles share no vertices. The last one starts at v = 4995, which makes 1,666 triangles
    // and 4,998 indices and leaves the final two vertices unused.
    for (int v = 0; v + 2 < kVertices; v += 3) {
        indices.insert(indices.end(), {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v + 1),
                                       static_cast<std::uint32_t>(v + 2)});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUV(std::move(uv));
    mesh->SetBoneWeights(std::move(weights));
    mesh->SetBindposes(std::vector<glm::mat4>(kBones, glm::mat4(1.0f)));
    engine::SubMeshDescriptor sub;
    // Has to be read before the next line moves the index list away.
    sub.indexCount = static_cast<std::uint32_t>(indices.size());
    mesh->SetIndexBuffer(std::move(indices), {sub});
    return engine::AssetRegistry::Adopt(std::move(mesh));
}

struct Dressed {
    GCharacter* character = nullptr;
    std::vector<engine::Mesh*> meshes;
};

Dressed BuildDressed() {
    engine::Runtime::Reset();
    Dressed d;
    engine::Node* root = engine::Node::Create("Character");
    std::vector<engine::Transform*> bones;
    engine::Transform* parent = root->transform();
    // One unbranched chain: each bone hangs under the one before it, the first under the
    // character's node.
    for (int b = 0; b < kBones; ++b) {
        engine::Node* bone = engine::Node::Create("Bone" + std::to_string(b));
        bone->transform()->SetParent(parent, false);
        bones.push_back(bone->transform());
        parent = bone->transform();
    }
    d.meshes.push_back(PartMesh(0));
    auto* body = root->AddComponent<engine::SkinnedMeshRenderer>();
    body->SetSharedMesh(d.meshes[0]);
    body->SetBones(bones);
    d.character = root->AddComponent<GCharacter>();
    d.character->boneRoot = bones[0];
    d.character->rootSMR = body;
    // Called once the bone root, the body renderer and that renderer's mesh and bones are set, and
    // before the first AddPart.
    d.character->Init();
    for (int p = 0; p < kParts; ++p) {
        engine::Node* part = engine::Node::CreateDetached("Part");
        auto* smr = part->AddComponent<engine::SkinnedMeshRenderer>();
        d.meshes.push_back(PartMesh(p + 1));
        smr->SetSharedMesh(d.meshes.back());
        smr->SetBones(bones);  // the skeleton's names: nothing to copy
        // DRESS + p gives each of the six parts a number of its own, so no two are added under the
        // same one.
        d.character->AddPart("part", GCharacterPart::DRESS + p, 0, part);
    }
    return d;
}

void BM_CharacterCombine(benchmark::State& state) {
    Dressed d = BuildDressed();
    for (auto _ : state) {
        // The outfit stays as built, so every iteration combines the same 35,000 vertices.
        d.character->Combine();
        benchmark::DoNotOptimize(d.character->tempMesh.Get());
    }
    engine::Runtime::Reset();
}

void BM_CombineMeshesAlone(benchmark::State& state) {
    Dressed d = BuildDressed();
    std::vector<engine::CombineInstance> entries;
    for (const engine::Mesh* mesh : d.meshes) {
        entries.push_back({mesh, 0, glm::mat4(0.0f)});
    }
    // Made once outside the loop, so its construction is not timed and each iteration combines
    // into the same mesh again.
    engine::Mesh target("combined");
    for (auto _ : state) {
        target.CombineMeshes(entries, false, false);
        benchmark::DoNotOptimize(target.vertexCount());
    }
    engine::Runtime::Reset();
}

BENCHMARK(BM_CharacterCombine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineMeshesAlone)->Unit(benchmark::kMillisecond);

}  // namespace

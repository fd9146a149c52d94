// Skinned meshes on the GPU: N meshes of 5,000 vertices and 40 bones each (two weights per
// vertex), every bone turning each frame, drawn by a perspective camera into a 720x1280 screen on
// headless EGL, glFinish included. The same meshes without bone weights drawn by MeshRenderers are
// the baseline: the difference is what skinning costs (bone matrices, their upload, the vertex
// work). compare_skinned.sh prints both, the share spent in skinning and how N = 5 -> 20 scales.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/engine/HeadlessDevice.h"
#include "engine/assets/Asset.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderStage.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace {

// One fewer than this count divides the height along the tube, so the first ring lands exactly at
// 0 and the last exactly at kLength.
constexpr int kRings = 100;  // along the body: 100 rings of 50 vertices = 5,000 vertices
constexpr int kSides = 50;
// Has to stay at least 2: Tube gives each ring a pair of neighbouring bones, and both Tube and
// Build divide by kBones - 1.
constexpr int kBones = 40;
constexpr float kLength = 4.0f;

// A tube along y, each ring weighted between the two bones nearest to it.
engine::Mesh* Tube(bool skinned) {
    // The mesh is handed to the registry at once, so the pointer kept and returned here is a
    // borrowed one.
    auto* mesh =
        engine::AssetRegistry::Adopt(std::make_unique<engine::Mesh>(skinned ? "skinned tube" : "tube"));
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<engine::BoneWeight> weights;
    std::vector<std::uint32_t> triangles;
    for (int ring = 0; ring < kRings; ++ring) {
        const float t = static_cast<float>(ring) / (kRings - 1);
        // Position measured in bones. Ring 50 gives t = 50/99 = 0.505 and along = 19.70, so it
        // hangs between bones 19 and 20 with weights of about 0.30 and 0.70.
        const float along = t * (kBones - 1);
        // The clamp matters for the last ring only: along is 39 there, and bone + 1 would be 40,
        // past the last bone. With bone held at 38 the blend becomes 1, which puts the whole
        // weight on bone 39.
        const int bone = std::min(static_cast<int>(along), kBones - 2);
        const float blend = along - static_cast<float>(bone);
        for (int side = 0; side < kSides; ++side) {
            const float angle = 6.2831853f * static_cast<float>(side) / kSides;
            const glm::vec3 normal(std::cos(angle), 0.0f, std::sin(angle));
            vertices.push_back(normal * 0.2f + glm::vec3(0.0f, t * kLength, 0.0f));
            normals.push_back(normal);
            engine::BoneWeight weight;
            weight.boneIndex = glm::u16vec4(bone, bone + 1, 0, 0);
            // The two weights add up to 1. The last two slots name bone 0 but carry weight 0, so
            // they add nothing.
            weight.weight = glm::vec4(1.0f - blend, blend, 0.0f, 0.0f);
            weights.push_back(weight);
        }
    }
    // Stops one ring early because each strip joins a ring to the one above it: 99 strips of 50
    // quads make 9,900 triangles.
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int side = 0; side < kSides; ++side) {
            const auto a = static_cast<std::uint32_t>(ring * kSides + side);
            // The modulo closes the tube by joining the last side to the first. In ring 0, side 49
            // gives a = 49, b = 0, c = 99 and d = 50.
            const auto b = static_cast<std::uint32_t>(ring * kSides + (side + 1) % kSides);
            const auto c = a + kSides;
            const auto d = b + kSides;
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    // The weights are computed in both cases but attached only here, so the skinned and the static
    // tube have the same vertices, normals and triangles.
    if (skinned) {
        std::vector<glm::mat4> bindposes;
        for (int bone = 0; bone < kBones; ++bone) {
            // Rest height of the bone, which must agree with the chain made in Build, where each
            // bone sits kLength / (kBones - 1) above its parent. While they agree, an unrotated
            // bone times its bindpose leaves the vertices where they are; changing one spacing
            // alone would distort the tube at rest.
            const float y = kLength * static_cast<float>(bone) / (kBones - 1);
            bindposes.push_back(glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, y, 0.0f))));
        }
        mesh->SetBoneWeights(std::move(weights));
        mesh->SetBindposes(std::move(bindposes));
    }
    mesh->SetTriangles(triangles, 0);
    // Comes after SetVertices because the bounds are worked out from the vertex positions.
    mesh->RecalculateBounds();
    return mesh;
}

// Filled for skinned bodies only; for static ones the list stays empty, so the bone loop in Frames
// does nothing.
struct Scene {
    std::vector<engine::Transform*> bones;  // every bone of every body
};

// Resets the runtime and installs the render stage before creating nodes. All bodies share one
// mesh and one material, so adding bodies adds bones and draws but no new vertex data here.
Scene Build(int bodies, bool skinned) {
    engine::Runtime::Reset();
    engine::Screen::SetResolution(720, 1280);
    engine::RenderStage::Install();
    Scene scene;
    engine::Node* cameraNode = engine::Node::Create("Camera");
    cameraNode->transform()->SetPosition({0.0f, 2.0f, -9.0f});
    auto* camera = cameraNode->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    auto* material =
        engine::AssetRegistry::Adopt(std::make_unique<engine::Material>(engine::Shader::Find("Simple/Lit")));
    engine::Mesh* mesh = Tube(skinned);
    for (int i = 0; i < bodies; ++i) {
        engine::Node* body = engine::Node::Create("Body");
        // Rows of five, 1.2 apart and centred on x = 0, each further row higher and deeper. Body 7
        // lands at x = 0, y = -0.7, z = 1.5.
        body->transform()->SetPosition({static_cast<float>(i % 5) * 1.2f - 2.4f,
                                        static_cast<float>(i / 5) * 0.3f - 1.0f,
                                        static_cast<float>(i / 5) * 1.5f});
        if (!skinned) {
            body->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
            body->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
            continue;
        }
        std::vector<engine::Transform*> bones;
        engine::Transform* parent = body->transform();
        // Each bone becomes the parent of the next, making one chain rather than 40 siblings, so a
        // rotation set on one bone carries all the bones above it.
        for (int b = 0; b < kBones; ++b) {
            engine::Node* bone = engine::Node::Create("Bone");
            bone->transform()->SetParent(parent, false);
            bone->transform()->SetLocalPosition({0.0f, b == 0 ? 0.0f : kLength / (kBones - 1), 0.0f});
            bones.push_back(bone->transform());
            parent = bone->transform();
        }
        auto* renderer = body->AddComponent<engine::SkinnedMeshRenderer>();
        renderer->SetSharedMesh(mesh);
        renderer->SetBones(bones);
        renderer->SetRootBone(bones.front());
        renderer->SetSharedMaterial(material);
        scene.bones.insert(scene.bones.end(), bones.begin(), bones.end());
    }
    return scene;
}

// Building and teardown stay outside the timed loop. The caller's flag must match the benchmark's
// name, since it alone decides which renderer is measured.
void Frames(benchmark::State& state, bool skinned) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL context");
        return;
    }
    Scene scene = Build(static_cast<int>(state.range(0)), skinned);
    float angle = 0.0f;
    for (auto _ : state) {
        // Every bone bends a little each frame (the static bodies move nothing: their cost is the draw).
        angle += 0.5f;
        // The sine's argument advances by 0.025 a frame, so the bend swings slowly between -2 and
        // 2. All bones get the same local rotation about z, and down the chain these add up: the
        // last bone turns 40 times as far as the first.
        const glm::quat bend = engine::EulerToQuat({0.0f, 0.0f, std::sin(angle * 0.05f) * 2.0f});
        for (engine::Transform* bone : scene.bones) {
            bone->SetLocalRotation(bend);
        }
        engine::Runtime::Step(1.0 / 60.0);
        // Waits for the GPU to complete the frame; without it the loop would mostly time the
        // submission of commands.
        engine::gl::Device::Finish();
    }
    // Read while the stage is still installed, and describes the last frame only.
    state.counters["draw_calls"] = engine::RenderStage::lastFrameDrawCalls();
    engine::RenderStage::Uninstall();
    engine::Runtime::Reset();
}

void BM_SkinnedFrame(benchmark::State& state) {
    Frames(state, true);
}
void BM_StaticFrame(benchmark::State& state) {
    Frames(state, false);
}

// Real time is used because a thread blocked waiting for the GPU uses little CPU time, which would
// hide much of the cost.
BENCHMARK(BM_SkinnedFrame)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StaticFrame)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

/*
 * Builds a small mesh, skeleton and clip, runs them through their binary codecs, and then poses
 * nodes with the skeleton and clip. The codecs share one pattern: Encode turns an asset into
 * bytes, and Decode returns a new asset, or null with a reason in its error string. Codecs() puts
 * the three behind one interface, so the round-trip and damage tests are the same loop for all of
 * them. Encode also writes assets with bad contents, which is how several refusal tests get their
 * payloads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshCodec.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

std::unique_ptr<Mesh> SampleMesh() {
    auto mesh = std::make_unique<Mesh>("sample");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
    mesh->SetTangents(std::vector<glm::vec4>(4, glm::vec4(1, 0, 0, 1)));
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetUV2({{0, 0}, {0, .5f}, {.5f, .5f}, {.5f, 0}});
    mesh->SetColors({Color::red(), Color::green(), Color::blue(), Color::white()});
    // Vertex 2 is split 0.75 to bone 1 and 0.25 to bone 0; the others put 1 in their first slot.
    // Each set adds up to 1, so the scaling done while decoding leaves it alone and the bytes can
    // match after a round trip.
    std::vector<BoneWeight> weights(4);
    weights[2] = {glm::u16vec4(1, 0, 0, 0), glm::vec4(0.75f, 0.25f, 0, 0)};
    weights[0].weight.x = 1;
    weights[1].weight.x = 1;
    weights[3].weight.x = 1;
    mesh->SetBoneWeights(weights);
    mesh->SetBindposes({glm::mat4(1.0f), glm::mat4(2.0f)});
    const std::vector<std::uint32_t> first = {0, 1, 2}, second = {0, 2, 3};
    mesh->SetTriangles(first, 0);
    mesh->SetIndices(second, MeshTopology::Lines, 1);
    return mesh;
}

std::unique_ptr<Skeleton> SampleSkeleton() {
    auto skeleton = std::make_unique<Skeleton>("rig");
    // Parents are indices into this same list, with -1 for a root: spine hangs under bone 0, hips.
    skeleton->SetBones({{"hips", -1, {0, 1, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1), glm::mat4(1.0f)},
                        {"spine",
                         0,
                         {0, 0.5f, 0},
                         glm::angleAxis(0.5f, glm::vec3(0, 0, 1)),
                         glm::vec3(2),
                         glm::mat4(3.0f)}});
    return skeleton;
}

std::unique_ptr<AnimationClip> SampleClip() {
    auto clip = std::make_unique<AnimationClip>("wave", 2.0f, 30.0f);
    clip->SetLooping(true);
    // Rotations are stored as x, y, z, w, so this curve goes from no rotation to 90 degrees about
    // z in 2 seconds.
    clip->AddCurve({"hips/spine",
                    TransformProperty::LocalRotation,
                    CurveInterpolation::Linear,
                    {0, 2},
                    {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0.7071068f, 0.7071068f)}});
    // A cubic key takes three values: incoming tangent, value, outgoing tangent. Two keys
    // therefore need six. The first sits at 0 and leaves with (1, 0, 0); the second arrives at (0,
    // 2, 0) with zero tangents.
    clip->AddCurve({"",
                    TransformProperty::LocalPosition,
                    CurveInterpolation::CubicSpline,
                    {0, 1},
                    {glm::vec4(0), glm::vec4(0), glm::vec4(1, 0, 0, 0), glm::vec4(0), glm::vec4(0, 2, 0, 0),
                     glm::vec4(0)}});
    clip->AddEvent({1.0f, "OnStep", "left", 0.5f, 3});
    return clip;
}

// Each codec with a sample and a check that two decodes agree on everything that matters.
struct CodecCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> encode;
    std::function<std::unique_ptr<Asset>(std::span<const std::uint8_t>, std::string&)> decode;
    // Casts to the codec's own asset type without a check, so pass only what the decode of the
    // same case returned.
    std::function<std::vector<std::uint8_t>(const Asset&)> reencode;
};

std::vector<CodecCase> Codecs() {
    return {
        {"mesh", [] { return MeshCodec::Encode(*SampleMesh()); },
         [](auto bytes, std::string& e) -> std::unique_ptr<Asset> {
             return MeshCodec::Decode("m", bytes, e);
         },
         [](const Asset& a) { return MeshCodec::Encode(static_cast<const Mesh&>(a)); }},
        {"skeleton", [] { return SkeletonCodec::Encode(*SampleSkeleton()); },
         [](auto bytes, std::string& e) -> std::unique_ptr<Asset> {
             return SkeletonCodec::Decode("s", bytes, e);
         },
         [](const Asset& a) { return SkeletonCodec::Encode(static_cast<const Skeleton&>(a)); }},
        {"clip", [] { return AnimationClipCodec::Encode(*SampleClip()); },
         [](auto bytes, std::string& e) -> std::unique_ptr<Asset> {
             return AnimationClipCodec::Decode("c", bytes, e);
         },
         [](const Asset& a) { return AnimationClipCodec::Encode(static_cast<const AnimationClip&>(a)); }},
    };
}

class AssetCodecTest : public test::EngineFixture {};

TEST_F(AssetCodecTest, EveryCodecReadsBackWhatItWrote) {
    for (const CodecCase& codec : Codecs()) {
        const std::vector<std::uint8_t> bytes = codec.encode();
        std::string error;
        std::unique_ptr<Asset> decoded = codec.decode(bytes, error);
        ASSERT_NE(decoded, nullptr) << codec.name << ": " << error;
        // Comparing bytes covers the written fields without naming them, but misses anything
        // Encode leaves out. The mesh is therefore also compared with a fresh sample below,
        // including its bounds.
        EXPECT_EQ(codec.reencode(*decoded), bytes) << codec.name;
    }
    std::string error;
    auto mesh = MeshCodec::Decode("m", MeshCodec::Encode(*SampleMesh()), error);
    auto sample = SampleMesh();
    EXPECT_EQ(mesh->boneWeights(), sample->boneWeights());
    EXPECT_EQ(mesh->subMeshes(), sample->subMeshes());
    EXPECT_EQ(mesh->bounds(), sample->bounds());
}

TEST_F(AssetCodecTest, DamagedPayloadsAreRefusedWithAReason) {
    for (const CodecCase& codec : Codecs()) {
        const std::vector<std::uint8_t> good = codec.encode();
        // Every cut, and every byte of the first 64 turned to 0xFF (counts become huge).
        for (std::size_t size = 0; size < good.size(); ++size) {
            // The cuts run from an empty payload to one byte short of the full one, so the reader
            // has to notice the end wherever it falls.
            std::string error;
            EXPECT_EQ(codec.decode(std::span(good.data(), size), error), nullptr)
                << codec.name << " cut " << size;
            EXPECT_FALSE(error.empty()) << codec.name << " cut " << size;
        }
        for (std::size_t at = 0; at < std::min<std::size_t>(good.size(), 64); ++at) {
            std::vector<std::uint8_t> bad = good;
            bad[at] = 0xFF;
            std::string error;
            // A changed byte may still give a valid asset, for instance inside a number, so
            // decoding is allowed to succeed here. If it fails, it has to say why.
            if (codec.decode(bad, error) == nullptr) {
                EXPECT_FALSE(error.empty()) << codec.name << " byte " << at;
            }
        }
        std::vector<std::uint8_t> longer = good;
        // A decoder must use up the payload exactly, so even one spare zero byte is refused.
        longer.push_back(0);
        std::string error;
        EXPECT_EQ(codec.decode(longer, error), nullptr);
        EXPECT_NE(error.find("after its end"), std::string::npos) << codec.name << ": " << error;
    }
}

TEST_F(AssetCodecTest, ReadersNameWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"another payload", [] { return SkeletonCodec::Encode(*SampleSkeleton()); }, "not a mesh payload"},
        {"newer version",
         [] {
             auto b = MeshCodec::Encode(*SampleMesh());
             // Byte 4 is the low byte of the format version, as the expected message shows.
             b[4] = 2;
             return b;
         },
         "mesh format version 2 is not supported"},
        {"index past the vertices",
         [] {
             auto mesh = SampleMesh();
             auto b = MeshCodec::Encode(*mesh);
             // Four vertices allow indices 0 to 3. Indices are stored as 32 bits at the end of the
             // payload, so overwriting the last four bytes turns the final index from 3 into 9.
             const std::uint32_t past = 9;
             std::memcpy(b.data() + b.size() - 4, &past, 4);  // the last index
             return b;
         },
         "names vertex 9 of 4"},
        {"a vertex at NaN",
         [] {
             auto mesh = SampleMesh();
             auto vertices = mesh->vertices();
             vertices[1].y = std::numeric_limits<float>::quiet_NaN();
             mesh->SetVertices(vertices);
             return MeshCodec::Encode(*mesh);
         },
         "mesh vertex position is not a finite number"},
        {"an infinite bind pose",
         [] {
             auto mesh = SampleMesh();
             mesh->SetBindposes({glm::mat4(1.0f), glm::mat4(std::numeric_limits<float>::infinity())});
             return MeshCodec::Encode(*mesh);
         },
         "mesh bind pose is not a finite number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(MeshCodec::Decode("m", c.bytes(), error), nullptr) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }

    // Weights that do not add up to 1 would shrink or grow their vertex; they are scaled to 1,
    // also where adding them up in floats would overflow.
    auto heavy = SampleMesh();
    auto weights = heavy->boneWeights();
    // These add up to 2, so each is halved to 0.25. For vertex 1 the sum is 1.2e39, past the
    // largest float of about 3.4e38: a plain float sum would be infinite and dividing by it would
    // turn the weights into 0.
    weights[0].weight = glm::vec4(0.5f, 0.5f, 0.5f, 0.5f);
    weights[1].weight = glm::vec4(3e38f);
    heavy->SetBoneWeights(weights);
    std::string error;
    auto scaled = MeshCodec::Decode("m", MeshCodec::Encode(*heavy), error);
    ASSERT_NE(scaled, nullptr) << error;
    EXPECT_EQ(scaled->boneWeights()[0].weight, glm::vec4(0.25f));
    EXPECT_EQ(scaled->boneWeights()[1].weight, glm::vec4(0.25f));
    EXPECT_EQ(scaled->boneWeights()[2].weight, glm::vec4(0.75f, 0.25f, 0, 0));

    auto skeleton = SampleSkeleton();
    auto bones = skeleton->bones();
    // Bone 1 already has bone 0 as its parent, so this closes a loop, and a walk up to the root
    // would never end.
    bones[0].parent = 1;
    skeleton->SetBones(bones);
    EXPECT_EQ(SkeletonCodec::Decode("s", SkeletonCodec::Encode(*skeleton), error), nullptr);
    EXPECT_NE(error.find("is its own ancestor"), std::string::npos) << error;

    auto clip = std::make_unique<AnimationClip>("back", 1.0f);
    // Both times lie within the 1 second clip, so their falling order is what gets refused.
    clip->AddCurve({"",
                    TransformProperty::LocalScale,
                    CurveInterpolation::Step,
                    {1, 0.5f},
                    {glm::vec4(1), glm::vec4(2)}});
    EXPECT_EQ(AnimationClipCodec::Decode("c", AnimationClipCodec::Encode(*clip), error), nullptr);
    EXPECT_NE(error.find("out of order"), std::string::npos) << error;

    auto late = std::make_unique<AnimationClip>("late", 1.0f);
    late->AddEvent({1.5f, "OnLand", ""});
    EXPECT_EQ(AnimationClipCodec::Decode("c", AnimationClipCodec::Encode(*late), error), nullptr);
    EXPECT_NE(error.find("event 'OnLand' has time 1.5 outside the clip (0 to 1 s)"), std::string::npos)
        << error;
}

TEST_F(AssetCodecTest, SkeletonsBuildTheirTreeWhateverTheBoneOrder) {
    Skeleton skeleton("rig");
    // A skin may list a child before its parent.
    skeleton.SetBones({{"hand", 1, {0, 0.5f, 0}}, {"arm", -1, {1, 0, 0}}});
    Node* root = Node::Create("hero");
    const auto bones = skeleton.Instantiate(root->transform());
    ASSERT_EQ(bones.size(), 2u);
    // The result follows the order of the bone list: bones[0] is hand, although its parent arm is
    // bones[1].
    EXPECT_EQ(bones[0]->parent(), bones[1]);
    EXPECT_EQ(root->transform()->Find("arm/hand"), bones[0]);
    // The arm's (1, 0, 0) plus the hand's (0, 0.5, 0), under a root at the origin.
    EXPECT_EQ(bones[0]->position(), glm::vec3(1, 0.5f, 0));
    EXPECT_EQ(skeleton.PathOf(0), "arm/hand");
}

TEST_F(AssetCodecTest, ClipsPoseTheNodesTheirPathsName) {
    auto clip = SampleClip();
    Node* root = Node::Create("hero");
    // The skeleton is a temporary that is gone after this statement; the nodes it made live on.
    auto bones = SampleSkeleton()->Instantiate(root->transform());
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(root->transform()->Find("hips/spine"), bones[1]);

    // One second is halfway through the 2 second rotation curve, so 45 of 90 degrees. The clip
    // replaces the bone's rest rotation of 0.5 radians instead of adding to it.
    clip->SampleAnimation(*root->transform(), 1.0f);
    EXPECT_NEAR(glm::degrees(glm::angle(bones[1]->localRotation())), 45.0f, 1e-3f);
    // Cubic: from 0 to (0, 2, 0) leaving with velocity (1, 0, 0); halfway in between.
    const glm::vec3 half = root->transform()->localPosition();
    EXPECT_NEAR(half.y, 2.0f, 1e-5f);  // the last key's value: t = 1 is the end of that curve

    // At t = 0.5, y is 2 * (3t^2 - 2t^3) = 2 * (0.75 - 0.25) = 1, and x is 0.125 - 0.5 + 0.5 =
    // 0.125.
    clip->SampleAnimation(*root->transform(), 0.5f);
    EXPECT_NEAR(root->transform()->localPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(root->transform()->localPosition().x, 0.125f, 1e-5f);  // (t^3 - 2t^2 + t) * m0
    // The clip is 2 seconds long, so 2.5 wraps to 0.5. Held at the last key, x would be 0 instead.
    clip->SampleAnimation(*root->transform(), 2.5f);                   // loops: as at 0.5
    EXPECT_NEAR(root->transform()->localPosition().x, 0.125f, 1e-5f);
}

}  // namespace
}  // namespace engine

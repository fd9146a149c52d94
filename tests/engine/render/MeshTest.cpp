/*
 * Checks mesh data without drawing: sub-mesh ranges in the shared index buffer, bounds, normals,
 * combining and validation. Several tests start from the small skinned quad that Quad builds,
 * change one thing and compare the arrays, the ranges or the version number. SetTriangles either
 * takes effect or returns false, logs an error and leaves the mesh and its version as they were.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "tests/engine/runtime/EngineFixture.h"

namespace engine {
namespace {

// A unit quad in the xy plane, two triangles, skinned to one bone each side.
std::unique_ptr<Mesh> Quad(std::string name, int bindposes = 1) {
    auto quad = std::make_unique<Mesh>(std::move(name));
    Mesh& mesh = *quad;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh.SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
    mesh.SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    std::vector<BoneWeight> weights(4);
    for (auto& w : weights) {
        // Every vertex names the last bone, so a wrong shift shows up when meshes are combined:
        // with 3 bind poses the index is 2. The count must be at least 1, since -1 would wrap to
        // 65535 in 16 bits.
        w.boneIndex = glm::u16vec4(bindposes - 1, 0, 0, 0);
        w.weight = glm::vec4(1, 0, 0, 0);
    }
    mesh.SetBoneWeights(weights);
    mesh.SetBindposes(std::vector<glm::mat4>(bindposes, glm::mat4(1.0f)));
    // The vertices go bottom left, top left, top right, bottom right, so both triangles run
    // clockwise seen from -z, in agreement with the normals.
    const std::vector<std::uint32_t> tris = {0, 1, 2, 0, 2, 3};
    // The ASSERT macros work only in functions that return void, so this helper uses EXPECT and
    // still returns the quad.
    EXPECT_TRUE(mesh.SetTriangles(tris, 0));
    return quad;
}

class MeshTest : public test::EngineFixture {};

TEST_F(MeshTest, SubMeshesShareOneIndexBufferAndMoveWhenOneChanges) {
    auto quad = Quad("quad");
    Mesh& mesh = *quad;
    const std::vector<std::uint32_t> second = {3, 2, 1};
    // The mesh has one sub-mesh so far, and writing to the index just past the last one adds
    // another. Index 5 further down is refused.
    ASSERT_TRUE(mesh.SetTriangles(second, 1));
    const std::vector<std::uint32_t> longer = {0, 1, 2, 0, 2, 3, 1, 2, 3};
    ASSERT_TRUE(mesh.SetTriangles(longer, 0));
    // Sub-mesh 0 grew from 6 to 9 indices, so sub-mesh 1 moves from start 6 to 9 with its contents
    // unchanged, and the buffer holds 9 + 3 = 12.
    EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 9u);
    EXPECT_EQ(mesh.GetIndices(1), second);
    EXPECT_EQ(mesh.triangles().size(), 12u);

    const std::uint64_t before = mesh.version();
    // Index 4 is one past the last of the four vertices.
    const std::vector<std::uint32_t> bad = {0, 1, 4};
    // Has to exist before the refused calls, or it would miss the errors they log.
    ScopedLogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(bad, 0));
    EXPECT_FALSE(mesh.SetTriangles(second, 5));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "out of bounds"));
    EXPECT_EQ(mesh.version(), before);
    EXPECT_EQ(mesh.GetIndices(0), longer);

    // Dropping sub-mesh 1 also cuts its 3 indices from the buffer, 12 - 3 = 9, and counts as a
    // change of version.
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(mesh.indices().size(), 9u);
    EXPECT_GT(mesh.version(), before);
}

TEST_F(MeshTest, BoundsCoverTheMeshAndEachSubMesh) {
    Mesh mesh("bounds");
    // No triangle uses the last vertex, so it widens the bounds of the mesh but not those of the
    // sub-mesh.
    mesh.SetVertices({{-1, 0, 0}, {3, 2, 0}, {0, 0, 5}, {9, 9, 9}});
    const std::vector<std::uint32_t> tris = {0, 1, 2};
    mesh.SetTriangles(tris, 0);
    EXPECT_EQ(mesh.bounds().min(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(mesh.bounds().max(), glm::vec3(9, 9, 9));
    EXPECT_EQ(mesh.GetSubMesh(0).bounds.max(), glm::vec3(3, 2, 5));
}

TEST_F(MeshTest, RecalculatedNormalsFaceTheClockwiseSide) {
    auto quad = Quad("normals");
    Mesh& mesh = *quad;
    // The quad's own normals already point to -z. They are cleared so that the values checked
    // below come from the recalculation.
    mesh.SetNormals({});
    mesh.RecalculateNormals();
    // Seen from -z (the default camera's side), 0 -> 1 -> 2 runs clockwise.
    for (const glm::vec3& n : mesh.normals()) {
        EXPECT_NEAR(n.z, -1.0f, 1e-6f);
    }
}

TEST_F(MeshTest, CombineKeepsOneSubMeshPerEntryAndShiftsBones) {
    // The numbers of bones differ, 2 and 3, so the combined mesh has 5 bind poses and the part's
    // bone 2 becomes 2 + 2 = 4.
    auto bodyMesh = Quad("body", 2);
    auto partMesh = Quad("part", 3);
    Mesh& body = *bodyMesh;
    Mesh& part = *partMesh;
    part.SetColors(std::vector<Color>(4, Color::red()));
    const std::vector<CombineInstance> entries = {{&body, 0, glm::mat4(1.0f)}, {&part, 0, glm::mat4(1.0f)}};

    Mesh combined("combined");
    combined.CombineMeshes(entries, /*mergeSubMeshes=*/false, /*useMatrices=*/false);
    std::string error;
    ASSERT_TRUE(combined.Validate(error)) << error;
    EXPECT_EQ(combined.vertexCount(), 8);
    ASSERT_EQ(combined.subMeshCount(), 2);
    // The part's vertices follow the body's four, so each of its indices goes up by 4.
    EXPECT_EQ(combined.GetIndices(1), (std::vector<std::uint32_t>{4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(combined.bindposes().size(), 5u);
    EXPECT_EQ(combined.boneWeights()[0].boneIndex.x, 1);  // body's last bone
    EXPECT_EQ(combined.boneWeights()[4].boneIndex.x, 4);  // part's last bone, after the body's two
    // The body had no colours: white, so it looks as it did.
    EXPECT_EQ(combined.colors()[0], Color::white());
    EXPECT_EQ(combined.colors()[4], Color::red());

    // Combining again replaces what the mesh held. Merged, the two quads give one sub-mesh of 6 +
    // 6 = 12 indices.
    combined.CombineMeshes(entries, /*mergeSubMeshes=*/true, /*useMatrices=*/false);
    EXPECT_EQ(combined.subMeshCount(), 1);
    EXPECT_EQ(combined.GetSubMesh(0).indexCount, 12u);
}

TEST_F(MeshTest, CombineWithMatricesMovesVerticesAndKeepsSkinningResult) {
    auto partMesh = Quad("part");
    Mesh& part = *partMesh;
    part.SetBindposes({TranslateMatrix({0, -1, 0})});
    const glm::mat4 place =
        TRS({5, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), {2, 2, 2});
    const std::vector<CombineInstance> entries = {{&part, 0, place}};
    Mesh combined("placed");
    // Vertices are moved by the matrix, so each bind pose must take in its inverse for the skinned
    // result to stay the same. Vertex {0, 1, 0} moves to {5, 2, 0}; the new bind pose brings it
    // back to {0, 1, 0} and then, as before, to {0, 0, 0}.
    combined.CombineMeshes(entries, true, true);

    for (int i = 0; i < 4; ++i) {
        const glm::vec3 expected = MultiplyPoint3x4(place, part.vertices()[i]);
        EXPECT_NEAR(glm::distance(combined.vertices()[i], expected), 0.0f, 1e-5f);
        // bone * bindpose * vertex is unchanged by where the vertex was placed.
        const glm::vec3 skinnedBefore = MultiplyPoint3x4(part.bindposes()[0], part.vertices()[i]);
        const glm::vec3 skinnedAfter = MultiplyPoint3x4(combined.bindposes()[0], combined.vertices()[i]);
        EXPECT_NEAR(glm::distance(skinnedBefore, skinnedAfter), 0.0f, 1e-5f);
        // The matrix scales by 2, so a normal sent through it would double in length unless it
        // were normalised again.
        EXPECT_NEAR(glm::length(combined.normals()[i]), 1.0f, 1e-5f);
    }
}

TEST_F(MeshTest, ValidateNamesTheFirstDisagreement) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*spoil)(Mesh&);
        const char* message;
    };
    const Case cases[] = {
        {"short uv",
         [](Mesh& m) {
             m.SetUV({{0, 0}});
         },
         "uv has 1 entries for 4 vertices"},
        {"bone past bind poses", [](Mesh& m) { m.SetBindposes({}); }, "names bone 0 of 0 bind poses"},
        {"range past the buffer",
         [](Mesh& m) {
             SubMeshDescriptor range;
             // One more than the six indices the quad has.
             range.indexCount = 7;
             m.SetIndexBuffer(m.indices(), {range});
         },
         "reaches index 7 of 6"},
        {"base vertex past the vertices",
         [](Mesh& m) {
             SubMeshDescriptor range;
             range.indexCount = 6;
             // The base is added to each index, so the highest, 3, becomes 4, one past the last
             // vertex.
             range.baseVertex = 1;
             m.SetIndexBuffer(m.indices(), {range});
         },
         "names vertex 4 of 4"},
    };
    for (const Case& c : cases) {
        auto quad = Quad("validate");
        Mesh& mesh = *quad;
        std::string error;
        // The quad has to pass before it is spoiled; otherwise the failure below would not show
        // that the change caused it.
        EXPECT_TRUE(mesh.Validate(error)) << c.what;
        c.spoil(mesh);
        EXPECT_FALSE(mesh.Validate(error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(MeshTest, RangesPastTheIndexBufferReadOnlyWhatIsThere) {
    auto quad = Quad("far");
    SubMeshDescriptor far;
    far.indexStart = 4;
    // The range starts at 4 in a buffer of 6 and asks for 2^30 indices; only the last two, 2 and
    // 3, exist to be read.
    far.indexCount = 1u << 30;
    quad->SetIndexBuffer(quad->indices(), {far});
    EXPECT_EQ(quad->GetIndices(0), (std::vector<std::uint32_t>{2, 3}));
    // Two indices make no whole triangle. The call has to cope with that without reading past the
    // buffer.
    quad->RecalculateNormals();
    const std::vector<std::uint32_t> tri = {0, 1, 2};
    // The first four indices lie before the range and stay, then the three new ones follow, 7 in
    // all.
    ASSERT_TRUE(quad->SetTriangles(tri, 0));
    EXPECT_EQ(quad->indices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 0, 1, 2}));  // the two replaced
}

}  // namespace
}  // namespace engine

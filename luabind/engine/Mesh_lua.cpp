/*
 * Exposes meshes, mesh filters and animation clips to Lua scripts. Vertex streams cross as whole
 * vectors: reading a property gives the script a copy, so an edited stream must be assigned back
 * to take effect. Index lists take a longer path, because scripts use signed ints and the mesh
 * unsigned ones: the helpers check and convert them on the way in and convert them back on the way
 * out. Indices are checked against the current vertex count, so a script must assign vertices
 * before triangles.
 */
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

namespace {

using engine::Mesh;

// Converts script indices to the mesh's unsigned type, keeping their order. The test runs on the
// signed value, before the cast, since -1 would otherwise become 4294967295. With 4 vertices, 0 to
// 3 pass and 4 throws; an empty list gives an empty result.
std::vector<std::uint32_t> Indices(const std::vector<int>& values, const Mesh& mesh, const char* what) {
    std::vector<std::uint32_t> out;
    out.reserve(values.size());
    for (int index : values) {
        if (index < 0 || index >= mesh.vertexCount()) {
            throw std::invalid_argument(engine::Concat(what, ": index ", index, " is out of bounds (",
                                                       mesh.vertexCount(), " vertices)"));
        }
        out.push_back(static_cast<std::uint32_t>(index));
    }
    return out;
}

// The reverse of Indices, for handing index lists to scripts; it makes no range check.
std::vector<int> Ints(const std::vector<std::uint32_t>& values) {
    return std::vector<int>(values.begin(), values.end());
}

// Throws unless subMesh names an existing sub-mesh or, with appendAllowed, the slot just past the
// last one. With 2 sub-meshes, 0 and 1 pass in both modes, 2 passes only when appending, and 3
// fails in both.
void CheckSubMesh(const Mesh& mesh, int subMesh, bool appendAllowed, const char* what) {
    if (subMesh < 0 || subMesh > mesh.subMeshCount() || (!appendAllowed && subMesh == mesh.subMeshCount())) {
        throw std::out_of_range(engine::Concat(what, ": sub-mesh ", subMesh, " out of range (",
                                               mesh.subMeshCount(), " sub-meshes)"));
    }
}

}  // namespace

// Vertex indices are the zero-based data they are in C++ (not positions in a Lua table); so are
// sub-mesh numbers, as the materials of a renderer count them.
void RegisterMesh(luabind::Registry& registry) {
    luabind::Class<Mesh>(registry, "Mesh")
        .Base<engine::Asset>()
        // Mesh.New(): owned by the asset registry until destroyed (Node.Destroy(mesh)).
        .Constructor([] { return engine::AssetRegistry::Adopt(std::make_unique<Mesh>()); })
        .Property("vertexCount", &Mesh::vertexCount)
        .Property("subMeshCount", &Mesh::subMeshCount,
                  [](Mesh& m, int count) {
                      if (count < 0) {
                          throw std::invalid_argument("subMeshCount cannot be negative");
                      }
                      m.SetSubMeshCount(count);
                  })
        .Property(
            "vertices", [](const Mesh& m) { return m.vertices(); },
            [](Mesh& m, std::vector<glm::vec3> v) { m.SetVertices(std::move(v)); })
        .Property(
            "normals", [](const Mesh& m) { return m.normals(); },
            [](Mesh& m, std::vector<glm::vec3> v) { m.SetNormals(std::move(v)); })
        .Property(
            "tangents", [](const Mesh& m) { return m.tangents(); },
            [](Mesh& m, std::vector<glm::vec4> v) { m.SetTangents(std::move(v)); })
        .Property(
            "uv", [](const Mesh& m) { return m.uv(); },
            [](Mesh& m, std::vector<glm::vec2> v) { m.SetUV(std::move(v)); })
        .Property(
            "uv2", [](const Mesh& m) { return m.uv2(); },
            [](Mesh& m, std::vector<glm::vec2> v) { m.SetUV2(std::move(v)); })
        .Property(
            "colors", [](const Mesh& m) { return m.colors(); },
            [](Mesh& m, std::vector<engine::Color> v) { m.SetColors(std::move(v)); })
        .Property(
            "triangles", [](const Mesh& m) { return Ints(m.triangles()); },
            [](Mesh& m, std::vector<int> v) {
                // The flat list is stored as a single sub-mesh, so the count goes to 1 before slot
                // 0 is filled.
                m.SetSubMeshCount(1);
                m.SetTriangles(Indices(v, m, "Mesh.triangles"), 0);
            })
        .Method("GetTriangles",
                [](const Mesh& m, int subMesh) {
                    CheckSubMesh(m, subMesh, false, "Mesh.GetTriangles");
                    return Ints(m.GetIndices(subMesh));
                })
        .Method("SetTriangles",
                [](Mesh& m, std::vector<int> triangles, int subMesh) {
                    // A number equal to the current count is let through here, unlike in
                    // GetTriangles, where that slot has nothing to read.
                    CheckSubMesh(m, subMesh, true, "Mesh.SetTriangles");
                    // Three indices make one triangle: 6 pass as two triangles, 7 throw, and an
                    // empty list passes because 0 % 3 is 0.
                    if (triangles.size() % 3 != 0) {
                        throw std::invalid_argument(engine::Concat("Mesh.SetTriangles: ", triangles.size(),
                                                                   " indices are not whole triangles"));
                    }
                    m.SetTriangles(Indices(triangles, m, "Mesh.SetTriangles"), subMesh);
                })
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("RecalculateNormals", &Mesh::RecalculateNormals)
        .Method("Clear", [](Mesh& m, std::optional<bool>) { m.Clear(); });

    // Both mesh and sharedMesh use the same getter and setter, so a script gets the same behaviour
    // from either name.
    ComponentClass<engine::MeshFilter>(registry, "MeshFilter")
        .Base<engine::Component>()
        .Fields()
        // Templates name the mesh; scripts hold the mesh itself.
        .Property("sharedMesh", &engine::MeshFilter::sharedMesh, &engine::MeshFilter::SetSharedMesh)
        .Property("mesh", &engine::MeshFilter::sharedMesh, &engine::MeshFilter::SetSharedMesh);

    luabind::Class<engine::AnimationClip>(registry, "AnimationClip")
        .Base<engine::Asset>()
        .Property("length", &engine::AnimationClip::length)
        .Property("frameRate", &engine::AnimationClip::frameRate)
        .Property("isLooping", &engine::AnimationClip::isLooping);
}

}  // namespace luabind

/*
 * Turns one glTF mesh into one engine mesh in two steps per primitive. ReadPrimitive first pulls a
 * primitive's accessors into flat arrays, checks their lengths and indices against the position
 * count and has Unroll rewrite the indices as a plain list. Append then converts those arrays to
 * the engine's space and adds them to the arrays shared by the whole mesh, with one sub-mesh per
 * primitive. ConvertMesh runs the steps in order, moves the result into the mesh and has it
 * validated. Any failure stops the conversion, and the message gains its context on the way up.
 */
#include <cmath>

#include "engine/render/Mesh.h"
#include "tools/tvpack/GltfAccessors.h"
#include "tools/tvpack/GltfModel.h"

namespace tvpack::gltf {

namespace {

// One primitive as read, still in glTF space, with the components of each vertex side by side. An
// empty attribute array means the primitive does not have that attribute, and Append picks its
// filler value by that.
struct Primitive {
    std::vector<float> positions, normals, tangents, uv, uv2, colors, weights;
    // The stride of colors: 4 for RGBA, 3 when the accessor holds RGB.
    int colorComponents = 4;
    std::vector<std::uint32_t> joints, indices;
    engine::MeshTopology topology = engine::MeshTopology::Triangles;
};

// A missing attribute counts as success and leaves the output empty, so callers that need one must
// check the size themselves. When present it must have exactly one element per position, because
// Append indexes all arrays by the same vertex number.
bool ReadAttribute(const tinygltf::Model& model, const tinygltf::Primitive& primitive, const char* name,
                   int components, std::size_t vertexCount, std::vector<float>& out, std::string& error) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) {
        return true;
    }
    if (!ReadFloats(model, found->second, components, out, error)) {
        error = std::string(name) + ": " + error;
        return false;
    }
    if (out.size() != vertexCount * components) {
        error = std::string(name) + " has " + std::to_string(out.size() / components) + " elements for " +
                std::to_string(vertexCount) + " positions";
        return false;
    }
    return true;
}

// Lists of what glTF may give as strips, fans and loops.
bool Unroll(int mode, std::vector<std::uint32_t>& indices, engine::MeshTopology& topology,
            std::string& error) {
    // Filled only by the modes that need rewriting. Modes that are lists already return early,
    // since the move at the end would replace their indices with this list.
    std::vector<std::uint32_t> list;
    switch (mode) {
        case -1:
        case TINYGLTF_MODE_TRIANGLES:
            // Indices left over after the last whole triangle are dropped, so 8 become 6. Append
            // relies on whole triples when it swaps corners.
            indices.resize(indices.size() - indices.size() % 3);
            return true;
        case TINYGLTF_MODE_POINTS:
            topology = engine::MeshTopology::Points;
            return true;
        case TINYGLTF_MODE_LINE:
            topology = engine::MeshTopology::Lines;
            indices.resize(indices.size() - indices.size() % 2);
            return true;
        case TINYGLTF_MODE_LINE_LOOP:
        case TINYGLTF_MODE_LINE_STRIP:
            topology = engine::MeshTopology::Lines;
            // Each index after the first closes a segment with the one before: 0 1 2 3 gives 0-1,
            // 1-2, 2-3.
            for (std::size_t i = 1; i < indices.size(); ++i) {
                list.insert(list.end(), {indices[i - 1], indices[i]});
            }
            // The closing segment needs at least three points. With two it would only draw the
            // single segment again, backwards.
            if (mode == TINYGLTF_MODE_LINE_LOOP && indices.size() > 2) {
                list.insert(list.end(), {indices.back(), indices.front()});
            }
            break;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
            // 0 1 2 3 gives the triangles 0 1 2 and 2 1 3, which face the same way. Fewer than
            // three indices give an empty list.
            for (std::size_t i = 2; i < indices.size(); ++i) {
                // Every other triangle of a strip runs the other way round.
                if (i % 2 == 0) {
                    list.insert(list.end(), {indices[i - 2], indices[i - 1], indices[i]});
                } else {
                    list.insert(list.end(), {indices[i - 1], indices[i - 2], indices[i]});
                }
            }
            break;
        case TINYGLTF_MODE_TRIANGLE_FAN:
            for (std::size_t i = 2; i < indices.size(); ++i) {
                list.insert(list.end(), {indices[0], indices[i - 1], indices[i]});
            }
            break;
        default:
            error = "has unknown mode " + std::to_string(mode);
            return false;
    }
    indices = std::move(list);
    return true;
}

// Positions are read first, as their count is what every other attribute and index is checked
// against. Indices are checked before Unroll, which only rearranges them, so the list it makes
// stays in range too.
bool ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& source, bool skinned,
                   Primitive& out, std::string& error) {
    const auto position = source.attributes.find("POSITION");
    if (position == source.attributes.end()) {
        error = "has no POSITION attribute";
        return false;
    }
    if (!ReadFloats(model, position->second, 3, out.positions, error)) {
        error = "POSITION: " + error;
        return false;
    }
    const std::size_t n = out.positions.size() / 3;
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
        if (!std::isfinite(out.positions[i])) {
            error = "POSITION of vertex " + std::to_string(i / 3) + " is not a finite number";
            return false;
        }
    }
    // The component count must be known before the colours are read. The accessor index is tested
    // here because this lookup comes before ReadFloats sees it; a bad index keeps the count at 4
    // and is passed on to that read.
    const auto color = source.attributes.find("COLOR_0");
    if (color != source.attributes.end() && color->second >= 0 &&
        static_cast<std::size_t>(color->second) < model.accessors.size() &&
        model.accessors[color->second].type == TINYGLTF_TYPE_VEC3) {
        out.colorComponents = 3;
    }
    if (!ReadAttribute(model, source, "NORMAL", 3, n, out.normals, error) ||
        !ReadAttribute(model, source, "TANGENT", 4, n, out.tangents, error) ||
        !ReadAttribute(model, source, "TEXCOORD_0", 2, n, out.uv, error) ||
        !ReadAttribute(model, source, "TEXCOORD_1", 2, n, out.uv2, error) ||
        !ReadAttribute(model, source, "COLOR_0", out.colorComponents, n, out.colors, error)) {
        return false;
    }
    const auto joints = source.attributes.find("JOINTS_0");
    if (skinned && joints != source.attributes.end()) {
        if (!ReadUints(model, joints->second, 4, out.joints, error)) {
            error = "JOINTS_0: " + error;
            return false;
        }
        if (!ReadAttribute(model, source, "WEIGHTS_0", 4, n, out.weights, error)) {
            return false;
        }
        // ReadAttribute accepts missing weights, so this is where joints without weights are
        // refused. Append reads four weights per vertex whenever there are joints.
        if (out.joints.size() != n * 4 || out.weights.size() != n * 4) {
            error = "JOINTS_0 and WEIGHTS_0 must both give one entry per position";
            return false;
        }
    }
    if (source.indices >= 0) {
        if (!ReadUints(model, source.indices, 1, out.indices, error)) {
            error = "indices: " + error;
            return false;
        }
        for (std::uint32_t index : out.indices) {
            if (index >= n) {
                error = "index " + std::to_string(index) + " is past its " + std::to_string(n) + " vertices";
                return false;
            }
        }
    } else {
        // Without an index accessor the vertices are used in the order they are stored, so 0 to n
        // - 1 stands in and the later steps need no second path.
        out.indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.indices[i] = static_cast<std::uint32_t>(i);
        }
    }
    return Unroll(source.mode, out.indices, out.topology, error);
}

// Collects the engine's arrays; an attribute some primitives lack is zero there (white for colours).
struct Arrays {
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> tangents;
    std::vector<glm::vec2> uv, uv2;
    std::vector<engine::Color> colors;
    std::vector<engine::BoneWeight> weights;
    std::vector<std::uint32_t> indices;
    std::vector<engine::SubMeshDescriptor> subMeshes;
    // Set once some primitive brings the attribute. An array whose flag stays false holds nothing
    // but filler, and ConvertMesh drops it.
    bool hasNormals = false, hasTangents = false, hasUv = false, hasUv2 = false, hasColors = false,
         hasWeights = false;
};

// Pushes one entry to every vertex array for each vertex, given or filler, so that the arrays stay
// the same length across primitives. On failure the arrays are left half filled, so the caller
// must discard them.
bool Append(const Primitive& p, std::size_t jointCount, Arrays& a, std::string& error) {
    const std::size_t n = p.positions.size() / 3;
    // Taken before any vertex is added. A primitive's indices count from its own first vertex;
    // after 24 earlier vertices its index 0 becomes 24.
    const auto base = static_cast<std::uint32_t>(a.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        a.vertices.push_back(Mirror({p.positions[i * 3], p.positions[i * 3 + 1], p.positions[i * 3 + 2]}));
        a.normals.push_back(p.normals.empty()
                                ? glm::vec3(0.0f)
                                : Mirror({p.normals[i * 3], p.normals[i * 3 + 1], p.normals[i * 3 + 2]}));
        // The mirror turns the bitangent's handedness around.
        a.tangents.push_back(p.tangents.empty() ? glm::vec4(0.0f)
                                                : glm::vec4(-p.tangents[i * 4], p.tangents[i * 4 + 1],
                                                            p.tangents[i * 4 + 2], -p.tangents[i * 4 + 3]));
        // glTF counts v from the top of the image; the engine from its bottom row.
        a.uv.push_back(p.uv.empty() ? glm::vec2(0.0f) : glm::vec2(p.uv[i * 2], 1.0f - p.uv[i * 2 + 1]));
        a.uv2.push_back(p.uv2.empty() ? glm::vec2(0.0f) : glm::vec2(p.uv2[i * 2], 1.0f - p.uv2[i * 2 + 1]));
        const int c = p.colorComponents;
        a.colors.push_back(p.colors.empty()
                               ? engine::Color::white()
                               : engine::Color(p.colors[i * c], p.colors[i * c + 1], p.colors[i * c + 2],
                                               c == 4 ? p.colors[i * c + 3] : 1.0f));
        engine::BoneWeight weight;
        if (!p.joints.empty()) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const float w = p.weights[i * 4 + k];
                if (!std::isfinite(w) || w < 0.0f) {
                    error = "WEIGHTS_0 of vertex " + std::to_string(i) + " is not a weight";
                    return false;
                }
                // The joint number matters only where the weight is above zero. An unused slot may
                // name any joint; it is stored as bone 0 instead of failing the import.
                if (w > 0.0f && p.joints[i * 4 + k] >= jointCount) {
                    error = "JOINTS_0 of vertex " + std::to_string(i) + " names joint " +
                            std::to_string(p.joints[i * 4 + k]) + " of " + std::to_string(jointCount);
                    return false;
                }
                weight.boneIndex[k] = w > 0.0f ? static_cast<std::uint16_t>(p.joints[i * 4 + k]) : 0;
                weight.weight[k] = w;
                sum += w;
            }
            // Scales the four weights to a sum of one: 2, 1, 1, 0 becomes 0.5, 0.25, 0.25, 0. A
            // vertex whose weights are all zero keeps them, as dividing by the sum would give NaN.
            if (sum > 0.0f) {
                weight.weight /= sum;
            }
        }
        a.weights.push_back(weight);
    }
    a.hasNormals |= !p.normals.empty();
    a.hasTangents |= !p.tangents.empty();
    a.hasUv |= !p.uv.empty();
    a.hasUv2 |= !p.uv2.empty();
    a.hasColors |= !p.colors.empty();
    a.hasWeights |= !p.joints.empty();

    engine::SubMeshDescriptor range;
    // The start is the index count before this primitive's own are added, so the sub-meshes lie
    // one after another in the shared buffer.
    range.indexStart = static_cast<std::uint32_t>(a.indices.size());
    range.topology = p.topology;
    const bool triangles = p.topology == engine::MeshTopology::Triangles;
    for (std::size_t i = 0; i < p.indices.size(); ++i) {
        // Mirrored, a front face winds the other way: swap the last two corners.
        const std::size_t from = triangles && i % 3 == 1 ? i + 1 : triangles && i % 3 == 2 ? i - 1 : i;
        a.indices.push_back(base + p.indices[from]);
    }
    range.indexCount = static_cast<std::uint32_t>(p.indices.size());
    a.subMeshes.push_back(range);
    return true;
}

// Moves the array out when it is wanted and otherwise returns an empty one, so the mesh does not
// store an attribute that no primitive had.
template <typename T>
std::vector<T> KeepIf(bool present, std::vector<T>& values) {
    return present ? std::move(values) : std::vector<T>();
}

}  // namespace

// The caller must pass a valid meshIndex, as it is used unchecked. The output mesh is not touched
// until all primitives have converted, but a failed Validate leaves it filled.
bool ConvertMesh(const tinygltf::Model& model, int meshIndex, const std::vector<glm::mat4>* bindposes,
                 engine::Mesh& out, std::string& error) {
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    Arrays arrays;
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
        Primitive primitive;
        const std::size_t jointCount = bindposes != nullptr ? bindposes->size() : 0;
        if (!ReadPrimitive(model, mesh.primitives[i], bindposes != nullptr, primitive, error) ||
            !Append(primitive, jointCount, arrays, error)) {
            error = "mesh " + std::to_string(meshIndex) + " ('" + mesh.name + "') primitive " +
                    std::to_string(i) + " " + error;
            return false;
        }
        // Tested after each primitive, so the vertex count that becomes the next one's 32-bit base
        // always fits.
        if (arrays.vertices.size() > 0xFFFFFFFFu / 2) {
            error = "mesh " + std::to_string(meshIndex) + " has too many vertices";
            return false;
        }
    }
    out.SetVertices(std::move(arrays.vertices));
    out.SetNormals(KeepIf(arrays.hasNormals, arrays.normals));
    out.SetTangents(KeepIf(arrays.hasTangents, arrays.tangents));
    out.SetUV(KeepIf(arrays.hasUv, arrays.uv));
    out.SetUV2(KeepIf(arrays.hasUv2, arrays.uv2));
    out.SetColors(KeepIf(arrays.hasColors, arrays.colors));
    out.SetBoneWeights(KeepIf(arrays.hasWeights, arrays.weights));
    // A mesh drawn with a skin may still have no joints in any primitive. It then gets neither
    // bone weights nor bind poses.
    if (bindposes != nullptr && arrays.hasWeights) {
        out.SetBindposes(*bindposes);
    }
    out.SetIndexBuffer(std::move(arrays.indices), std::move(arrays.subMeshes));
    // Has to follow the vertices and the index buffer, since the normals are worked out from the
    // triangles.
    if (!arrays.hasNormals) {
        out.RecalculateNormals();
    }
    std::string problem;
    if (!out.Validate(problem)) {
        error = "mesh " + std::to_string(meshIndex) + " ('" + mesh.name + "') is inconsistent: " + problem;
        return false;
    }
    return true;
}

}  // namespace tvpack::gltf

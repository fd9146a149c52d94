/*
 * Turns the scene's enabled renderers into a list of sub-mesh draws and issues them through the GL
 * device. DrawRenderers culls by layer and frustum, records a DrawItem per sub-mesh, sorts the
 * list and hands each item to DrawItemWith, which fills the uniforms and runs the compiled passes.
 * DrawProjectors then walks the same list again, so projector materials come after the surfaces
 * they fall on. The count behind lastDrawnCount is a function-local static that outlives the call.
 */
#include "engine/render/SceneDraw.h"

#include <algorithm>
#include <array>

#include "engine/assets/Texture2D.h"
#include "engine/math/Bounds.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/render/SkinningData.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// The sort keys are copied in, so comparing two items needs no call into the renderer or material.
// The pointers are borrowed and serve within one DrawRenderers call.
struct DrawItem {
    Renderer* renderer = nullptr;
    const GpuMesh* mesh = nullptr;
    int range = 0;
    Material* material = nullptr;
    int queue = 0;
    float distance = 0.0f;
    std::size_t order = 0;  // keeps equal items in the order found
};

// The id is looked up once and kept, so drawing does not hash the name again for each item.
int ProjectorId() {
    static const int id = Shader::PropertyToID("_Projector");
    return id;
}

int ProjectorClipId() {
    static const int id = Shader::PropertyToID("_ProjectorClip");
    return id;
}

// DrawRenderers resets this to zero; the repeated draws for projectors do not add to it.
int& DrawnCount() {
    static int count = 0;
    return count;
}

// Gives the axis-aligned box around a transformed box without visiting its eight corners. The
// centre moves as a point; each matrix column, made absolute and scaled by that axis's half-size,
// adds to the new half-size. A quarter turn about z takes half-sizes (1, 2, 3) to (2, 1, 3). The
// matrix must be affine, since w is dropped without a divide.
Bounds Transformed(const Bounds& local, const glm::mat4& matrix) {
    const glm::vec3 center = glm::vec3(matrix * glm::vec4(local.center(), 1.0f));
    const glm::vec3 e = local.extents();
    glm::vec3 extents(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        extents += glm::abs(glm::vec3(matrix[axis])) * e[axis];
    }
    return Bounds(center, extents * 2.0f);
}

// Draws one sub-mesh of a renderer with every pass of `material` (the error shader without one).
// `projector`, when given, is the projector whose matrices the material gets for this renderer.
void DrawItemWith(const DrawItem& item, Material* material, const CameraView& view,
                  const glm::vec3& cameraPosition, const Projector* projector) {
    const RendererGeometry geometry = RendererGeometry::Of(*item.renderer);
    DrawUniforms uniforms;
    uniforms.objectToWorld = geometry.objectToWorld;
    uniforms.view = view.view;
    uniforms.projection = view.projection;
    uniforms.cameraPosition = cameraPosition;
    uniforms.targetSize = {static_cast<float>(view.targetWidth), static_cast<float>(view.targetHeight)};
    std::uint32_t features = 0;
    // Skinning needs both the renderer's bone data and a skinned mesh; otherwise the unskinned
    // variant is requested.
    if (geometry.skinning != nullptr && item.mesh->skinned()) {
        uniforms.boneTexture = geometry.skinning->boneTexture();
        features |= kFeatureSkinned;
    }
    const int lightmapIndex = item.renderer->lightmapIndex();
    if (projector == nullptr && lightmapIndex >= 0 && item.mesh->hasLightmapUv() &&
        RenderSettings::lightmap(lightmapIndex) != nullptr) {
        uniforms.lightmap = RenderSettings::lightmap(lightmapIndex);
        uniforms.lightmapScaleOffset = item.renderer->lightmapScaleOffset();
        features |= kFeatureLightmap;
    }
    if (projector != nullptr && material != nullptr) {
        // Object space to the projector's texture space: clip -1..1 biased to 0..1.
        glm::mat4 bias(0.5f);
        // mat4(0.5f) puts 0.5 on the whole diagonal, so the last column is replaced to add the
        // offset and bring w back to 1. With w = 2, a clip x of -2 becomes -1 + 1 = 0 and 2
        // becomes 1 + 1 = 2, which the divide by w turns into 0 and 1.
        bias[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        const glm::mat4 toClip = projector->worldToProjectorClip() * uniforms.objectToWorld;
        // The matrix depends on the renderer while the material is shared, so it is set again for
        // each item before Apply runs.
        material->SetMatrix(ProjectorId(), bias * toClip);
        material->SetMatrix(ProjectorClipId(), bias * toClip);
    }
    const GpuMesh::Range& range = item.mesh->ranges()[static_cast<std::size_t>(item.range)];
    const Shader* shader = material != nullptr ? material->shader() : nullptr;
    // At least one round runs, so a missing shader or one without passes still reaches
    // ShaderPrograms::Get.
    const int passes = shader != nullptr && shader->passCount() > 0 ? shader->passCount() : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const CompiledPass* compiled = ShaderPrograms::Get(shader, pass, material, features);
        // A pass without a program is skipped; the remaining passes still draw.
        if (compiled == nullptr) {
            continue;
        }
        gl::Device::ApplyState(compiled->state());
        compiled->Apply(material, uniforms);
        gl::Device::DrawIndexed(item.mesh->vertexArray(), range.topology, gl::IndexType::UInt32,
                                range.firstIndex, range.indexCount);
    }
}

// Each projector's material over the opaque renderers its frustum reaches.
void DrawProjectors(const std::vector<DrawItem>& items, const CameraView& view,
                    const glm::vec3& cameraPosition) {
    for (Projector* projector : Projector::enabledProjectors()) {
        Material* material = projector->material();
        if (material == nullptr || !projector->isActiveAndEnabled()) {
            continue;
        }
        const glm::mat4 clip = projector->worldToProjectorClip();
        for (const DrawItem& item : items) {
            Node* node = item.renderer->node();
            Bounds world;
            // The order matters: WorldBounds has to fill `world` before InFrustum reads it.
            // ignoreLayers is a bit mask, so layer 3 is tested with 1 << 3 = 8.
            if (item.queue > kRenderQueueOpaqueLast ||
                (projector->ignoreLayers() & (1 << (node->layer() & 31))) != 0 ||
                !SceneDraw::WorldBounds(*item.renderer, world) || !SceneDraw::InFrustum(clip, world)) {
                continue;
            }
            DrawItemWith(item, material, view, cameraPosition, projector);
        }
    }
}

}  // namespace

// A box is rejected when it lies wholly behind one plane. The planes are not normalised, which is
// fine because distance and radius scale alike. For the plane (1, 0, 0, 1) and half-size 1, a
// centre at x = -3 gives -2 < -1 and is out, while x = -1.5 gives -0.5 and stays. A box beyond a
// corner may pass, so true means "possibly visible".
bool SceneDraw::InFrustum(const glm::mat4& viewProjection, const Bounds& worldBounds) {
    // The six planes of the clip volume, from the rows of the matrix (Gribb and Hartmann).
    const glm::mat4 m = glm::transpose(viewProjection);
    const std::array<glm::vec4, 6> planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                             m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    const glm::vec3 center = worldBounds.center();
    const glm::vec3 extents = worldBounds.extents();
    for (const glm::vec4& plane : planes) {
        const glm::vec3 normal(plane);
        const float radius = glm::dot(extents, glm::abs(normal));
        if (glm::dot(normal, center) + plane.w < -radius) {
            return false;
        }
    }
    return true;
}

// `out` is written only when the result is true.
bool SceneDraw::WorldBounds(const Renderer& renderer, Bounds& out) {
    const RendererGeometry geometry = RendererGeometry::Of(renderer);
    if (geometry.mesh == nullptr || geometry.mesh->vertexCount() == 0) {
        return false;
    }
    out = Transformed(geometry.mesh->bounds(), geometry.boundsToWorld);
    return true;
}

void SceneDraw::DrawRenderers(const CameraView& view, int cullingMask) {
    const glm::mat4 viewProjection = view.projection * view.view;
    // The inverse of the view matrix maps camera space to world space, so its last column is the
    // camera's position.
    const glm::vec3 cameraPosition = glm::vec3(glm::inverse(view.view)[3]);
    std::vector<DrawItem> items;
    std::vector<RendererGeometry> geometries;
    const auto renderers = Renderer::enabledRenderers();
    for (Renderer* renderer : renderers) {
        Node* node = renderer->node();
        if (node == nullptr || !renderer->isActiveAndEnabled() ||
            (cullingMask & (1 << (node->layer() & 31))) == 0) {
            continue;
        }
        const RendererGeometry geometry = RendererGeometry::Of(*renderer);
        if (geometry.mesh == nullptr) {
            continue;
        }
        const Bounds world = Transformed(geometry.mesh->bounds(), geometry.boundsToWorld);
        if (!InFrustum(viewProjection, world)) {
            continue;
        }
        const GpuMesh* gpu = GpuMesh::Of(*geometry.mesh);
        if (gpu == nullptr) {
            continue;
        }
        // Sub-meshes of one renderer share this distance, so within a queue `order` decides
        // between them.
        const float distance = glm::length(world.center() - cameraPosition);
        const auto materials = renderer->sharedMaterials();
        for (std::size_t range = 0; range < gpu->ranges().size(); ++range) {
            // Sub-meshes beyond the materials draw with the last material, none when there is none.
            Material* material = range < materials.size() ? materials[range] : nullptr;
            if (material == nullptr && materials.empty()) {
                continue;
            }
            DrawItem item;
            item.renderer = renderer;
            item.mesh = gpu;
            item.range = static_cast<int>(range);
            item.material = material;
            item.queue = material != nullptr ? material->renderQueue() : kRenderQueueGeometry;
            item.distance = distance;
            item.order = items.size();
            items.push_back(item);
        }
    }
    // Comparing `order` last makes the result repeatable, as std::sort does not keep equal items
    // in place. At queue 2000 an item at distance 3 goes before one at 9; at queue 3000 the one at
    // 9 goes first. The queues are equal by the time distances are compared, so testing a's alone
    // is enough.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) {
            return a.queue < b.queue;
        }
        if (a.distance != b.distance) {
            return a.queue <= kRenderQueueOpaqueLast ? a.distance < b.distance : a.distance > b.distance;
        }
        return a.order < b.order;
    });

    DrawnCount() = 0;
    Renderer* last = nullptr;
    for (const DrawItem& item : items) {
        if (item.renderer != last) {
            ++DrawnCount();
            last = item.renderer;
        }
        DrawItemWith(item, item.material, view, cameraPosition, nullptr);
    }
    DrawProjectors(items, view, cameraPosition);
}

int SceneDraw::lastDrawnCount() {
    return DrawnCount();
}

}  // namespace engine

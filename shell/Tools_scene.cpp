// Tools: assets, materials, animators and node placement.
#include <mutex>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/Tools.h"

namespace {

// Shared by ChangeMaterialColor and GetMaterialColor, so both report a missing renderer with the
// same text.
constexpr const char* kNoRenderer = "can't find render in transform.";

// Reads each renderer's own material list, changes the materials in it and assigns the list back.
// resetMat passes over null entries, so with slots A, null, B the shader goes to A and B, and the
// empty slot keeps its place.
template <typename RendererType>
void GiveOwnMaterialsTheShader(engine::Node* node, engine::Shader* shader) {
    for (RendererType* renderer : node->GetComponentsInChildren<RendererType>()) {
        std::vector<engine::Material*> own = renderer->materials();
        for (engine::Material* material : own) {
            Tools::resetMat(material, shader);
        }
        renderer->SetMaterials(own);
    }
}

// Walks the children by index with no test for active nodes, which is how inactive ones are
// reached too. The transform must not be null, and the recursion goes as deep as the hierarchy.
void SetLayerRecursively(engine::Transform* transform, int layer) {
    transform->node()->SetLayer(layer);
    for (int i = 0; i < transform->childCount(); ++i) {
        SetLayerRecursively(transform->GetChild(i), layer);
    }
}

// A null transform and a hierarchy without a renderer both give null, so callers handle them as
// one case.
engine::Renderer* FirstRenderer(engine::Transform* t) {
    return t ? t->node()->GetComponentInChildren<engine::Renderer>() : nullptr;
}

// The mutex guards the sink, which may be replaced on one thread while another draws.
struct DebugLines {
    std::mutex mutex;
    Tools::DebugLineSink sink;
};

// Built on first use, so a sink can be installed even during static initialization elsewhere.
DebugLines& TheDebugLines() {
    static DebugLines lines;
    return lines;
}

}  // namespace

// The cast gives null for a null object as well as for another type. A text asset with no content
// still returns a string, an empty one, which differs from no result.
std::optional<std::string> Tools::getStringFromAsset(const engine::Object* obj) {
    if (const auto* text = dynamic_cast<const engine::TextAsset*>(obj)) {
        return text->text();
    }
    return std::nullopt;
}

void Tools::setShaderInChildren(engine::Transform* tr, engine::Shader* defaultShader) {
    // Leaving before the two passes also avoids giving renderers their own material copies when
    // there is no shader to set.
    if (tr == nullptr || defaultShader == nullptr) {
        return;
    }
    GiveOwnMaterialsTheShader<engine::SkinnedMeshRenderer>(tr->node(), defaultShader);
    GiveOwnMaterialsTheShader<engine::MeshRenderer>(tr->node(), defaultShader);
}

void Tools::resetMat(engine::Material* mat, engine::Shader* defaultShader) {
    if (mat != nullptr && defaultShader != nullptr) {
        mat->SetShader(defaultShader);
    }
}

void Tools::setSkinnedMeshRendererMatieralInChildren(engine::Node* obj, engine::Material* mat) {
    if (obj == nullptr || mat == nullptr) {
        return;
    }
    for (auto* renderer : obj->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
        renderer->SetMaterial(mat);
    }
}

void Tools::setLayerInChildren(engine::Transform* transform, int layer) {
    if (transform != nullptr) {
        SetLayerRecursively(transform, layer);
    }
}

float Tools::GetAnimClipLenght(engine::Animator* anim, std::string_view name) {
    const engine::RuntimeAnimatorController* controller = anim ? anim->runtimeAnimatorController() : nullptr;
    if (controller == nullptr) {
        return -1.0f;
    }
    for (const engine::AnimationClip* clip : controller->animationClips()) {
        // Names must match exactly, including case; with duplicates, the first in the controller's
        // order wins.
        if (clip->name() == name) {
            return clip->length();
        }
    }
    return -1.0f;
}

void Tools::SetLocalPosition(engine::Node* node, float x, float y, float z) {
    if (node != nullptr) {
        node->transform()->SetLocalPosition({x, y, z});
    }
}

void Tools::SetPosition(engine::Node* node, float x, float y, float z) {
    if (node != nullptr) {
        node->transform()->SetPosition({x, y, z});
    }
}

void Tools::SetLocalScale(engine::Node* node, float x, float y, float z) {
    if (node != nullptr) {
        node->transform()->SetLocalScale({x, y, z});
    }
}

glm::vec3 Tools::GetLocalPosition(engine::Node* node) {
    return node ? node->transform()->localPosition() : glm::vec3(0.0f);
}

glm::vec3 Tools::GetPosition(engine::Node* node) {
    return node ? node->transform()->position() : glm::vec3(0.0f);
}

void Tools::ChangeMaterialColor(engine::Transform* t, int nameId, float r, float g, float b, float a) {
    engine::Renderer* renderer = FirstRenderer(t);
    if (renderer == nullptr) {
        engine::Log::Warning(kNoRenderer);
        return;
    }
    // Changing the renderer's own copy leaves other users of the shared material as they were. A
    // renderer without a material is passed over with no warning.
    if (engine::Material* own = renderer->material()) {
        own->SetColor(nameId, engine::Color(r, g, b, a));
    }
}

engine::Color Tools::GetMaterialColor(engine::Transform* t, int nameId) {
    engine::Renderer* renderer = FirstRenderer(t);
    if (renderer == nullptr) {
        engine::Log::Warning(kNoRenderer);
        return engine::Color(0, 0, 0, 0);
    }
    // Reading the shared material avoids creating a copy just to look at a colour. If it is null
    // the result is four zeros, without the warning.
    const engine::Material* shared = renderer->sharedMaterial();
    return shared ? shared->GetColor(nameId) : engine::Color(0, 0, 0, 0);
}

void Tools::DrawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    if (!engine::Platform::Current().IsEditor()) {
        return;
    }
    DebugLineSink sink;
    {
        auto& lines = TheDebugLines();
        std::lock_guard lock(lines.mutex);
        // The sink is copied under the lock and called after its release, so it may itself call
        // SetDebugLineSink without deadlock. A line already in progress can therefore still reach
        // the old sink after a replacement.
        sink = lines.sink;
    }
    if (sink) {
        sink({x1, y1, z1}, {x2, y2, z2});
    }
}

void Tools::DrawRay(float x, float y, float z, float dx, float dy, float dz) {
    // The last three values are an offset, so their length counts: from (1, 0, 0) with (0, 2, 0)
    // the line ends at (1, 2, 0).
    DrawLine(x, y, z, x + dx, y + dy, z + dz);
}

void Tools::SetDebugLineSink(DebugLineSink sink) {
    auto& lines = TheDebugLines();
    std::lock_guard lock(lines.mutex);
    // An empty function turns drawing off, since DrawLine tests the sink before calling it.
    lines.sink = std::move(sink);
}

/*
 * Gives scripts matrices, rays, cameras, shaders, materials, renderers and projectors, with
 * RegisterRender calling one function for each group. Matrices cross the boundary as Matrix4x4
 * values: getters copy a glm matrix into a new wrapper and setters take the glm matrix out again,
 * so cameras and materials share one script type. Material properties can be addressed by name or
 * by numeric id, and a name is either passed on or turned into an id first. Materials made by
 * scripts are handed to the asset registry.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/math/Matrix.h"
#include "engine/math/Ray.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using engine::Camera;
using engine::Material;
using engine::Renderer;
using engine::Shader;

// Matrix4x4: a 4x4 matrix as an owned value (column-major inside, as engine/math/Matrix.h).
struct Matrix4x4 {
    // The 1.0f fills the diagonal, so a default-constructed value is the identity; the identity
    // property and the constructor without arguments both rely on this.
    glm::mat4 m{1.0f};
};

// Copies the matrix, so a script never holds a reference into a camera or material. Calling Set on
// the result of projectionMatrix, for example, changes only that copy; the script must assign the
// matrix back to the property for the camera to see it.
Matrix4x4 Wrap(const glm::mat4& m) {
    return Matrix4x4{m};
}

// Registers the matrix type. Set changes the matrix it is called on, while Multiply, inverse and
// transpose leave it alone and return a new one. a:Multiply(b) computes a * b, which in glm's
// column-vector convention applies b to a point first and then a. The two properties are computed
// anew at each read, so a script that needs the inverse often should keep it in a local.
void RegisterMatrix(luabind::Registry& registry) {
    luabind::Class<Matrix4x4>(registry, "Matrix4x4")
        .Constructor<>()
        .StaticProperty("identity", [] { return Matrix4x4{}; })
        .StaticMethod("TRS", [](glm::vec3 p, glm::quat q, glm::vec3 s) { return Wrap(engine::TRS(p, q, s)); })
        .StaticMethod("Perspective",
                      [](float fov, float aspect, float zNear, float zFar) {
                          // The four arguments go through unchanged and in the same order, with no
                          // check here that the near and far distances differ or that the aspect
                          // is not zero.
                          return Wrap(engine::Perspective(fov, aspect, zNear, zFar));
                      })
        .StaticMethod("Ortho",
                      [](float left, float right, float bottom, float top, float zNear, float zFar) {
                          return Wrap(engine::Ortho(left, right, bottom, top, zNear, zFar));
                      })
        // Zero-based row and column, as in C++.
        .Method("Get",
                [](const Matrix4x4& self, int row, int column) {
                    // glm's operator[] does not report a bad index in a normal build, so the range
                    // is tested here to turn a script's mistake into an error instead of a read
                    // outside the matrix.
                    if (row < 0 || row > 3 || column < 0 || column > 3) {
                        throw std::out_of_range("Matrix4x4:Get: row and column are 0..3");
                    }
                    // glm picks the column first, hence the swapped order. Get(0, 3) reads
                    // m[3][0], which in a matrix made by glm::translate is the x offset.
                    return self.m[column][row];
                })
        .Method("Set",
                [](Matrix4x4& self, int row, int column, float value) {
                    // The same limits as in Get; here they keep a bad row or column from writing
                    // outside the 16 floats.
                    if (row < 0 || row > 3 || column < 0 || column > 3) {
                        throw std::out_of_range("Matrix4x4:Set: row and column are 0..3");
                    }
                    // The order is swapped as in Get, so that the two agree: Set(1, 2, 5) writes
                    // m[2][1], and Get(1, 2) then returns 5.
                    self.m[column][row] = value;
                })
        .Method("Multiply",
                [](const Matrix4x4& self, const Matrix4x4& other) { return Wrap(self.m * other.m); })
        .Method("MultiplyPoint",
                [](const Matrix4x4& self, glm::vec3 p) { return engine::MultiplyPoint(self.m, p); })
        .Method("MultiplyPoint3x4",
                [](const Matrix4x4& self, glm::vec3 p) { return engine::MultiplyPoint3x4(self.m, p); })
        .Method("MultiplyVector",
                [](const Matrix4x4& self, glm::vec3 v) { return engine::MultiplyVector(self.m, v); })
        .Property("inverse", [](const Matrix4x4& self) { return Wrap(engine::Inverse(self.m)); })
        .Property("transpose", [](const Matrix4x4& self) { return Wrap(glm::transpose(self.m)); });
}

// Registers rays with both an origin and a direction required at construction. Later changes go
// through the setters of Ray rather than straight to its fields.
void RegisterRay(luabind::Registry& registry) {
    using engine::Ray;
    luabind::Class<Ray>(registry, "Ray")
        .Constructor([](glm::vec3 origin, glm::vec3 direction) { return Ray(origin, direction); })
        .Property("origin", &Ray::origin, &Ray::SetOrigin)
        .Property("direction", &Ray::direction, &Ray::SetDirection)
        .Method("GetPoint", &Ray::GetPoint);
}

// Registers Camera on top of its reflected fields. The projection and world-to-camera matrices can
// be assigned, with the setters unwrapping Matrix4x4 to the glm matrix the camera takes;
// cameraToWorldMatrix, pixelWidth and pixelHeight have getters only. main, allCameras and
// allCamerasCount belong to the class, so scripts read them without a camera instance.
void RegisterCamera(luabind::Registry& registry) {
    using engine::CameraClearFlags;
    luabind::Enum<CameraClearFlags>(registry);
    ComponentClass<Camera>(registry, "Camera")
        .Base<engine::Behaviour>()
        .Fields()
        .Property("aspect", &Camera::aspect, &Camera::SetAspect)
        .Property("pixelRect", &Camera::pixelRect, &Camera::SetPixelRect)
        .Property("pixelWidth", &Camera::pixelWidth)
        .Property("pixelHeight", &Camera::pixelHeight)
        .Property("targetTexture", &Camera::targetTexture, &Camera::SetTargetTexture)
        .Property(
            "projectionMatrix", [](const Camera& c) { return Wrap(c.projectionMatrix()); },
            [](Camera& c, const Matrix4x4& m) { c.SetProjectionMatrix(m.m); })
        .Property(
            "worldToCameraMatrix", [](const Camera& c) { return Wrap(c.worldToCameraMatrix()); },
            [](Camera& c, const Matrix4x4& m) { c.SetWorldToCameraMatrix(m.m); })
        .Property("cameraToWorldMatrix", [](const Camera& c) { return Wrap(c.cameraToWorldMatrix()); })
        .Method("Render", &Camera::Render)
        .Method("ResetAspect", &Camera::ResetAspect)
        .Method("ResetProjectionMatrix", &Camera::ResetProjectionMatrix)
        .Method("ResetWorldToCameraMatrix", &Camera::ResetWorldToCameraMatrix)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
        .Method("ScreenPointToRay", &Camera::ScreenPointToRay)
        .Method("ViewportPointToRay", &Camera::ViewportPointToRay)
        .StaticProperty("main", &Camera::main)
        .StaticProperty("allCameras", &Camera::allCameras)
        .StaticProperty("allCamerasCount", &Camera::allCamerasCount);
}

// Registers Shader and Material. Most material accessors come in pairs under one script name, told
// apart by whether the first argument is a string or an int. A script that sets the same property
// often can call Shader.PropertyToID once, keep the number and use the int form from then on.
void RegisterShaderAndMaterial(luabind::Registry& registry) {
    // No constructor is registered, so scripts get a shader through Find or from a material's
    // shader property.
    luabind::Class<Shader>(registry, "Shader")
        .Property("name", [](const Shader& s) { return s.name(); })
        .StaticMethod("Find", [](std::string name) { return Shader::Find(name); })
        .StaticMethod("PropertyToID", [](std::string name) { return Shader::PropertyToID(name); })
        .Property("renderQueue", &Shader::renderQueue)
        .Property("passCount", &Shader::passCount)
        .Property("isSupported", &Shader::isSupported)
        .Method("HasProperty", [](const Shader& s, std::string name) { return s.HasProperty(name); });

    // Turns a name into an id for the accessors called here with an id: the int, texture scale,
    // texture offset forms. SetInt(name, 2) thus becomes SetInt(PropertyToID(name), 2), the same
    // call the numeric overload makes. The lambdas must capture it by value: they run after this
    // function has returned, when a reference to this local would dangle.
    auto id = [](const std::string& name) { return Shader::PropertyToID(name); };
    // The two constructors differ by argument type, a shader pointer or an existing material.
    // Matrix accessors unwrap on Set and wrap on Get, so a matrix read from a material is a copy
    // that must be set again after a change.
    luabind::Class<Material>(registry, "Material")
        .Base<engine::Asset>()
        // Material.New(shader) or Material.New(material) (a copy); owned by the asset registry.
        .Constructor(
            [](Shader* shader) { return engine::AssetRegistry::Adopt(std::make_unique<Material>(shader)); })
        .Constructor([](const Material& source) {
            // The source is taken by const reference and is not modified; the new material goes
            // through Adopt just as one built from a shader does.
            return engine::AssetRegistry::Adopt(Material::Instantiate(source));
        })
        .Property("shader", &Material::shader, &Material::SetShader)
        .Property("color", &Material::color, &Material::SetMainColor)
        .Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture)
        .Method("HasProperty", [](const Material& m, std::string name) { return m.HasProperty(name); })
        .Method("SetFloat", [](Material& m, std::string name, float v) { m.SetFloat(name, v); })
        .Method("SetFloat", [](Material& m, int nameId, float v) { m.SetFloat(nameId, v); })
        .Method("GetFloat", [](const Material& m, std::string name) { return m.GetFloat(name); })
        .Method("GetFloat", [](const Material& m, int nameId) { return m.GetFloat(nameId); })
        .Method("SetInt", [id](Material& m, std::string name, int v) { m.SetInt(id(name), v); })
        .Method("SetInt", [](Material& m, int nameId, int v) { m.SetInt(nameId, v); })
        .Method("GetInt", [id](const Material& m, std::string name) { return m.GetInt(id(name)); })
        .Method("GetInt", [](const Material& m, int nameId) { return m.GetInt(nameId); })
        .Method("SetColor", [](Material& m, std::string name, engine::Color c) { m.SetColor(name, c); })
        .Method("SetColor", [](Material& m, int nameId, engine::Color c) { m.SetColor(nameId, c); })
        .Method("GetColor", [](const Material& m, std::string name) { return m.GetColor(name); })
        .Method("GetColor", [](const Material& m, int nameId) { return m.GetColor(nameId); })
        .Method("SetVector", [](Material& m, std::string name, glm::vec4 v) { m.SetVector(name, v); })
        .Method("SetVector", [](Material& m, int nameId, glm::vec4 v) { m.SetVector(nameId, v); })
        .Method("GetVector", [](const Material& m, std::string name) { return m.GetVector(name); })
        .Method("GetVector", [](const Material& m, int nameId) { return m.GetVector(nameId); })
        .Method("SetTexture", [](Material& m, std::string name, engine::Object* t) { m.SetTexture(name, t); })
        .Method("SetTexture", [](Material& m, int nameId, engine::Object* t) { m.SetTexture(nameId, t); })
        .Method("GetTexture", [](const Material& m, std::string name) { return m.GetTexture(name); })
        .Method("GetTexture", [](const Material& m, int nameId) { return m.GetTexture(nameId); })
        .Method("SetTextureScale",
                [id](Material& m, std::string name, glm::vec2 v) { m.SetTextureScale(id(name), v); })
        .Method("SetTextureScale", [](Material& m, int nameId, glm::vec2 v) { m.SetTextureScale(nameId, v); })
        .Method("GetTextureScale",
                [id](const Material& m, std::string name) { return m.GetTextureScale(id(name)); })
        .Method("GetTextureScale", [](const Material& m, int nameId) { return m.GetTextureScale(nameId); })
        .Method("SetTextureOffset",
                [id](Material& m, std::string name, glm::vec2 v) { m.SetTextureOffset(id(name), v); })
        .Method("SetTextureOffset",
                [](Material& m, int nameId, glm::vec2 v) { m.SetTextureOffset(nameId, v); })
        .Method("GetTextureOffset",
                [id](const Material& m, std::string name) { return m.GetTextureOffset(id(name)); })
        .Method("GetTextureOffset", [](const Material& m, int nameId) { return m.GetTextureOffset(nameId); })
        .Method("SetMatrix",
                [](Material& m, std::string name, const Matrix4x4& v) { m.SetMatrix(name, v.m); })
        .Method("SetMatrix", [](Material& m, int nameId, const Matrix4x4& v) { m.SetMatrix(nameId, v.m); })
        .Method("GetMatrix", [](const Material& m, std::string name) { return Wrap(m.GetMatrix(name)); })
        .Method("GetMatrix", [](const Material& m, int nameId) { return Wrap(m.GetMatrix(nameId)); })
        .Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue)
        .Property("passCount", &Material::passCount)
        .Property("shaderKeywords", &Material::shaderKeywords, &Material::SetShaderKeywords)
        .Method("EnableKeyword", &Material::EnableKeyword)
        .Method("DisableKeyword", &Material::DisableKeyword)
        .Method("IsKeywordEnabled", &Material::IsKeywordEnabled);
}

// Registers Renderer before the mesh and skinned mesh renderers, which name it as their base.
// Material properties come in shared and plain forms, each bound to its own getter and setter, so
// the two must not be merged as if they were aliases.
void RegisterRenderers(luabind::Registry& registry) {
    ComponentClass<Renderer>(registry, "Renderer")
        .Base<engine::Component>()
        .Fields()
        // Templates name the materials; scripts hold the materials themselves.
        .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial)
        .Property("material", &Renderer::material, &Renderer::SetMaterial)
        .Property("materials", &Renderer::materials, &Renderer::SetMaterials)
        .Property("materialCount", &Renderer::materialCount)
        .Property("lightmapIndex", &Renderer::lightmapIndex, &Renderer::SetLightmapIndex)
        .Property("lightmapScaleOffset", &Renderer::lightmapScaleOffset, &Renderer::SetLightmapScaleOffset);
    // Adds only its reflected fields; the material and lightmap properties come from Renderer.
    ComponentClass<engine::MeshRenderer>(registry, "MeshRenderer").Base<Renderer>().Fields();
    // The mesh as scripts hold it; bones and rootBone come from the reflected fields.
    ComponentClass<engine::SkinnedMeshRenderer>(registry, "SkinnedMeshRenderer")
        .Base<Renderer>()
        .Fields()
        .Property("sharedMesh", &engine::SkinnedMeshRenderer::sharedMesh,
                  &engine::SkinnedMeshRenderer::SetSharedMesh);
}

}  // namespace

// This declaration has to stay outside the unnamed namespace. Inside it, the name would mean a
// separate function local to this file, and the call in RegisterRender would not link to the
// shared one.
void RegisterGraphics(luabind::Registry& registry);

// Registers Projector with its material added by hand, through the projector's own getter and
// setter, on top of the reflected fields. Unlike the helpers above, it has external linkage.
void RegisterProjector(luabind::Registry& registry) {
    using engine::Projector;
    ComponentClass<Projector>(registry, "Projector")
        .Base<engine::Behaviour>()
        .Fields()
        .Property("material", &Projector::material, &Projector::SetMaterial);
}

// The one call that sets up the rendering bindings. The matrix type is registered ahead of the
// camera and material bindings, whose properties and methods use it. Behaviour, the base of Camera
// and Projector, is not registered here but in RegisterComponent.
void RegisterRender(luabind::Registry& registry) {
    RegisterMatrix(registry);
    RegisterGraphics(registry);
    RegisterRay(registry);
    RegisterCamera(registry);
    RegisterShaderAndMaterial(registry);
    RegisterRenderers(registry);
    RegisterProjector(registry);
}

}  // namespace luabind

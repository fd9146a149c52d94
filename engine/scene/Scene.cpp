/*
 * Names a scene after the last segment of its path, and leaves node creation to Node and teardown
 * to the scene registry.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Node.h"
#include "engine/scene/SceneRegistry.h"

namespace engine {

namespace {
std::string LastSegment(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// The base is initialized before the members, so the name is cut before path is moved from.
Scene::Scene(std::string path, Kind kind) : Object(LastSegment(path)), path_(std::move(path)), kind_(kind) {}

Scene::~Scene() = default;

Node* Scene::CreateNode(std::string name) {
    return Node::Create(std::move(name), this);
}

void Scene::DestroyNow() {
    detail::SceneRegistry::Get().Unload(this);
}

}  // namespace engine

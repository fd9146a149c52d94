/*
 * Gives scripts the transform hierarchy, conversions between spaces, movement and rotation, and
 * the rectangle variant. The Space enum is set up first and its table entries are then replaced by
 * strings, since the overloads of Rotate depend on telling a space from an angle. Optional
 * arguments get their defaults in the lambdas, and fixed-size corner arrays are turned into
 * vectors before they go back to Lua.
 */
#include <optional>
#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/Transform.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using engine::RectTransform;
using engine::Space;
using engine::Transform;

// The up direction LookAt uses when a script gives none, for both the point and the transform
// form.
constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace

void RegisterTransform(luabind::Registry& registry) {
    luabind::Enum<Space>(registry, "Space", {{"World", Space::World}, {"Self", Space::Self}});
    // Space's values are its names rather than numbers: t:Rotate(axis, 1) is an angle of one degree
    // and t:Rotate(euler, Space.World) a space, which numbers 0 and 1 could not tell apart.
    lua_State* L = registry.state();
    // Puts the Space table on top of the stack. Enum must already have run, because lua_setfield
    // below needs a table here.
    lua_getglobal(L, "Space");
    for (const char* name : {"World", "Self"}) {
        // With the string pushed, the table sits at -2. lua_setfield pops the string again, so
        // each pass starts with the table on top, and Space.World ends up as "World".
        lua_pushstring(L, name);
        lua_setfield(L, -2, name);
    }
    // Removes the table, leaving the stack as high as it was before lua_getglobal.
    lua_pop(L, 1);

    ComponentClass<Transform>(registry, "Transform")
        .Base<engine::Component>()
        .Fields()
        .Property("root", &Transform::root)
        .Method("SetParent",
                [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                    // Leaving out the flag means true here, so the child is asked to keep its
                    // world position; Node.Instantiate uses false instead.
                    t.SetParent(parent, worldPositionStays.value_or(true));
                })
        .Method("Find", [](const Transform& t, std::string path) { return t.Find(path); })
        // Zero-based, as in C++; nil when out of range.
        .Method("GetChild", &Transform::GetChild)
        .Method("IsChildOf",
                [](const Transform& t, const Transform* ancestor) { return t.IsChildOf(ancestor); })
        .Method("DetachChildren", &Transform::DetachChildren)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector)
        .Method("LookAt", [](Transform& t, glm::vec3 target,
                             std::optional<glm::vec3> up) { t.LookAt(target, up.value_or(kUp)); })
        .Method("LookAt", [](Transform& t, const Transform* target,
                             std::optional<glm::vec3> up) { t.LookAt(target, up.value_or(kUp)); })
        .Method("Rotate", [](Transform& t, glm::vec3 euler) { t.Rotate(euler, Space::Self); })
        .Method("Rotate", [](Transform& t, glm::vec3 euler, Space space) { t.Rotate(euler, space); })
        .Method("Rotate",
                [](Transform& t, glm::vec3 axis, float angle) { t.Rotate(axis, angle, Space::Self); })
        .Method("Rotate",
                [](Transform& t, glm::vec3 axis, float angle, Space space) { t.Rotate(axis, angle, space); })
        .Method("RotateAround", &Transform::RotateAround)
        .Method("Translate", [](Transform& t, glm::vec3 translation, std::optional<Space> space) {
            // Without a space the move is along the transform's own axes, matching the short forms
            // of Rotate.
            t.Translate(translation, space.value_or(Space::Self));
        });
    RememberClass("Transform", &luabind::TagOf<Transform>());

    // Names Transform as its base, so it is registered after it and adds only the rectangle
    // methods.
    ComponentClass<RectTransform>(registry, "RectTransform")
        .Base<Transform>()
        .Fields()
        .Method("SetSizeWithCurrentAnchors",
                [](RectTransform& t, int axis, float size) {
                    // Only 0 selects the horizontal axis. Every other number, 1 as well as 2 or
                    // -1, selects the vertical one, and no error is raised.
                    t.SetSizeWithCurrentAnchors(
                        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
                })
        // Four corners, bottom-left first and clockwise, as a table (one-based, a Lua list).
        .Method("GetWorldCorners",
                [](const RectTransform& t) {
                    // The engine call fills a caller's array of exactly four. The local array ends
                    // with this lambda, so its contents are copied into a vector to be returned.
                    glm::vec3 corners[4];
                    t.GetWorldCorners(corners);
                    return std::vector<glm::vec3>(corners, corners + 4);
                })
        .Method("GetLocalCorners", [](const RectTransform& t) {
            // Works as GetWorldCorners does, with the corners in local space.
            glm::vec3 corners[4];
            t.GetLocalCorners(corners);
            return std::vector<glm::vec3>(corners, corners + 4);
        });
}

}  // namespace luabind

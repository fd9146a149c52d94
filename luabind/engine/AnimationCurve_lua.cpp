/*
 * Binds Keyframe, AnimationCurve and WrapMode to Lua. Calls whose arguments vary in shape go to
 * hand-written functions that read the Lua stack, while most others bind straight to C++ members.
 * Keys given as Keyframe values or tables pass through CheckKey, and from there through
 * FiniteTime, before a curve receives them. Nothing is stored here: the functions work on the
 * curve in stack slot 1, or push a new one.
 */
#include <cmath>
#include <optional>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "luabind/StructClass.h"
#include "luabind/engine/EngineBinding.h"

// Animation curves for scripts, and every reflected AnimationCurve field (a tween's curve, a
// camera's fov curve) as an AnimationCurve value: reading a field gives a copy, assigning one
// stores it.
//
//   local c = AnimationCurve.New(Keyframe.New(0, 0), Keyframe.New(1, 2))
//   c:AddKey(0.5, 3)                 -- zero-based index of the new key, -1 if one is at 0.5
//   c:Evaluate(0.25)  c.length  c.keys  c.postWrapMode = WrapMode.Loop
namespace luabind {
namespace {

using engine::AnimationCurve;
using engine::CurveWrapMode;
using engine::Keyframe;

// Raises a Lua argument error for a NaN or infinite time and otherwise returns the key unchanged.
// NaN compares false with every number, so such a key has no place in time order. Value and
// tangents are not tested.
Keyframe FiniteTime(lua_State* L, int idx, const Keyframe& key) {
    if (!std::isfinite(key.time)) {
        detail::ArgError(L, idx, "a key's time must be a finite number");
    }
    return key;
}

// A key from a Keyframe value or a table {time =, value =, inTangent =, outTangent =}.
Keyframe CheckKey(lua_State* L, int idx) {
    if (lua_istable(L, idx)) {
        Keyframe key;
        float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
        const char* names[] = {"time", "value", "inTangent", "outTangent"};
        for (int i = 0; i < 4; ++i) {
            // Each round pushes one value and pops it, so idx = -1, as NewCurve passes it, still
            // means the key table in the next round. An absent field becomes 0: {time = 1} gives
            // value 0 and flat tangents.
            lua_getfield(L, idx, names[i]);
            *slots[i] = static_cast<float>(luaL_optnumber(L, -1, 0.0));
            lua_pop(L, 1);
        }
        return FiniteTime(L, idx, key);
    }
    return FiniteTime(L, idx, Stack<Keyframe>::Check(L, idx));
}

// AnimationCurve.New(key, key, ...) or AnimationCurve.New({key, key, ...}); no keys: empty.
int NewCurve(lua_State* L) {
    std::vector<Keyframe> keys;
    const int count = lua_gettop(L);
    // A lone table is a list only if it has array elements: {{time = 0}, {time = 1}} has length 2
    // and gives two keys, but {time = 1, value = 2} has length 0 and is read as a single key by
    // the other branch.
    const bool array = count == 1 && lua_istable(L, 1) && lua_objlen(L, 1) > 0;
    if (array) {
        const int length = static_cast<int>(lua_objlen(L, 1));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, 1, i);
            keys.push_back(CheckKey(L, -1));
            lua_pop(L, 1);
        }
    } else {
        for (int i = 1; i <= count; ++i) {
            keys.push_back(CheckKey(L, i));
        }
    }
    Stack<AnimationCurve>::Push(L, AnimationCurve(std::move(keys)));
    return 1;
}

std::vector<Keyframe> CheckKeys(lua_State* L, int idx) {
    luaL_checktype(L, idx, LUA_TTABLE);
    std::vector<Keyframe> keys;
    const int length = static_cast<int>(lua_objlen(L, idx));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, idx, i);
        keys.push_back(CheckKey(L, lua_gettop(L)));
        lua_pop(L, 1);
    }
    return keys;
}

int SetKeys(lua_State* L) {
    // The whole list is converted before the curve's SetKeys runs, so a bad key raises its error
    // while the curve still has its old keys.
    Stack<AnimationCurve>::Check(L, 1).SetKeys(CheckKeys(L, 2));
    return 0;
}

int AddKey(lua_State* L) {
    AnimationCurve& curve = Stack<AnimationCurve>::Check(L, 1);
    // The count includes the curve itself: c:AddKey(0.5, 3) has 3 values and is read as time and
    // value, c:AddKey(key) has 2 and goes through CheckKey.
    const int index = lua_gettop(L) >= 3 ? curve.AddKey(static_cast<float>(luaL_checknumber(L, 2)),
                                                        static_cast<float>(luaL_checknumber(L, 3)))
                                         : curve.AddKey(CheckKey(L, 2));
    lua_pushnumber(L, index);
    return 1;
}

int MoveKey(lua_State* L) {
    AnimationCurve& curve = Stack<AnimationCurve>::Check(L, 1);
    lua_pushnumber(L, curve.MoveKey(static_cast<int>(luaL_checknumber(L, 2)), CheckKey(L, 3)));
    return 1;
}

}  // namespace

void RegisterAnimationCurve(Registry& registry) {
    // Not the reflected list: scripts also know Once, the old name of Clamp.
    Enum<CurveWrapMode>(registry, "WrapMode",
                        {{"Default", CurveWrapMode::Default},
                         {"Once", CurveWrapMode::Clamp},
                         {"Clamp", CurveWrapMode::Clamp},
                         {"Loop", CurveWrapMode::Loop},
                         {"PingPong", CurveWrapMode::PingPong},
                         {"ClampForever", CurveWrapMode::ClampForever}});

    // Omitted arguments become 0, so Keyframe.New(1, 2) has both tangents at 0. The time is not
    // tested here but when the key reaches CheckKey.
    Class<Keyframe>(registry, "Keyframe")
        .Constructor([](std::optional<float> time, std::optional<float> value, std::optional<float> inTangent,
                        std::optional<float> outTangent) {
            return Keyframe{time.value_or(0.0f), value.value_or(0.0f), inTangent.value_or(0.0f),
                            outTangent.value_or(0.0f)};
        })
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);

    Class<AnimationCurve>(registry, "AnimationCurve")
        .Constructor(&NewCurve)
        .StaticMethod("Linear", &AnimationCurve::Linear)
        .StaticMethod("EaseInOut", &AnimationCurve::EaseInOut)
        .StaticMethod("Constant", &AnimationCurve::Constant)
        .Method("Evaluate", &AnimationCurve::Evaluate)
        .Method("AddKey", &AddKey)
        .Method("MoveKey", &MoveKey)
        .Method("RemoveKey", [](AnimationCurve& c, int index) { return c.RemoveKey(index); })
        .Method("SmoothTangents", &AnimationCurve::SmoothTangents)
        .Property("keys", &AnimationCurve::keys, &SetKeys)
        .Property("length", &AnimationCurve::length)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode);
    StructFieldsAsClass<AnimationCurve>();
    StructFieldsAsClass<Keyframe>();
}

}  // namespace luabind

/*
 * Installs getter and setter closures in a class's Lua tables for its reflected fields.
 * AddReflectedFields gives each closure the FieldInfo and the ClassTag as upvalues; when Lua calls
 * one, FieldInstance turns argument 1 into the C++ instance and the value passes through
 * PushFieldValue or ReadFieldValue, which recurse through lists and structs. A static map shared
 * by all interpreters, together with a per-state check, decides whether a struct can travel as its
 * bound class or only as a table. A base class must have its fields added before its subclasses,
 * or they install the inherited ones again.
 */
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeInfo.h"
#include "luabind/Barrier.h"
#include "luabind/Class.h"
#include "luabind/StackGuard.h"
#include "luabind/StructClass.h"
#include "luabind/ValueTypes.h"

#include <map>

// Reflected fields as Lua properties: the field's type-erased engine::Value converted to and
// from Lua by its FieldType, so one registration of a component's fields serves templates,
// scenes and scripts alike.
namespace luabind {

namespace detail {
namespace {
// Built on first use, so registrations made during static initialisation find a constructed map.
std::map<const engine::TypeInfo*, StructClass>& StructClasses() {
    static std::map<const engine::TypeInfo*, StructClass> classes;
    return classes;
}
}  // namespace

// A second call for the same info replaces the first. Null is dropped, so looking up a field type
// without a TypeInfo finds nothing.
void AddStructClass(const engine::TypeInfo* info, StructClass structClass) {
    if (info != nullptr) {
        StructClasses()[info] = structClass;
    }
}

// The pointer stays valid while other types are added, because std::map does not move its nodes. A
// class registered but not bound in L yields null, and callers then fall back to tables.
const StructClass* FindStructClass(lua_State* L, const engine::TypeInfo* info) {
    auto it = StructClasses().find(info);
    if (it == StructClasses().end() || !IsClassBound(L, it->second.tag)) {
        return nullptr;
    }
    return &it->second;
}
}  // namespace detail

namespace {

void PushFieldValue(lua_State* L, const engine::Value& value, const engine::FieldType& type);

void PushStruct(lua_State* L, const engine::ValueStruct& value, const engine::FieldType& type) {
    const engine::TypeInfo* info = type.Type();
    lua_createtable(L, 0, static_cast<int>(value.fields.size()));
    if (info == nullptr) {
        return;
    }
    const auto& fields = info->Fields();
    // Values and descriptions pair up by position and the shorter list ends the loop. Without a
    // TypeInfo there are no names, so the return above leaves an empty table.
    for (size_t i = 0; i < value.fields.size() && i < fields.size(); ++i) {
        PushFieldValue(L, value.fields[i], fields[i]->Type());
        lua_setfield(L, -2, std::string(fields[i]->Name()).c_str());
    }
}

// Branches on what the Value holds, not on type.kind, which only separates the meanings of a vec4.
// Each branch has to leave exactly one value, because the recursive callers store the top of the
// stack into their table.
void PushFieldValue(lua_State* L, const engine::Value& value, const engine::FieldType& type) {
    using engine::FieldKind;
    if (const auto* b = value.As<bool>()) {
        lua_pushboolean(L, *b ? 1 : 0);
    } else if (const auto* i = value.As<std::int64_t>()) {
        lua_pushnumber(L, static_cast<lua_Number>(*i));
    } else if (const auto* d = value.As<double>()) {
        lua_pushnumber(L, *d);
    } else if (const auto* s = value.As<std::string>()) {
        lua_pushlstring(L, s->data(), s->size());
    } else if (const auto* v2 = value.As<glm::vec2>()) {
        Stack<glm::vec2>::Push(L, *v2);
    } else if (const auto* v3 = value.As<glm::vec3>()) {
        Stack<glm::vec3>::Push(L, *v3);
    } else if (const auto* v4 = value.As<glm::vec4>()) {
        // Color, Rect and Vec4 share one representation. A Rect becomes a plain table: (5, 6, 10,
        // 20) gives x=5, y=6, width=10, height=20.
        if (type.kind == FieldKind::Color) {
            Stack<engine::Color>::Push(L, engine::Color(*v4));
        } else if (type.kind == FieldKind::Rect) {
            lua_createtable(L, 0, 4);
            const char* names[] = {"x", "y", "width", "height"};
            for (int k = 0; k < 4; ++k) {
                lua_pushnumber(L, (*v4)[k]);
                lua_setfield(L, -2, names[k]);
            }
        } else {
            Stack<glm::vec4>::Push(L, *v4);
        }
    } else if (const auto* q = value.As<glm::quat>()) {
        Stack<glm::quat>::Push(L, *q);
    } else if (const auto* object = value.As<engine::Object*>()) {
        PushObject(L, *object, nullptr);
    } else if (const auto* list = value.As<engine::ValueList>()) {
        lua_createtable(L, static_cast<int>(list->items.size()), 0);
        for (size_t k = 0; k < list->items.size(); ++k) {
            // Lua arrays start at 1, so items[0] lands at [1]. When the type names no element
            // type, the list's own type describes the items.
            PushFieldValue(L, list->items[k], type.element ? *type.element : type);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
        }
    } else if (const auto* structure = value.As<engine::ValueStruct>()) {
        if (const detail::StructClass* structClass = detail::FindStructClass(L, type.Type())) {
            structClass->push(L, value);
        } else {
            PushStruct(L, *structure, type);
        }
    } else {
        lua_pushnil(L);
    }
}

namespace {

// An integer field takes a script's number as the binding's integer arguments do (Stack.h): the
// fraction is cut, and NaN, infinities and numbers past 64 bits have no integer to become (the
// conversion would be undefined) and are refused.
bool ReadInteger(lua_State* L, int idx, engine::Value& out, std::string& error) {
    // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2. Callers have already checked
    // lua_isnumber, so the conversions here cannot fail.
    const lua_Number n = std::trunc(lua_tonumber(L, idx));
    // The test is negated because NaN fails every comparison and so ends up refused. The upper
    // bound is exclusive since a double holds 2^63 exactly but not 2^63 - 1.
    if (!(n >= detail::LowerBound<std::int64_t>() && n < detail::UpperBoundExclusive<std::int64_t>())) {
        error = std::string("an integer expected, got ") + lua_tostring(L, idx);
        return false;
    }
    out = static_cast<std::int64_t>(n);
    return true;
}

}  // namespace

// Converts the Lua value at idx for a field of `type`; false with a reason when it does not fit.
bool ReadFieldValue(lua_State* L, int idx, const engine::FieldType& type, engine::Value& out,
                    std::string& error) {
    using engine::FieldKind;
    // The list and struct cases push onto the stack, which would shift a relative index: with 3
    // values on the stack, -1 becomes 3. Only real stack slots may be passed, not pseudo-indices.
    idx = idx < 0 ? lua_gettop(L) + idx + 1 : idx;
    const int luaType = lua_type(L, idx);
    auto expect = [&](const char* what) {
        error = std::string(what) + " expected, got " + luaL_typename(L, idx);
        return false;
    };
    switch (type.kind) {
        case FieldKind::Bool:
            // Any Lua value is accepted by Lua's truth rule: nil and false are false, while 0 and
            // an empty string are true.
            out = lua_toboolean(L, idx) != 0;
            return true;
        // Numbers accept numeric strings, as the binding's number arguments do (Lua's own rule).
        case FieldKind::Int:
            if (lua_isnumber(L, idx) == 0) {
                return expect("number");
            }
            return ReadInteger(L, idx, out, error);
        case FieldKind::Enum:
            // Names are tried first, so a string of digits that is also an entry name means that
            // entry. Otherwise "2" falls through to the number path and becomes 2, while a string
            // that is neither is reported with the list of names.
            if (luaType == LUA_TSTRING && type.Enum() != nullptr) {
                if (const auto* entry = type.Enum()->FindByName(lua_tostring(L, idx))) {
                    out = entry->value;
                    return true;
                }
                if (lua_isnumber(L, idx) == 0) {
                    error = std::string("'") + lua_tostring(L, idx) + "' is not one of " +
                            type.Enum()->NameList();
                    return false;
                }
            }
            if (lua_isnumber(L, idx) == 0) {
                return expect("number");
            }
            return ReadInteger(L, idx, out, error);
        case FieldKind::Float:
        case FieldKind::Double:
            if (lua_isnumber(L, idx) == 0) {
                return expect("number");
            }
            out = static_cast<double>(lua_tonumber(L, idx));
            return true;
        case FieldKind::String:
        case FieldKind::AssetRef:
            // Lua turns the number 12 into "12" in the stack slot itself. List and struct members
            // are read from a pushed copy, so the script's table keeps its number.
            if (luaType != LUA_TSTRING && luaType != LUA_TNUMBER) {
                return expect("string");
            }
            out = std::string(lua_tostring(L, idx));
            return true;
        case FieldKind::Vec2:
            if (luaType != LUA_TTABLE)
                return expect("Vector2");
            out = Stack<glm::vec2>::Check(L, idx);
            return true;
        case FieldKind::Vec3:
            if (luaType != LUA_TTABLE)
                return expect("Vector3");
            out = Stack<glm::vec3>::Check(L, idx);
            return true;
        case FieldKind::Vec4:
            if (luaType != LUA_TTABLE)
                return expect("Vector4");
            out = Stack<glm::vec4>::Check(L, idx);
            return true;
        case FieldKind::Quat:
            if (luaType != LUA_TTABLE)
                return expect("Quaternion");
            out = Stack<glm::quat>::Check(L, idx);
            return true;
        case FieldKind::Color:
            if (luaType != LUA_TTABLE)
                return expect("Color");
            out = Stack<engine::Color>::Check(L, idx).ToVec4();
            return true;
        case FieldKind::Rect: {
            if (luaType != LUA_TTABLE)
                return expect("Rect");
            // The names run in the same order as in PushFieldValue. A missing or non-numeric
            // member counts as 0, so {x = 5, width = 10} gives (5, 0, 10, 0).
            glm::vec4 rect(0.0f);
            const char* names[] = {"x", "y", "width", "height"};
            for (int k = 0; k < 4; ++k) {
                lua_getfield(L, idx, names[k]);
                rect[k] = static_cast<float>(lua_tonumber(L, -1));
                lua_pop(L, 1);
            }
            out = rect;
            return true;
        }
        case FieldKind::ObjectRef: {
            if (luaType == LUA_TNIL) {
                // The cast makes the Value hold a null object pointer, so nil clears the
                // reference.
                out = static_cast<engine::Object*>(nullptr);
                return true;
            }
            // The kind has to be checked before the static_cast below, since other kinds of box
            // are not an ObjectBox.
            BoxHeader* box = ToBox(L, idx);
            if (box == nullptr || box->kind != BoxKind::Object) {
                return expect("engine object");
            }
            out = static_cast<ObjectBox*>(box)->ref.Get();
            return true;
        }
        case FieldKind::List: {
            if (luaType != LUA_TTABLE)
                return expect("table");
            // Filled locally and moved out at the end, so a bad element leaves out untouched.
            engine::ValueList list;
            int count = static_cast<int>(lua_objlen(L, idx));
            for (int k = 1; k <= count; ++k) {
                lua_rawgeti(L, idx, k);
                engine::Value item;
                bool ok = ReadFieldValue(L, -1, type.element ? *type.element : type, item, error);
                lua_pop(L, 1);
                if (!ok) {
                    // Each level of recursion adds its position, as in "[2]: [1]: number expected,
                    // got table".
                    error = "[" + std::to_string(k) + "]: " + error;
                    return false;
                }
                list.items.push_back(std::move(item));
            }
            out = std::move(list);
            return true;
        }
        case FieldKind::Struct: {
            const engine::TypeInfo* info = type.Type();
            // Userdata is accepted only when the struct's class is bound in this interpreter, and
            // CastValue must then recognise the box. A table still works for such a type, so a
            // script may pass either.
            if (const detail::StructClass* structClass = detail::FindStructClass(L, info);
                structClass != nullptr && luaType == LUA_TUSERDATA) {
                const BoxHeader* box = ToBox(L, idx);
                const void* instance = box != nullptr ? CastValue(box, structClass->tag) : nullptr;
                if (instance == nullptr) {
                    return expect(structClass->tag->name.c_str());
                }
                out = structClass->read(instance);
                return true;
            }
            if (luaType != LUA_TTABLE)
                return expect("table");
            engine::ValueStruct structure;
            if (info != nullptr) {
                for (const engine::FieldInfo* field : info->Fields()) {
                    lua_getfield(L, idx, std::string(field->Name()).c_str());
                    engine::Value item;
                    // An absent member appends an empty Value, which keeps structure.fields
                    // aligned with info->Fields(): for fields x and y, {y = 3} gives an empty
                    // entry, then 3.
                    bool ok = lua_isnil(L, -1) || ReadFieldValue(L, -1, field->Type(), item, error);
                    // Popped before the test, so success and failure both leave the stack
                    // balanced.
                    lua_pop(L, 1);
                    if (!ok) {
                        error = std::string(field->Name()) + ": " + error;
                        return false;
                    }
                    structure.fields.push_back(std::move(item));
                }
            }
            out = std::move(structure);
            return true;
        }
    }
    return expect("value");
}

// Raises a Lua error instead of returning null, which is why GetField and SetField use the pointer
// untested.
void* FieldInstance(lua_State* L, const ClassTag* tag) {
    if (tag->isObject) {
        return CheckSelfObject(L, 1, tag);
    }
    BoxHeader* box = ToBox(L, 1);
    void* pointer = box != nullptr ? CastValue(box, tag) : nullptr;
    if (pointer == nullptr) {
        luaL_error(L, "bad self: %s expected", tag->name.c_str());
    }
    return pointer;
}

// The upvalues come in the order AddReflectedFields pushes them. Light userdata keeps nothing
// alive, so the field and the tag must outlive the closure.
int GetField(lua_State* L) {
    const auto* field = static_cast<const engine::FieldInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* tag = static_cast<const ClassTag*>(lua_touserdata(L, lua_upvalueindex(2)));
    void* instance = FieldInstance(L, tag);
    ResultGuard guard(L);
    return guard.Return(Protect(L, [&] {
        PushFieldValue(L, field->Get(instance), field->Type());
        return 1;
    }));
}

int SetField(lua_State* L) {
    const auto* field = static_cast<const engine::FieldInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const auto* tag = static_cast<const ClassTag*>(lua_touserdata(L, lua_upvalueindex(2)));
    // Resolved before the string and the Value exist, because a Lua error may leave by longjmp,
    // which skips C++ destructors.
    void* instance = FieldInstance(L, tag);
    std::string error;
    engine::Value value;
    bool ok = ReadFieldValue(L, 2, field->Type(), value, error);
    if (ok) {
        // Runs only after a successful conversion, so a bad value never reaches the instance. A
        // refusal by Set becomes 0 here, with its reason in error for the message below.
        ok = Protect(L, [&] { return field->Set(instance, value, &error) ? 1 : 0; }) != 0;
    }
    if (!ok) {
        RaiseError(L, "cannot set " + tag->name + "." + std::string(field->Name()) + ": " + error);
    }
    return 0;
}

// Looks for a base that already publishes the field. AddReflectedFields sets typeInfo, so a base
// bound without reflected fields is passed over and the derived class installs the field itself.
bool ExposedByBase(const ClassTag* tag, const engine::FieldInfo& field) {
    for (const ClassTag* base = tag->base; base != nullptr; base = base->base) {
        if (base->typeInfo != nullptr && base->typeInfo->IsSubclassOf(field.Owner())) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace detail {

// The Lua type of a reflected field, as the reference writes it.
std::string LuaFieldType(const engine::FieldType& type) {
    using engine::FieldKind;
    // Lists nest by suffix, so a list of lists of Int gives "integer[][]". An enum without a
    // description falls back to "integer", a class without one to "any".
    switch (type.kind) {
        case FieldKind::Bool:
            return "boolean";
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
        case FieldKind::Double:
            return "number";
        case FieldKind::String:
        case FieldKind::AssetRef:  // the asset's name
            return "string";
        case FieldKind::Vec2:
            return "Vector2";
        case FieldKind::Vec3:
            return "Vector3";
        case FieldKind::Vec4:
            return "Vector4";
        case FieldKind::Quat:
            return "Quaternion";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Rect:
            return "Rect";
        case FieldKind::Enum:
            return type.Enum() != nullptr ? std::string(type.Enum()->Name()) : "integer";
        case FieldKind::ObjectRef:
        case FieldKind::Struct:
            return type.Type() != nullptr ? std::string(type.Type()->Name()) : "any";
        case FieldKind::List:
            return (type.element != nullptr ? LuaFieldType(*type.element) : std::string("any")) + "[]";
    }
    return "any";
}

void AddReflectedFields(Registry& registry, const ClassTag* tag, const engine::TypeInfo* info) {
    lua_State* L = registry.state();
    if (info == nullptr) {
        engine::Log::Error(
            engine::Concat("Lua: ", tag->name, ".Fields(): the class has no reflected description"));
        return;
    }
    // Kept on the tag for ExposedByBase to find when a derived class is added later. That search
    // starts at tag->base, so setting it here does not hide the class's own fields.
    const_cast<ClassTag*>(tag)->typeInfo = info;
    for (const engine::FieldInfo* field : info->Fields()) {
        if (ExposedByBase(tag, *field) || engine::HasFlag(field->Flags(), engine::FieldFlags::ScriptHidden)) {
            continue;
        }
        const std::string name(field->Name());
        lua_pushlightuserdata(L, const_cast<engine::FieldInfo*>(field));
        lua_pushlightuserdata(L, const_cast<ClassTag*>(tag));
        lua_pushcclosure(L, GetField, 2);
        SetClassEntry(L, tag, "__getters", name);
        // A read-only field gets false in __setters instead of a closure, so its name still has an
        // entry there. SetClassEntry pops whichever value was pushed.
        if (field->IsReadOnly()) {
            lua_pushboolean(L, 0);
        } else {
            lua_pushlightuserdata(L, const_cast<engine::FieldInfo*>(field));
            lua_pushlightuserdata(L, const_cast<ClassTag*>(tag));
            lua_pushcclosure(L, SetField, 2);
        }
        SetClassEntry(L, tag, "__setters", name);
        registry.Record(tag->name, name, ApiKind::Property,
                        field->IsReadOnly() ? ApiAccess::ReadOnly : ApiAccess::ReadWrite);
        // This call names no field, so it has to follow the Record call it completes.
        registry.SetValueType(ApiType{nullptr, LuaFieldType(field->Type())});
    }
}

}  // namespace detail
}  // namespace luabind

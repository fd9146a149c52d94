#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace luabind {

enum class ApiKind { Class, Method, Property, Constant, Enum };
// How scripts may use a member: call it, read it, read and write it; "new" marks classes whose
// instances scripts can create.
enum class ApiAccess { None, New, Method, ReadOnly, ReadWrite, WriteOnly };

const char* ToString(ApiKind kind);
// "", "new", "method", "r", "rw", "w".
const char* ToString(ApiAccess access);

// A Lua type as the reference writes it: computed from the C++ type when asked (class names are
// known once their classes are bound), or given as text.
struct ApiType {
    std::string (*compute)() = nullptr;
    std::string text;

    std::string Name() const;
};

struct ApiParam {
    std::string name;  // empty until the registration's Doc names it
    ApiType type;
    bool optional = false;
};

// One overload: its parameters (after the object, for methods) and results.
struct ApiSignature {
    std::vector<ApiParam> params;
    std::vector<ApiType> results;
    // A raw Lua C function: its parameters and results are only what Doc says.
    bool raw = false;
    // This overload's own line, when it says more than the entry's.
    std::string description;
};

// One line of the script API: a class (member empty) or one of its members. Overloads of one
// name are one entry.
struct ApiEntry {
    std::string className;
    std::string member;
    ApiKind kind = ApiKind::Method;
    ApiAccess access = ApiAccess::None;
    bool isStatic = false;

    // Methods: each overload; a class: its constructors (ClassName.New).
    std::vector<ApiSignature> signatures;
    // Properties and constants: the value's type.
    ApiType valueType;
    // One line, kept beside the registration (Class<T>::Doc).
    std::string description;
    // A class: the bound base class, if any.
    std::string baseClass;

    // The API itself, not its documentation.
    bool operator==(const ApiEntry& other) const {
        return className == other.className && member == other.member && kind == other.kind &&
               access == other.access && isStatic == other.isStatic;
    }
};

// What the registration functions bind into one interpreter, and the record of it: every class
// and member with its kind and access, in registration order, so docs/lua-api.md and the
// contract test read the API from the same list that binds it.
//
// Each script-visible class has one registration function beside it (Foo_lua.cpp):
//     void RegisterFoo(luabind::Registry& registry) { luabind::Class<Foo>(registry, "Foo")...; }
// and the one list of them calls each (RegisterAll).
class Registry {
  public:
    explicit Registry(lua_State* L) : L_(L) {}

    lua_State* state() const { return L_; }

    // Adds an entry, or updates the access of one already recorded (a setter after a getter,
    // a constructor making a class "new").
    void Record(std::string_view className, std::string_view member, ApiKind kind, ApiAccess access,
                bool isStatic = false);
    // Adds an overload to the entry recorded last (a method, or a class's constructor).
    void AddSignature(ApiSignature signature);
    // The value type of the entry recorded last (a property or constant).
    void SetValueType(ApiType type);
    void SetBase(std::string_view className, std::string_view baseClass);
    // Documents the entry recorded last: `params` names the parameters of its last overload
    // ("name, other", "name?" for one that may be left out, "name: type" to give a type, and
    // "-> type, type" for the results of a raw function); `description` is its one line. A
    // mismatch with the overload is kept in Problems().
    void Describe(std::string_view params, std::string_view description);
    // Documents a member recorded earlier by name (a reflected field bound through Fields()).
    void DescribeMember(std::string_view className, std::string_view member, std::string_view description);
    // What Describe found wrong, one line each ("Class.member: ..."); the contract test wants none.
    const std::vector<std::string>& Problems() const { return problems_; }

    const std::vector<ApiEntry>& Entries() const { return entries_; }
    std::vector<ApiEntry> Members(std::string_view className) const;
    const ApiEntry* Find(std::string_view className, std::string_view member) const;

    // One line per entry: class, member, kind, access, "static" or "" separated by tabs.
    std::string Dump() const;
    // The reference tables of docs/lua-api.md: one table per class, of the given classes only
    // when `classes` is set.
    std::string Markdown(const std::vector<std::string>* classes = nullptr) const;

  private:
    lua_State* L_;
    std::vector<ApiEntry> entries_;
    std::size_t last_ = static_cast<std::size_t>(-1);
    std::vector<std::string> problems_;
};

// How scripts write a member: "obj:Name(a: string, b?: integer): boolean", "Class.name: number".
std::string ApiUsage(const ApiEntry& entry, const ApiSignature* signature);

using RegisterFunction = void (*)(Registry&);

inline void RegisterAll(Registry& registry, std::initializer_list<RegisterFunction> functions) {
    for (RegisterFunction function : functions) {
        function(registry);
    }
}

}  // namespace luabind

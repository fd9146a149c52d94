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

// One line of the script API: a class (member empty) or one of its members. Overloads of one
// name are one entry.
struct ApiEntry {
    std::string className;
    std::string member;
    ApiKind kind = ApiKind::Method;
    ApiAccess access = ApiAccess::None;
    bool isStatic = false;

    bool operator==(const ApiEntry&) const = default;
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

    const std::vector<ApiEntry>& Entries() const { return entries_; }
    std::vector<ApiEntry> Members(std::string_view className) const;
    const ApiEntry* Find(std::string_view className, std::string_view member) const;

    // One line per entry: class, member, kind, access, "static" or "" separated by tabs.
    std::string Dump() const;
    // The reference tables of docs/lua-api.md: one table per class.
    std::string Markdown() const;

  private:
    lua_State* L_;
    std::vector<ApiEntry> entries_;
};

using RegisterFunction = void (*)(Registry&);

inline void RegisterAll(Registry& registry, std::initializer_list<RegisterFunction> functions) {
    for (RegisterFunction function : functions) {
        function(registry);
    }
}

}  // namespace luabind

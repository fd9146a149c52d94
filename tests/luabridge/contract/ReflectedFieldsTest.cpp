// Every field of a reflected class that scripts see is a property of its Lua class (or of a bound
// base), unless the description hides it from scripts on purpose. Templates, instantiation and
// scripts then agree on what a component has.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/FieldInfo.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Runtime.h"
#include "luabind/LuaBind.h"
#include "luabridge/ScriptApi.h"

namespace contract_test {
namespace {

// The Lua class of each reflected name: "TvFramework.LuaBehaviour" serves "LuaBehaviour".
std::map<std::string, std::string, std::less<>> BoundClassesByShortName(const luabind::Registry& registry) {
    std::map<std::string, std::string, std::less<>> classes;
    for (const luabind::ApiEntry& entry : registry.Entries()) {
        if (entry.kind == luabind::ApiKind::Class && entry.member.empty()) {
            const size_t dot = entry.className.rfind('.');
            classes.emplace(dot == std::string::npos ? entry.className : entry.className.substr(dot + 1),
                            entry.className);
        }
    }
    return classes;
}

TEST(ReflectedFields, EveryFieldOfABoundClassIsAPropertyOrHiddenOnPurpose) {
    engine::Runtime::Reset();
    luabind::Interpreter interpreter;
    luabind::Registry registry(interpreter.state());
    TvFramework::RegisterScriptApi(registry, nullptr);
    const auto bound = BoundClassesByShortName(registry);

    int checkedClasses = 0;
    std::vector<std::string> missing;
    for (const engine::TypeInfo* type : engine::TypeRegistry::Global().Types()) {
        auto self = bound.find(type->Name());
        if (!type->IsObject() || self == bound.end()) {
            continue;
        }
        ++checkedClasses;
        for (const engine::FieldInfo* field : type->Fields()) {
            if (engine::HasFlag(field->Flags(), engine::FieldFlags::ScriptHidden)) {
                continue;
            }
            bool found = false;
            for (const engine::TypeInfo* owner = type; owner != nullptr && !found; owner = owner->Base()) {
                auto lua = bound.find(owner->Name());
                found = lua != bound.end() && registry.Find(lua->second, field->Name()) != nullptr;
            }
            if (!found) {
                missing.push_back(self->second + "." + std::string(field->Name()));
            }
        }
    }
    EXPECT_GT(checkedClasses, 20) << "the script API binds far fewer reflected classes than it should";
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string list;
        for (const std::string& name : missing) {
            list += "\n  " + name;
        }
        return "reflected fields scripts cannot reach (bind them with .Fields() or mark them ScriptHidden):" +
               list;
    }();
}

}  // namespace
}  // namespace contract_test

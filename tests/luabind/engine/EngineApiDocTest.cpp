// docs/lua-api.md names every engine class scripts can reach: a class bound in the binding layer
// and missing from the list fails here with its name.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/runtime/Runtime.h"
#include "luabind/LuaBind.h"
#include "luabind/engine/EngineApi.h"
#include "tests/luabind/LuaTestRunner.h"

namespace {

TEST(EngineApiDoc, TheLuaApiPageListsEveryBoundEngineClass) {
    engine::Runtime::Reset();
    luabind::Interpreter interpreter;
    luabind::Registry registry(interpreter.state());
    RegisterEngineApi(registry);

    // If the file can't be opened the text stays empty, and the heading assertion below fails.
    std::ifstream in(TvTest::SourcePath("docs/lua-api.md"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string document = text.str();
    const size_t begin = document.find("### Bound engine classes");
    ASSERT_NE(begin, std::string::npos) << "docs/lua-api.md has no \"### Bound engine classes\" section";
    // The section ends at the next line that starts with "#". Without one, find returns npos and
    // substr stops at the end of the text.
    const std::string section = document.substr(begin, document.find("\n#", begin + 1) - begin);

    std::string missing;
    int classes = 0;
    for (const luabind::ApiEntry& entry : registry.Entries()) {
        // An entry with an empty member stands for the class itself; the others describe its
        // members.
        if (entry.kind == luabind::ApiKind::Class && entry.member.empty()) {
            ++classes;
            // The backticks make the match exact, so a longer class name that contains this one
            // doesn't count.
            if (section.find("`" + entry.className + "`") == std::string::npos) {
                missing += " " + entry.className;
            }
        }
    }
    // Without a minimum count, an empty registry would pass, as nothing would be missing.
    EXPECT_GT(classes, 40);
    EXPECT_TRUE(missing.empty()) << "bound but not listed in docs/lua-api.md:" << missing;
}

}  // namespace

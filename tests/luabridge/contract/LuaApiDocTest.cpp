// docs/lua-api.md's reference section is generated from the registration list. This test fails
// when the two differ and, run with TV_UPDATE_LUA_API_DOC=1, rewrites the section (appending it
// to the document when the markers are missing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "luabind/ApiAnnotations.h"
#include "luabind/LuaBind.h"
#include "luabridge/ScriptApi.h"
#include "tests/luabind/LuaTestRunner.h"

namespace contract_test {
namespace {

constexpr const char* kAnnotationFile = "docs/lua-annotations/tavrekosh.lua";

// Reads in binary mode, so line endings reach the comparisons as stored. A file that cannot be
// opened gives an empty string, which the update path treats as a new document and the comparing
// path as one without a section.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// [begin, end) of the generated section (end marker line included), or npos.
std::pair<size_t, size_t> FindSection(const std::string& document) {
    size_t begin = document.find(TvFramework::kDocBeginMarker);
    if (begin == std::string::npos) {
        return {std::string::npos, std::string::npos};
    }
    // Searching from begin on means an end marker standing earlier in the document cannot be
    // paired with this one.
    size_t end = document.find(TvFramework::kDocEndMarker, begin);
    if (end == std::string::npos) {
        // Keeping begin while end is npos lets the caller tell an unterminated section from one
        // that is absent.
        return {begin, std::string::npos};
    }
    end += std::string(TvFramework::kDocEndMarker).size();
    // One newline after the end marker counts as part of the section, so comparison and
    // replacement both cover it. The size test allows for a document that stops right at the
    // marker.
    if (end < document.size() && document[end] == '\n') {
        ++end;
    }
    return {begin, end};
}

// Registers the script API in a fresh interpreter and renders it. The registry holds the
// interpreter's state, so it is declared after the interpreter and destroyed before it.
std::string GeneratedSection() {
    engine::Runtime::Reset();
    luabind::Interpreter interpreter;
    luabind::Registry registry(interpreter.state());
    std::vector<std::string> systemClasses;
    TvFramework::RegisterScriptApi(registry, &systemClasses);
    return TvFramework::ScriptApiMarkdown(registry, systemClasses);
}

std::string GeneratedAnnotations() {
    engine::Runtime::Reset();
    luabind::Interpreter interpreter;
    luabind::Registry registry(interpreter.state());
    TvFramework::RegisterScriptApi(registry);
    return luabind::ApiAnnotations(registry);
}

// Unset, empty and "0" mean no. Anything else means yes, "false" included.
bool UpdateRequested() {
    const char* update = std::getenv("TV_UPDATE_LUA_API_DOC");
    return update != nullptr && *update != '\0' && std::string(update) != "0";
}

constexpr const char* kRegenerate =
    "\nregenerate it with:\n  TV_UPDATE_LUA_API_DOC=1 TV_SOURCE_DIR=<repository> "
    "<build>/tests/luabridge/luabridge_tests --gtest_filter=LuaApiDoc.*";

TEST(LuaApiDoc, GeneratedSectionMatchesTheRegistrationList) {
    const std::string path = TvTest::SourcePath("docs/lua-api.md");
    const std::string expected = GeneratedSection();
    std::string document = ReadFile(path);
    auto [begin, end] = FindSection(document);

    if (UpdateRequested()) {
        if (begin == std::string::npos) {
            if (document.empty()) {
                document = "# Lua API\n";
            }
            // back() needs a non-empty document, which the title line above guarantees. Either way
            // one blank line separates the old text from the section.
            document += (document.back() == '\n' ? "\n" : "\n\n") + expected;
        } else {
            // Stops before anything is written: with end at npos, the replacement would swallow
            // the document from the begin marker to its last byte.
            ASSERT_NE(end, std::string::npos) << path << ": the end marker is missing";
            document.replace(begin, end - begin, expected);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << document;
        std::cout << "[ updated  ] " << path << "\n";
        return;
    }

    const std::string regenerate = kRegenerate;
    ASSERT_NE(begin, std::string::npos) << path << " has no generated script API section" << regenerate;
    ASSERT_NE(end, std::string::npos) << path << ": the end marker is missing" << regenerate;
    // Compared as a boolean so that a failure prints the hint and not both texts in full.
    EXPECT_TRUE(document.compare(begin, end - begin, expected) == 0)
        << path << "'s generated section differs from the registration list" << regenerate;
}

// The language-server definitions shipped with the docs are generated from the same registry.
TEST(LuaApiDoc, AnnotationFileMatchesTheRegistrationList) {
    const std::string path = TvTest::SourcePath(kAnnotationFile);
    const std::string expected = GeneratedAnnotations();
    if (UpdateRequested()) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << expected;
        std::cout << "[ updated  ] " << path << "\n";
        return;
    }
    EXPECT_TRUE(ReadFile(path) == expected) << path << " differs from the registration list" << kRegenerate;
    // Editors read it as Lua: it must compile.
    luabind::Interpreter interpreter;
    lua_State* L = interpreter.state();
    // Loading compiles the text without running it. It leaves either the chunk, popped below, or
    // the error message that the assertion prints. The generated text is compiled rather than the
    // file, so this check still means something when the comparison above has failed.
    ASSERT_EQ(luaL_loadbuffer(L, expected.data(), expected.size(), "tavrekosh.lua"), 0) << lua_tostring(L, -1);
    lua_pop(L, 1);
}

}  // namespace
}  // namespace contract_test

// The published list of what scripts can reach (script_api.tsv), held against the real
// interpreter bound by the real registration list: every member of a class that exists is
// reachable with exactly its access, nothing else of the system's classes is visible, and the
// classes later issues build are reported as pending (skipped), never passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Text.h"
#include "luabind/engine/EngineBinding.h"
#include "luabridge/LuaBehaviour.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceManager.h"
#include "tests/luabind/LuaTestRunner.h"
#include "tests/luabridge/api/ScriptApiFixture.h"
#include "ui/TweenNumber.h"

namespace contract_test {
namespace {

// One line of the published table. The line number counts from 1 and is used in failure messages.
// A line that does not split into three fields is kept with "<malformed>" as its class and the raw
// text as its member, so that a test can report it.
struct Row {
    std::string className;
    std::string member;
    std::string access;
    int line = 0;
};

// Splits on tabs and wants exactly three fields. A line ending in a tab, such as "A<tab>b<tab>",
// yields two fields, because getline finds nothing after the last tab, and so it counts as
// malformed. A file that cannot be opened gives an empty table.
std::vector<Row> ReadTable() {
    std::ifstream in(TvTest::SourcePath("tests/luabridge/contract/script_api.tsv"));
    std::vector<Row> rows;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        // Counted before comments and blank lines are skipped, so the number matches what an
        // editor shows.
        ++line;
        if (text.empty() || text[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream cells(text);
        std::string cell;
        while (std::getline(cells, cell, '\t')) {
            fields.push_back(cell);
        }
        if (fields.size() == 3) {
            rows.push_back({fields[0], fields[1], fields[2], line});
        } else {
            rows.push_back({"<malformed>", text, "", line});
        }
    }
    return rows;
}

// Read on first use and kept for the whole run, so the parameter list and the tests work from the
// same rows whichever asks first.
const std::vector<Row>& Table() {
    static const std::vector<Row> rows = ReadTable();
    return rows;
}

// Class names in order of first appearance, without repeats. They become the parameterized tests'
// names, which gtest requires to be unique within a suite.
std::vector<std::string> TableClasses() {
    std::vector<std::string> names;
    for (const Row& row : Table()) {
        if (std::find(names.begin(), names.end(), row.className) == names.end()) {
            names.push_back(row.className);
        }
    }
    return names;
}

// Instances of component classes for their instance members: these, else the engine's
// AddComponent by name.
const std::map<std::string, std::function<engine::Component*(engine::Node*)>>& ComponentMakers() {
    static const std::map<std::string, std::function<engine::Component*(engine::Node*)>> makers{
        {"LuaBehaviour", [](engine::Node* n) { return n->AddComponent<TvFramework::LuaBehaviour>(); }},
        {"AssetBundleManager",
         [](engine::Node* n) { return n->AddComponent<TvFramework::AssetBundleManager>(); }},
        {"ResourceManager", [](engine::Node* n) { return n->AddComponent<TvFramework::ResourceManager>(); }},
        // Its value is the label's, and a node without one is an error.
        {"TweenNumber",
         [](engine::Node* n) {
             n->AddComponent<engine::Text>();
             return n->AddComponent<TweenNumber>();
         }},
    };
    return makers;
}

// The member checks, in Lua: each returns nil when the member is reachable as asked, else why not.
constexpr const char* kChecks = R"lua(
local checks = {}
local function read(target, member) return pcall(function() return target[member] end) end
local function write(target, member, value) return pcall(function() target[member] = value end) end

function checks.new(class)
  if type(rawget(class, "New")) ~= "function" then return "no New" end
  local ok, made = pcall(class.New)
  if not ok then return "New() raised: " .. tostring(made) end
  if made == nil then return "New() gave nil" end
end
function checks.method(target, member)
  local ok, f = read(target, member)
  if not ok or type(f) ~= "function" then return "not callable (" .. type(f) .. ")" end
end
function checks.r(target, member)
  local ok, value = read(target, member)
  if not ok then return "reading raised: " .. tostring(value) end
  local wrote, err = write(target, member, value)
  if wrote then return "writing did not raise" end
  if not tostring(err):find("read%-only") then return "writing raised something else: " .. tostring(err) end
end
function checks.rw(target, member)
  local ok, value = read(target, member)
  if not ok then return "reading raised: " .. tostring(value) end
  local wrote, err = write(target, member, value)
  if not wrote then return "writing raised: " .. tostring(err) end
end
function checks.w(target, member)
  local wrote, err = write(target, member, nil)
  if not wrote then return "writing raised: " .. tostring(err) end
end
return checks
)lua";

// Runs once per class name in the table. The C++ side compares the registry's entry with the row,
// then the Lua side tries the access for real through the global __checks. Instance members are
// tried on the global __instance, which MakeInstance sets. Check and Lua both return a reason as
// text, with "" meaning that nothing is wrong.
class ScriptApiContract : public api_test::ScriptApiFixture,
                          public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // Loading leaves the compiled chunk on the stack; calling it replaces the chunk with the
        // table of checks it returns, and lua_setglobal pops that table. The stack ends as it
        // began.
        ASSERT_EQ(luaL_loadstring(L(), kChecks), 0);
        ASSERT_EQ(lua_pcall(L(), 0, 1, 0), 0);
        lua_setglobal(L(), "__checks");
    }

    // A bound class is a global table, so a nil or a global of another type counts as not
    // existing.
    bool ClassExists(const std::string& name) {
        lua_getglobal(L(), name.c_str());
        bool exists = lua_istable(L(), -1);
        lua_pop(L(), 1);
        return exists;
    }

    // Sets the global __instance to an instance of the class, if one can be had.
    bool MakeInstance(const std::string& name) {
        // The entry with an empty member name stands for the class itself, and its access says
        // whether scripts may construct it.
        const luabind::ApiEntry* cls = registry->Find(name, "");
        if (cls != nullptr && cls->access == luabind::ApiAccess::New) {
            // New() is called from Lua, as a script would do it. An empty error text means that
            // __instance was assigned.
            return Error("__instance = " + name + ".New()").empty();
        }
        engine::Node* node = engine::Node::Create("contract " + name);
        engine::Component* component = nullptr;
        auto maker = ComponentMakers().find(name);
        if (maker != ComponentMakers().end()) {
            component = maker->second(node);
        } else {
            // The engine's AddComponent by name: reflected types, then the classes' own factories.
            try {
                // A name that cannot be added as a component is no failure yet: the class may have
                // nothing but static members. The exception becomes a null component, MakeInstance
                // returns false, and Check complains if a row does need an instance.
                component = luabind::AddComponentByName(*node, name);
            } catch (const std::exception&) {
                component = nullptr;
            }
        }
        if (component == nullptr) {
            return false;
        }
        SetGlobal("__instance", component);
        return true;
    }

    // Why the row's member is not reachable as the row says, or "".
    std::string Check(const Row& row, bool haveInstance) {
        // The rows "new", "enum" and "type" are settled before the member lookup further down,
        // because they describe the class itself or a global named by the member column, not an
        // entry registered under className and member.
        if (row.access == "new") {
            const luabind::ApiEntry* cls = registry->Find(row.className, "");
            if (cls == nullptr || cls->access != luabind::ApiAccess::New) {
                return "the registry does not mark the class new";
            }
            return Lua("__checks.new(" + row.className + ")");
        }
        // An enumeration of the class: like every enum, a global table of its names and numbers.
        if (row.access == "enum") {
            // The empty test also guards values.front() below. For an enum E whose first value is
            // A the expression reads type(E.A) ~= 'number' and 'not a number' or nil, which is nil
            // when A is a number.
            const std::vector<luabind::ApiEntry> values = registry->Members(row.member);
            if (!ClassExists(row.member) || values.empty()) {
                return "no enum " + row.member;
            }
            return Lua("type(" + row.member + "." + values.front().member +
                       ") ~= 'number' and 'not a number' or nil");
        }
        // A delegate type of the class: a class of its own that makes values from functions.
        if (row.access == "type") {
            if (!ClassExists(row.member)) {
                return "no class " + row.member;
            }
            return Lua("__checks.new(" + row.member + ")");
        }
        const luabind::ApiEntry* entry = registry->Find(row.className, row.member);
        if (entry == nullptr) {
            return "not registered";
        }
        std::string kind = row.access;
        // A prefix test: rfind with position 0 can match at the start alone. "static-rw" then
        // loses its 7 leading characters and becomes "rw", which is looked up like an instance
        // member's access.
        if (kind.rfind("static-", 0) == 0) {
            if (!entry->isStatic) {
                return "registered as an instance member";
            }
            kind = kind.substr(7);
        }
        // The keys double as the names of the functions in __checks, since kind is pasted into the
        // call below. A new access needs an entry here and a Lua function of the same name.
        const std::map<std::string, luabind::ApiAccess> expected{{"method", luabind::ApiAccess::Method},
                                                                 {"r", luabind::ApiAccess::ReadOnly},
                                                                 {"rw", luabind::ApiAccess::ReadWrite},
                                                                 {"w", luabind::ApiAccess::WriteOnly}};
        auto wanted = expected.find(kind);
        if (wanted == expected.end()) {
            return "unknown access '" + row.access + "' in the table";
        }
        // Compared before any Lua runs, so a wrong registration is reported as such and not as a
        // puzzling read or write error.
        if (entry->access != wanted->second) {
            return std::string("registered with access '") + luabind::ToString(entry->access) + "'";
        }
        // Static members are reached through the class table, the others through an instance.
        if (!entry->isStatic && !haveInstance) {
            return "no instance to reach it through";
        }
        // A "static-r" row for member b of class C becomes __checks.r(C, 'b'), while a plain "r"
        // row becomes __checks.r(__instance, 'b').
        const std::string target = entry->isStatic ? row.className : "__instance";
        return Lua("__checks." + kind + "(" + target + ", '" + row.member + "')");
    }

    // Evaluates the expression into the global __why. Nil becomes "", a string is the reason, and
    // a value that is neither a string nor a number becomes "?", so an unexpected result still
    // fails the caller's comparison with "". The text is copied into why before the pop, after
    // which Lua may collect it.
    std::string Lua(const std::string& expression) {
        Run("__why = " + expression);
        lua_getglobal(L(), "__why");
        std::string why = lua_isnil(L(), -1) ? "" : (lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "?");
        lua_pop(L(), 1);
        return why;
    }
};

// Works in both directions. First each row of the class is checked for being reachable; then the
// registry's members and the keys of the Lua class table are checked for being listed. The second
// half catches a binding added without a line in the table.
TEST_P(ScriptApiContract, MembersAreReachableWithTheirAccessAndNothingElseIsVisible) {
    const std::string name = GetParam();
    if (!ClassExists(name)) {
        GTEST_SKIP() << "pending: " << name << " is not built yet";
    }
    std::vector<Row> rows;
    for (const Row& row : Table()) {
        if (row.className == name) {
            rows.push_back(row);
        }
    }
    // One instance serves all rows of the class. The "rw" check writes back the value it has just
    // read, which keeps disturbance between rows small. A false result matters to instance rows
    // alone.
    const bool haveInstance = MakeInstance(name);
    std::set<std::string> listed;
    for (const Row& row : rows) {
        // Recorded before the group rows are skipped and whatever Check says, so a listed member
        // that fails is not reported a second time as unlisted.
        listed.insert(row.member);
        if (row.member.rfind('#', 0) == 0) {
            continue;  // a group row (the part-number constants): checked by the class's own tests
        }
        std::string why = Check(row, haveInstance);
        EXPECT_EQ(why, "") << name << "." << row.member << " (" << row.access << ", line " << row.line << ")";
    }
    // A row whose member starts with '#' stands for a group of constants that are not listed one
    // by one. With such a row, unlisted constants of the class are accepted below; unlisted
    // methods and properties still fail.
    const bool hasGroupRow =
        std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.member.rfind('#', 0) == 0; });
    for (const luabind::ApiEntry& entry : registry->Members(name)) {
        if (!listed.contains(entry.member) && !(hasGroupRow && entry.kind == luabind::ApiKind::Constant)) {
            ADD_FAILURE() << name << "." << entry.member
                          << " is visible to scripts but not in the published list";
        }
    }
    // The Lua side holds no more than the registry says: static methods and New sit in the class
    // table itself.
    lua_getglobal(L(), name.c_str());
    // The nil is the start key of the walk. lua_next replaces the key with the next key and its
    // value, and the loop pops the value but leaves the key for the following call. When the walk
    // ends the key is gone too, so the last pop removes the class table.
    lua_pushnil(L());
    while (lua_next(L(), -2) != 0) {
        lua_pop(L(), 1);
        // The type is tested first because lua_tostring converts a number in place, and a changed
        // key would confuse lua_next.
        if (lua_type(L(), -1) == LUA_TSTRING) {
            std::string key = lua_tostring(L(), -1);
            // New is accepted without a row of its own name: the table describes it through the
            // access "new".
            if (key != "New" && !listed.contains(key)) {
                ADD_FAILURE() << name << "." << key
                              << " sits in the class table but not in the published list";
            }
        }
    }
    lua_pop(L(), 1);
}

// The class name is the test's suffix, so one class can be picked with --gtest_filter.
INSTANTIATE_TEST_SUITE_P(PublishedList, ScriptApiContract, ::testing::ValuesIn(TableClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Checks on the table and the registry as a whole, which need no class parameter.
class ScriptApiVisibility : public api_test::ScriptApiFixture {};

TEST_F(ScriptApiVisibility, TheTableIsWellFormed) {
    for (const Row& row : Table()) {
        EXPECT_NE(row.className, "<malformed>") << "line " << row.line << ": " << row.member;
    }
    // Without a lower bound, a table that could not be read would be empty and the loop above
    // would pass with nothing to look at.
    EXPECT_GT(Table().size(), 100u);
}

// Goes from the registration to the table, the opposite way to the rows: a class registered for
// scripts has to be published or else have no members.
TEST_F(ScriptApiVisibility, EverySystemClassIsPublishedOrOpaque) {
    std::vector<std::string> published = TableClasses();
    for (const Row& row : Table()) {
        // Enums and delegate types appear in the member column of the class they belong to, yet
        // are global names themselves, so they count as published.
        if (row.access == "type" || row.access == "enum") {
            published.push_back(row.member);
        }
    }
    std::vector<std::string> opaque;
    for (const std::string& name : systemClasses) {
        if (std::find(published.begin(), published.end(), name) != published.end()) {
            continue;
        }
        // Values the published members hand out (load operations, bundle records) reach scripts
        // as opaque userdata: they may exist as classes, but with no member at all.
        EXPECT_TRUE(registry->Members(name).empty()) << name << " is bound with members but is not published";
        opaque.push_back(name);
    }
    std::cout << "[ opaque   ] classes scripts can hold but not use:";
    for (const std::string& name : opaque) {
        std::cout << " " << name;
    }
    std::cout << "\n";
}

TEST_F(ScriptApiVisibility, TheShellsInternalsAndTheNetworkingLibraryAreNotVisible) {
    for (const char* name : {"Main",
                             "GameManager",
                             "LuaManager",
                             "LuaLoader",
                             "RuntimeEnv",
                             "XXT",
                             "AppView",
                             "ZIP2",
                             "L",
                             "DataPack",
                             "PatchRecords",
                             "Network",
                             "NetHelper",
                             "NetworkPump",
                             "GPing",
                             "GQueue",
                             "TcpSocket",
                             "UdpSocket",
                             "StreamByteBuffer",
                             "ProtoUtil",
                             "SysEvent",
                             "NetLog",
                             "Converter",
                             "Bits",
                             "Paint",
                             "PaintDragInput",
                             "MirrorView"}) {
        // rawget looks into the globals table itself, past any metatable, so neither a fallback
        // lookup nor an error on undefined names can affect the answer. The registry is asked as
        // well, since a class could be registered without a global of that name.
        EXPECT_TRUE(Bool(std::string("rawget(_G, '") + name + "') == nil"))
            << name << " is visible to scripts";
        EXPECT_EQ(registry->Find(name, ""), nullptr) << name;
    }
}

// Gathers in one message what the parameterized tests skip class by class. It passes once nothing
// is pending and is otherwise skipped, not failed.
TEST_F(ScriptApiVisibility, PendingClassesAreListed) {
    std::vector<std::string> pending;
    for (const std::string& name : TableClasses()) {
        if (!Bool("type(rawget(_G, '" + name + "')) == 'table'")) {
            pending.push_back(name);
        }
    }
    if (pending.empty()) {
        return;
    }
    std::string list;
    for (const std::string& name : pending) {
        list += (list.empty() ? "" : ", ") + name;
    }
    GTEST_SKIP() << pending.size() << " published classes pending (not built yet): " << list;
}

// The reference and the language-server annotations are generated from the registration: every
// member of the system's classes carries its line and the names of its parameters, given beside
// its binding with .Doc(...).
TEST_F(ScriptApiVisibility, EveryMemberOfTheSystemsClassesIsDocumented) {
    // Names put here are exempt from the documentation checks. The list is empty, so no class is
    // exempt.
    const std::vector<std::string> documentedLater = {};
    EXPECT_TRUE(registry->Problems().empty()) << ::testing::PrintToString(registry->Problems());
    for (const std::string& name : systemClasses) {
        if (std::find(documentedLater.begin(), documentedLater.end(), name) != documentedLater.end()) {
            continue;
        }
        const luabind::ApiEntry* cls = registry->Find(name, "");
        // Fatal, unlike the checks around it, because cls is dereferenced on the next line. One
        // class without an entry therefore ends the test before the remaining classes are looked
        // at.
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_FALSE(cls->description.empty()) << name << " has no .Doc(\"...\") line";
        for (const luabind::ApiEntry& member : registry->Members(name)) {
            const std::string where = name + "." + member.member;
            EXPECT_FALSE(member.description.empty()) << where << " has no .Doc(...) beside its binding";
            // A member can have several signatures, and the parameters of each need names. A
            // signature without parameters passes.
            for (const luabind::ApiSignature& signature : member.signatures) {
                for (const luabind::ApiParam& param : signature.params) {
                    EXPECT_FALSE(param.name.empty()) << where << ": a parameter has no name in its .Doc";
                }
            }
        }
    }
}

}  // namespace
}  // namespace contract_test

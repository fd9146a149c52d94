// Runs the Lua test scripts of this folder case by case through the real interpreter.
#include <gtest/gtest.h>

#include "tests/luabind/LuaTestRunner.h"

namespace {

// The parameter is the name of one case in the Lua script. Each script has its own fixture type,
// so the two lists of cases stay separate suites.
class LuaModulesScript : public testing::TestWithParam<std::string> {};
class PbScript : public testing::TestWithParam<std::string> {};

const std::string kModulesScript = "tests/luabind/modules/modules_test.lua";
const std::string kPbScript = "tests/luabind/modules/pb_test.lua";

TEST_P(LuaModulesScript, Case) {
    TvTest::RunLuaTestCase(TvTest::SourcePath(kModulesScript), GetParam());
}
TEST_P(PbScript, Case) {
    TvTest::RunLuaTestCase(TvTest::SourcePath(kPbScript), GetParam());
}

// Uses the Lua case name as the test name, so it must be unique within its script and consist of
// letters, digits and underscores, as GoogleTest requires.
std::string CaseName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(Lua, LuaModulesScript,
                         testing::ValuesIn(TvTest::LuaTestCaseNames(TvTest::SourcePath(kModulesScript))),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Lua, PbScript,
                         testing::ValuesIn(TvTest::LuaTestCaseNames(TvTest::SourcePath(kPbScript))),
                         CaseName);

}  // namespace

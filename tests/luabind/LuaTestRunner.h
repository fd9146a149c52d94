#pragma once

#include <string>
#include <vector>

namespace TvTest {

// Absolute path of a file of the source tree (TV_SOURCE_DIR, else the configured source dir).
std::string SourcePath(const std::string& relative);

// Names of the cases of a Lua test script: the script returns a table of functions. A script
// that does not load yields the one name "script_loads", whose run reports why.
std::vector<std::string> LuaTestCaseNames(const std::string& scriptPath);

// Runs one case in a fresh interpreter with the native modules open. Every failed `expect*`
// of tests/luabind/testlib.lua and an error ending the case become gtest failures. The
// globals TEST_TEMP_DIR (an empty directory removed afterwards) and TEST_SOURCE_DIR are set.
void RunLuaTestCase(const std::string& scriptPath, const std::string& caseName);

}  // namespace TvTest

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "luabind/LuaBind.h"

// A clean engine, a script loader over the binding's support scripts and this folder, and a
// started interpreter with the test classes registered. Lua test files are run case by case in
// it (RunLuaCase) with tests/luabind/testlib.lua's assertions.
namespace binding_test {

class BindingFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L() const { return interpreter->state(); }
    // Runs Lua code in the interpreter; a failure is a test failure.
    void Run(const std::string& code);
    // The value of a Lua expression as a number / string / boolean.
    double Number(const std::string& expression);
    std::string String(const std::string& expression);
    bool Bool(const std::string& expression);

    static void Step(double delta = 1.0 / 60.0) { engine::Runtime::Step(delta); }

    std::unique_ptr<luabind::LuaFileLoader> loader;
    std::unique_ptr<luabind::Interpreter> interpreter;
    std::unique_ptr<luabind::Registry> registry;
    engine::ScopedLogCapture log;
};

// Cases of a Lua test file (a script returning a table of functions), for INSTANTIATE.
std::vector<std::string> LuaCases(const std::string& relativePath);
// Runs one case inside the fixture's interpreter.
void RunLuaCase(luabind::Interpreter& interpreter, const std::string& relativePath, const std::string& name);

}  // namespace binding_test

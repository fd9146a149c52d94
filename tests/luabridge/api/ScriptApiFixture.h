#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "luabind/LuaBind.h"

namespace engine {
class Object;
}

// A clean engine and a started interpreter bound by the real script API list (RegisterScriptApi),
// its support scripts read from the source tree. Scripts run through Run / Bool / Number / String.
namespace api_test {

class ScriptApiFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    lua_State* L() const { return interpreter->state(); }
    // Runs Lua code; an error is a test failure (with the error log).
    void Run(const std::string& code);
    // The error a chunk raises ("" when it runs without one).
    std::string Error(const std::string& code);
    double Number(const std::string& expression);
    std::string String(const std::string& expression);
    bool Bool(const std::string& expression);
    // Makes an engine object a global of the interpreter.
    void SetGlobal(const std::string& name, engine::Object* object);

    std::unique_ptr<luabind::LuaFileLoader> loader;
    std::unique_ptr<luabind::Interpreter> interpreter;
    std::unique_ptr<luabind::Registry> registry;
    // Script names of the classes the system's registrations created.
    std::vector<std::string> systemClasses;
    engine::ScopedLogCapture log;
};

}  // namespace api_test

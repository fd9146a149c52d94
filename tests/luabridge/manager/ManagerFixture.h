#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "luabridge/LuaManager.h"
#include "tests/engine/runtime/EngineFixture.h"

// A clean engine and shell state over a temporary data directory, with helpers that write a
// real Lua bundle (the binding's support scripts plus the given scripts, enciphered unless
// byte mode) into the patch data directory and create a LuaManager on a start-up node.
namespace manager_test {

using Scripts = std::map<std::string, std::string>;

class ManagerFixture : public engine::test::EngineFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The patch data directory (RuntimeEnv.PatchDataPath), created.
    std::string PatchDir() const;
    // Writes "lua.vexab" there: every support script and `scripts` (path -> source), each under
    // its script asset name. `encipher` false stores the plain bytes.
    void WriteLuaBundle(const Scripts& scripts, bool encipher = true,
                        const std::string& fileName = "lua.vexab");
    // Writes loose scripts under PatchDir() + "lua/".
    void WriteLooseScripts(const Scripts& scripts);

    // Node "Main" with a LuaManager (its creation hook builds the interpreter).
    TvFramework::LuaManager* CreateManager();
    // A manager that has run InitStart.
    TvFramework::LuaManager* StartManager();

    // tostring(<expression>) in the manager's interpreter ("<error: ...>" when it fails).
    std::string Eval(const std::string& expression) const;
    void Run(const std::string& code) const;

    TvFramework::LuaManager* manager = nullptr;
    engine::ScopedLogCapture log;

  private:
    std::filesystem::path root_;
};

// The source of a file of the source tree.
std::string ReadSource(const std::string& relative);

}  // namespace manager_test

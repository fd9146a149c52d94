#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "luabind/LuaBind.h"

namespace engine_api_test {

// A clean engine with a writable data directory of its own, an 800x600 screen and a started
// interpreter with the engine classes (RegisterEngineApi), the script coroutines and the per-frame
// driver on a host node. Lua cases (tests/luabind/engine/*.lua) see testlib.lua's assertions and:
//
//   step_frames(n [, dt])          runs n frames of dt seconds (default 1/60)
//   step_until(f [, maxFrames])    runs frames until f() is true, pausing 1 ms of real time between
//                                  frames for work on other threads; returns whether f() became true
//   TEST_TEMP_DIR                  the data directory (Application.persistentDataPath)
class EngineApiFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the interpreter, resets the engine (as a restart of the process would) and starts
    // afresh on the same data directory.
    void Restart();

    lua_State* L() const { return interpreter->state(); }
    void Run(const std::string& code);
    double Number(const std::string& expression);
    std::string String(const std::string& expression);
    bool Bool(const std::string& expression);
    void RunCase(const std::string& relativePath, const std::string& name);

    std::filesystem::path dataDir;
    std::unique_ptr<luabind::LuaFileLoader> loader;
    std::unique_ptr<luabind::Interpreter> interpreter;
    std::unique_ptr<luabind::Registry> registry;
    engine::ScopedLogCapture log;

  private:
    void StartEngine();
    void StopEngine();
    engine::Platform savedPlatform_;
};

std::vector<std::string> LuaCases(const std::string& relativePath);

}  // namespace engine_api_test

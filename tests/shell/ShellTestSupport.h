#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Platform.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework::testing {

// A fresh temporary directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A simulated platform whose three engine locations lie in a temporary directory, with
// RuntimeEnv and AppConst back at their device-build values.
class PlatformFixture : public ::testing::Test {
  protected:
    void SetUp() override { UsePlatform(engine::PlatformKind::Desktop); }
    void TearDown() override {
        RuntimeEnv::Reset();
        AppConst::Reset();
    }
    void UsePlatform(engine::PlatformKind kind);

    TempDir root;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

}  // namespace TvFramework::testing

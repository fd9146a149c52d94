#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Platform.h"
#include "shell/AppConst.h"
#include "shell/RuntimeEnv.h"
#include "shell/WallClock.h"

namespace utiltest {

// A fresh directory per test, removed afterwards; paths are handed out as strings because
// that is what the utilities take.
class TempDir {
  public:
    TempDir() {
        auto base = std::filesystem::temp_directory_path() / "tv-util-tests";
        std::filesystem::create_directories(base);
        std::string pattern = (base / "XXXXXX").string();
        root_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    std::string Write(const std::string& relative, const std::string& content) const {
        auto path = std::filesystem::path(Path(relative));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MakeDirectory(const std::string& relative) const {
        std::filesystem::create_directories(Path(relative));
    }

  private:
    std::string root_;
};

// Restores the platform, the paths and the wall clock that a test changes.
class PlatformFixture : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = engine::Platform::Current(); }
    void TearDown() override {
        engine::Platform::SetCurrent(saved_);
        RuntimeEnv::Reset();
        AppConst::Reset();
        TvFramework::WallClock::SetCurrent(nullptr);
    }

    // The application data path defaults to a fixed, never-touched "/app/Data".
    void UsePlatform(engine::PlatformKind kind, const std::string& dataPath = "/app/Data") {
        engine::Platform platform = saved_;
        platform.kind = kind;
        platform.persistentDataPath = "/persist";
        platform.streamingAssetsPath = dataPath + "/StreamingAssets";
        platform.dataPath = dataPath;
        engine::Platform::SetCurrent(platform);
        RuntimeEnv::Reset();
        AppConst::Reset();
    }

    // The wall clock stands at the given local date and time in a zone `offsetHours` east of UTC.
    void UseLocalTime(int year, int month, int day, int hour, int minute, int second = 0, int offsetHours = 0,
                      std::chrono::microseconds extra = std::chrono::microseconds(0)) {
        const auto offset = std::chrono::hours(offsetHours);
        auto at =
            TvFramework::ManualWallClock::FromLocal(year, month, day, hour, minute, second, offset) + extra;
        TvFramework::WallClock::SetCurrent(std::make_shared<TvFramework::ManualWallClock>(at, offset));
    }

  private:
    engine::Platform saved_;
};

}  // namespace utiltest

/*
 * Gives the shell tests a temporary directory, a platform built inside it and whole-file read and
 * write helpers.
 */
#include "ShellTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TvFramework::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvtest-XXXXXX").string();
    // mkdtemp overwrites the X's in pattern with the name it chose, so the buffer must be
    // writable.
    char* made = mkdtemp(pattern.data());
    if (!made) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void PlatformFixture::UsePlatform(engine::PlatformKind kind) {
    engine::Platform platform;
    platform.kind = kind;
    platform.persistentDataPath = root / "persistent";
    platform.dataPath = root / "app";
    platform.streamingAssetsPath = root / "app/StreamingAssets";
    std::filesystem::create_directories(platform.persistentDataPath);
    std::filesystem::create_directories(platform.streamingAssetsPath);
    engine::Platform::SetCurrent(platform);
    // Both resets follow SetCurrent, so nothing derived from the previous platform carries over.
    RuntimeEnv::Reset();
    AppConst::Reset();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file yields an empty string, not an error.
    text << in.rdbuf();
    return text.str();
}

}  // namespace TvFramework::testing

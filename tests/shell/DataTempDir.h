#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TvFramework::testing {

// A fresh directory under the system temp directory, removed with everything in it.
class DataTempDir {
  public:
    DataTempDir() : DataTempDir(std::filesystem::temp_directory_path()) {}
    explicit DataTempDir(const std::filesystem::path& base) {
        std::string pattern = (base / "tvdata-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    // In memory where the system has such a place: for tests that kill writers many times, where
    // the disk flushes that make each write durable would cost seconds and prove nothing a kill
    // can break (a killed process loses no data the kernel already has).
    static DataTempDir InMemory() {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error) ? DataTempDir("/dev/shm") : DataTempDir();
    }
    ~DataTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    DataTempDir(const DataTempDir&) = delete;
    DataTempDir& operator=(const DataTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path with a trailing "/", the form the shell's directory paths take.
    std::string dir() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace TvFramework::testing

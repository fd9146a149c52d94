/*
 * Compares the ids shipped in the package with those of the patch record and deletes the data
 * directory that the package has outdated. ApplyPatchCheck drives the work and ParsePatchIds turns
 * each text into a pair or nothing. The package's build id has to reach RuntimeEnv::patchRoot
 * before PatchDataPath is asked for, because that path is built from it. A failed deletion is
 * logged and the check goes on.
 */
#include "shell/PatchRecords.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "shell/AppConst.h"
#include "shell/FileIo.h"
#include "shell/RuntimeEnv.h"

namespace TvFramework {
namespace {

// dump() gives the number's decimal text, so a JSON number passes the same 32-bit range check as a
// string: 4294967296 yields nothing instead of wrapping to 0. A float such as 3.0 yields nothing
// either.
std::optional<int> IdFromJson(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        return ParseDecimalInt32(value.dump());
    }
    if (value.is_string()) {
        return ParseDecimalInt32(value.get<std::string>());
    }
    return std::nullopt;
}

// A link planted where a build's directory would be goes itself; what it points to stays.
void DeleteDirectory(const std::string& path) {
    std::error_code error;
    fileio::RemoveTree(path, error);
    if (error) {
        engine::Log::Error(engine::Concat("CheckPatchFile: cannot delete ", path, ": ", error.message()));
    }
}

}  // namespace

// Blanks, tabs and line ends around the number are dropped, then the rest must be a number in
// full: " 12 " gives 12, while "12a" and "2147483648" give nothing.
std::optional<int> ParseDecimalInt32(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    auto end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // from_chars accepts a minus sign but no plus, so a plus is skipped by hand.
    if (*first == '+') {
        ++first;
    }
    int value = 0;
    auto [ptr, error] = std::from_chars(first, last, value);
    if (error != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<PatchIds> ParsePatchIds(const std::string& text, const char* buildKey, const char* patchKey,
                                      const std::string& fileLabel) {
    if (text.empty()) {
        return std::nullopt;
    }
    nlohmann::json json;
    std::string problem;
    if (!engine::ParseJson(text, json, problem)) {
        engine::Log::Warning(
            engine::Concat("CheckPatchFile: ", fileLabel, " is not valid JSON (", problem, "); ignored"));
        return std::nullopt;
    }
    if (!json.is_object()) {
        engine::Log::Warning(engine::Concat("CheckPatchFile: ", fileLabel, " is not a JSON object; ignored"));
        return std::nullopt;
    }
    std::optional<int> build, patch;
    if (json.contains(buildKey)) {
        build = IdFromJson(json[buildKey]);
    }
    if (json.contains(patchKey)) {
        patch = IdFromJson(json[patchKey]);
    }
    if (!build || !patch) {
        engine::Log::Warning(engine::Concat("CheckPatchFile: ", fileLabel, " needs \"", buildKey, "\" and \"",
                                            patchKey, "\" as decimal 32-bit integers; ignored"));
        return std::nullopt;
    }
    return PatchIds{*build, *patch};
}

void ApplyPatchCheck(const std::string& packagePatchInfo, const std::string& patchRecord) {
    auto package = ParsePatchIds(packagePatchInfo, "B_ID", "P_ID", AppConst::PatchFileName());
    if (package) {
        RuntimeEnv::patchRoot = std::to_string(package->buildId) + "/";
        PatchIds recorded = *package;
        // Without a usable record the package's own ids stand in, so both comparisons below find
        // equal values and nothing is deleted.
        if (auto record = ParsePatchIds(patchRecord, "bid", "pid", AppConst::PatchRecordFile())) {
            recorded = *record;
        }
        // The build is compared first. With package build 5 patch 2, a record of 4 and 9 deletes
        // directory "4/", a record of 5 and 1 deletes "5/", and a record of 5 and 3 deletes
        // nothing.
        if (recorded.buildId < package->buildId) {
            // The installed package is a newer build than the files on disk.
            DeleteDirectory(RuntimeEnv::DataPath() + std::to_string(recorded.buildId) + "/");
        } else if (recorded.patchId < package->patchId) {
            // The package carries a newer patch level: its digest goes too, so the boot
            // extracts the whole data pack again.
            DeleteDirectory(RuntimeEnv::PatchDataPath());
        }
    }
    // Runs also when the package info was unusable; patchRoot then keeps the value it had before.
    AppConst::ReleasePathRoot() = RuntimeEnv::PatchDataPath();
    engine::Log::Info("patchRoot:" + RuntimeEnv::PatchDataPath());
}

}  // namespace TvFramework

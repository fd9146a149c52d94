#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/tvpack/PackProducer.h"

namespace tvpack {

struct BuildOptions {
    std::filesystem::path srcDir;
    std::filesystem::path outDir;
    std::optional<int32_t> buildId;  // both or neither: they become patch_info.json
    std::optional<int32_t> patchId;
    bool byteMode = false;
    std::string key;                  // empty: the cipher's default key text
    LuaBundleWriter luaBundleWriter;  // empty: WriteLuaBundle
    // The binding layer's support scripts for the Lua bundle; empty: none (the command line
    // defaults to DefaultBindingLuaDir()).
    std::filesystem::path bindingLuaDir;
    // Progress and notes; a line every progressEvery files once a pack exceeds progressAbove.
    std::function<void(const std::string&)> info;
    size_t progressAbove = 300;
    size_t progressEvery = 250;
    // Empty: DefaultProducers().
    std::vector<std::unique_ptr<PackProducer>> producers;
};

struct BuildResult {
    bool ok = false;
    std::string error;
    size_t files = 0;
    uint64_t packBytes = 0;
    std::string digest;  // MD5 of the data pack, 32 lower-case hex digits
};

// The binding layer's support scripts: those installed beside tvpack
// (<prefix>/share/tavrekosh/lua for <prefix>/bin/tvpack), else those of the source tree it was
// built from.
std::filesystem::path DefaultBindingLuaDir();

// Packs the source tree into outDir: "data.tavrekosh", "fileInfoMD5.tavrekoshinfo" and, with
// ids, "patch_info.json". Names are checked as the runtime checks them (relative, no "..",
// valid UTF-8, at most 65,535 bytes) and written in sorted order, so the same tree always
// gives the same pack and digest. On failure nothing in outDir is replaced.
BuildResult BuildPack(BuildOptions options);

struct PatchOptions {
    std::filesystem::path fromDir;
    std::filesystem::path outFile;
    std::function<void(const std::string&)> info;
};

// A patch archive of everything under fromDir, entry names relative to it. An existing
// archive at outFile is replaced.
BuildResult BuildPatch(const PatchOptions& options);

// Writes every record of a data pack under outDir, as the player's extraction does.
BuildResult UnpackPack(const std::filesystem::path& pack, const std::filesystem::path& outDir);

// MD5 of the bytes as 32 lower-case hex digits.
std::string Md5Hex(const std::vector<uint8_t>& bytes);

}  // namespace tvpack

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reads and writes shared by the script utilities (Util, Tools). Errors are
// thrown as std::runtime_error with a message naming the path and the system's reason,
// so the script that made the call sees why.
namespace TvFramework::fileio {

std::vector<uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// Writes beside the target and renames over it, so a crash or a full disk never leaves a
// half-written file where a complete one was (the patch record is written this way).
// The file's directory must exist.
void WriteReplacing(const std::string& path, std::span<const uint8_t> bytes);
void WriteReplacing(const std::string& path, std::string_view text);

// Copies through a temporary file in the target's directory and renames over the target.
void CopyReplacing(const std::string& from, const std::string& to);

// A leading UTF-8 byte order mark is not part of a file's text.
std::string_view StripUtf8Bom(std::string_view text);

std::string ReplaceBackslashes(std::string path);

}  // namespace TvFramework::fileio

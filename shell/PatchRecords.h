#pragma once

#include <optional>
#include <string>

namespace TvFramework {

// A build id and patch id pair, from the package patch info ("B_ID", "P_ID") or the
// patch record the scripts write ("bid", "pid").
struct PatchIds {
    int buildId = 0;
    int patchId = 0;
};

// Decodes a patch JSON text. Empty text means the file is absent. Text that is not a JSON
// object with both keys as decimal 32-bit integers (numbers or strings of digits) is
// treated as absent and logged as a warning naming `fileLabel`, so the boot goes on.
std::optional<PatchIds> ParsePatchIds(const std::string& text, const char* buildKey, const char* patchKey,
                                      const std::string& fileLabel);

// Parses a decimal 32-bit integer the way the patch files store ids.
std::optional<int> ParseDecimalInt32(const std::string& text);

// The patch check given the two texts already read: fixes RuntimeEnv::patchRoot, deletes
// the stale build or patch directory, resets AppConst::ReleasePathRoot and logs the root.
void ApplyPatchCheck(const std::string& packagePatchInfo, const std::string& patchRecord);

}  // namespace TvFramework

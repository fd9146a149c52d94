// The package patch info "patch_info.json" and the patch record "patch_info.r" on arbitrary text:
// either ids come out or the file counts as absent; never a crash, whatever the nesting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/PatchRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)TvFramework::ParsePatchIds(text, "B_ID", "P_ID", "patch_info.json");
    (void)TvFramework::ParsePatchIds(text, "bid", "pid", "patch_info.r");
    (void)TvFramework::ParseDecimalInt32(text);
    return 0;
}

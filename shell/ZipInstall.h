#pragma once

#include <string>

namespace TvFramework {

// Installs a zip archive into a directory as one step: either every good entry is in place or
// none is, across an error in any entry and across the process being killed at any point.
//
// The entries are first written into a staging directory inside the target (kStageName), each
// checked (checksum, size) as it is read. Only when all are written and on the disk does a
// commit mark appear in the stage; from then on the install is decided, and moving the staged
// files over their places (one rename each) is finished by whoever next finds the mark: the
// same install, a later install into the same directory, or the boot (Recover). A stage
// without the mark is an install that never happened and is removed.
//
// Entries that are absolute, have a ".." component, are symbolic links, use the stage's name,
// or would reach outside the target through a symbolic link already there are skipped with a
// warning, as before; they never make the install fail.
class ZipInstall {
  public:
    static constexpr const char* kStageName = ".tvstage";

    // Installs `zipFileName` into `pathRoot` (created when missing). Errors are logged as
    // "decompress error:" plus the description and give false, with the target as it was.
    static bool Install(const std::string& zipFileName, const std::string& pathRoot);

    // Finishes or discards an install into `pathRoot` that a killed process left behind.
    // Nothing to do (and nothing logged) when there is none. False, logged, when a committed
    // install cannot be finished now (it stays committed for the next try).
    static bool Recover(const std::string& pathRoot);
};

}  // namespace TvFramework

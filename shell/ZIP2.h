#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by ZIP2::compress when the archive cannot be opened, built or written.
class ZIP2Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Zip archives for the scripts' patch handling (through Tools.Compress, Tools.Decompress and
// Util.ReadZipBytes). Entry names are relative and "/"-separated.
class ZIP2 {
  public:
    // The platform's directory separator as a one-character text.
    static const std::string DirectorySeparatorChar;

    // Every backslash becomes "/", then every "/" the platform separator.
    static void checkFileSeparatorChar(std::string& file);
    // checkFileSeparatorChar, then a trailing separator when there is none.
    static void checkDirectorSeparatorChar(std::string& dir);

    // Adds srcPath (a file, or a directory with everything in it) to destZipFile, creating the
    // archive or, when it exists, updating it so its earlier entries stay; an entry of the same
    // name is replaced. Names are relative to srcPath's directory (file) or to srcPath itself
    // (directory). `level` has no effect: the library's default compression is used.
    // Throws ZIP2Error on failure; the archive is then left as it was.
    static void compress(std::string srcPath, std::string destZipFile, int level);

    // Extracts every entry into pathRoot, creating directories as needed, all or nothing: the
    // entries are staged and checked first and moved into place only when every one is good,
    // and an install cut short by a crash is finished or discarded by the next (ZipInstall).
    // Entries that are absolute, have a ".." component, are symbolic links, or would reach
    // outside pathRoot through a symbolic link already there are skipped with a warning.
    // Errors are logged as "decompress error:" plus the description and give false.
    static bool decompress(std::string zipFileName, std::string pathRoot);

    // One entry read into memory, for Util.ReadZipBytes.
    struct EntryRead {
        enum class Status { Ok, NoEntry, OpenFailed, ReadFailed };
        Status status = Status::OpenFailed;
        std::vector<uint8_t> bytes;  // ReadFailed: the part read before the error
        std::string error;           // OpenFailed and ReadFailed: the full description
    };
    static EntryRead readEntry(const std::string& zipFileName, const std::string& entryName);

    // The entry names of an archive in index order (tools and tests); empty on error.
    static std::vector<std::string> listEntries(const std::string& zipFileName, std::string* error = nullptr);
};

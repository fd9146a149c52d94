/*
 * Builds the data pack with its sidecar files, and separately the patch archive. BuildPack checks
 * the options, lets the producers gather PackItems, checks and sorts them, streams them into a
 * temporary file that is renamed into place, and then writes the digest and the optional patch
 * info. BuildPatch lists a directory, compresses it to a temporary file and renames that in the
 * same way. Helpers report failure through a bool and an error string, which the two entry points
 * turn into a BuildResult.
 */
#include "tools/tvpack/PackBuilder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/InstallPaths.h"
#include "engine/core/Utf8.h"
#include "shell/AppConst.h"
#include "shell/DataPack.h"
#include "shell/XXT.h"
#include "shell/ZIP2.h"

namespace tvpack {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPatchInfoFileName = "patch_info.json";

// Two digits per byte, high half first: 0xAF gives 10 and 15, so "af". The 16 bytes of an MD5
// become 32 characters.
std::string Hex(const unsigned char* digest, unsigned int length) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// Running MD5 for data that arrives in pieces, so WritePack need not hold the pack in memory or
// read it back. It owns the OpenSSL context; copying is deleted because two owners would free it
// twice.
class Md5 {
  public:
    Md5() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_md5(), nullptr); }
    ~Md5() { EVP_MD_CTX_free(context_); }
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    void Update(std::span<const uint8_t> bytes) { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }
    // Ends the computation: call it once, after the last Update, since a finalised context takes
    // no more data without a new init.
    std::string HexDigest() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_, digest, &length);
        return Hex(digest, length);
    }

  private:
    EVP_MD_CTX* context_;
};

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose writes out what is still buffered, so its result counts as well: a full disk may show
    // up only there.
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Starts from a fresh result, so ok stays false and the counts stay zero however far the build had
// come.
BuildResult Failure(std::string error) {
    BuildResult result;
    result.error = std::move(error);
    return result;
}

// Vets one name before anything is written. The length test comes first.
bool CheckItemName(const PackItem& item, std::string& error) {
    // Messages show at most 120 bytes of the name: one of 70,000 bytes appears as its first 120
    // and "...".
    const std::string shown = item.name.substr(0, 120) + (item.name.size() > 120 ? "..." : "");
    if (item.name.size() > TvFramework::ByteBuffer::kMaxStringBytes) {
        error = "name of " + std::to_string(item.name.size()) +
                " bytes is longer than 65535 bytes: " + shown + " (" + item.origin.substr(0, 200) + ")";
        return false;
    }
    if (!engine::Utf8::IsValid(item.name)) {
        // Names the origin instead of the name, whose bytes are not valid text here.
        error = "name is not valid UTF-8: " + item.origin;
        return false;
    }
    if (auto problem = TvFramework::DataPack::CheckName(item.name)) {
        error = "name \"" + shown + "\" cannot be extracted: " + *problem + " (" + item.origin + ")";
        return false;
    }
    return true;
}

}  // namespace

// One-shot counterpart of Md5 for bytes already in memory. Both format through Hex, so their
// results compare as plain strings.
std::string Md5Hex(const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
}

fs::path DefaultBindingLuaDir() {
    return engine::InstallPaths::BesideExecutable(TV_INSTALL_DATA_FROM_BIN "/lua", TVPACK_BINDING_LUA_DIR);
}

namespace {

// The options a build cannot start without; empty when they are sound.
std::optional<std::string> CheckOptions(const BuildOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.srcDir, ec)) {
        return "source directory " + options.srcDir.string() + " does not exist";
    }
    // Rejects one id without the other. WriteSidecars relies on this when it reads patchId after
    // testing buildId alone.
    if (options.buildId.has_value() != options.patchId.has_value()) {
        return "--build-id and --patch-id go together";
    }
    return std::nullopt;
}

// Every producer's files, checked as the runtime checks names and sorted by name, so the same tree
// always gives the same pack.
bool CollectItems(const BuildOptions& options, std::vector<PackItem>& items, std::string& error) {
    // Filled by position, so the order must follow the members of PackContext. An empty key is
    // replaced here, which means producers see the key that is really in use.
    PackContext context{options.srcDir,
                        options.byteMode,
                        options.key.empty() ? XXT::DefaultKeyString() : options.key,
                        options.luaBundleWriter,
                        options.info,
                        options.bindingLuaDir};
    for (const auto& producer : options.producers) {
        if (!producer->Produce(context, items, error)) {
            error = producer->Name() + ": " + error;
            return false;
        }
    }
    // Runs over the whole list once the producers are done, so a new producer gets the name checks
    // without doing anything itself.
    for (const PackItem& item : items) {
        if (!CheckItemName(item, error)) {
            return false;
        }
    }
    // Byte order of the names, independent of locale. Being stable, the sort keeps equal names in
    // producer order, so the message below mentions the earlier producer's file first.
    std::stable_sort(items.begin(), items.end(),
                     [](const PackItem& a, const PackItem& b) { return a.name < b.name; });
    // After sorting, equal names are neighbours, so comparing each item with the one before finds
    // every duplicate.
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i].name == items[i - 1].name) {
            error = "two files named " + items[i].name + " in the pack: " + items[i - 1].origin + " and " +
                    items[i].origin;
            return false;
        }
    }
    // The pack writer takes the record count as an int32_t; a larger count would not survive the
    // cast in WritePack.
    if (items.size() > static_cast<size_t>(INT32_MAX)) {
        error = "too many files for one data pack";
        return false;
    }
    return true;
}

// Streams the items into a file beside the data pack, taking its MD5 on the way, and renames it
// into place only when whole, so a failed build leaves the previous pack as it was.
bool WritePack(const BuildOptions& options, const std::vector<PackItem>& items, BuildResult& result,
               std::string& error) {
    std::error_code ec;
    const fs::path packPath = options.outDir / AppConst::FinalSingleFile;
    const fs::path tempPath = options.outDir / (std::string(AppConst::FinalSingleFile) + ".part");
    // Common exit once the temporary file is open: removes it and hands on the message. The
    // message is taken by value, so passing `error` itself works.
    const auto fail = [&](std::string message) {
        fs::remove(tempPath, ec);
        error = std::move(message);
        return false;
    };
    Md5 md5;
    {
        // The inner scope destroys the writer before the digest is taken and the file renamed.
        TvFramework::DataPackFileWriter writer;
        // Set before Open, so what Open itself writes is also seen by the digest. The Md5 object
        // travels as a plain pointer and must outlive the writer, which is why it is declared
        // outside the scope.
        writer.SetObserver(
            [](void* md5, std::span<const uint8_t> bytes) { static_cast<Md5*>(md5)->Update(bytes); }, &md5);
        if (!writer.Open(tempPath.string(), static_cast<int32_t>(items.size()))) {
            error = writer.Error();
            return false;
        }
        // Small packs stay quiet. With the defaults, 300 items print nothing, while 600 items
        // print lines at 250, 500 and 600. A progressEvery of 0 turns the lines off and keeps the
        // modulo below from dividing by zero.
        const bool announce = items.size() > options.progressAbove && options.progressEvery > 0;
        // One buffer reused for every file on disk, so memory use follows the largest file and not
        // the whole pack.
        std::vector<uint8_t> content;
        for (size_t i = 0; i < items.size(); ++i) {
            const PackItem& item = items[i];
            // Generated items already hold their bytes; items with a source are read only now,
            // when their turn comes.
            const std::vector<uint8_t>* bytes = &item.bytes;
            if (!item.source.empty()) {
                if (!ReadWholeFile(item.source, content, error)) {
                    return fail(error);
                }
                bytes = &content;
            }
            if (!writer.Add(item.name, *bytes)) {
                return fail(writer.Error());
            }
            // Sums content sizes, without names or other record data, so it is not the size of the
            // pack file.
            result.packBytes += bytes->size();
            if (announce && options.info && ((i + 1) % options.progressEvery == 0 || i + 1 == items.size())) {
                options.info("packed " + std::to_string(i + 1) + "/" + std::to_string(items.size()) +
                             " files");
            }
        }
        if (!writer.Finish()) {
            return fail(writer.Error());
        }
    }
    result.digest = md5.HexDigest();
    // The temporary file lies in the same directory as the target, so this is a rename within one
    // directory that replaces an old pack.
    fs::rename(tempPath, packPath, ec);
    if (ec) {
        return fail("cannot write " + packPath.string() + ": " + ec.message());
    }
    return true;
}

// The files beside the data pack: its digest and, with ids, the package patch info.
bool WriteSidecars(const BuildOptions& options, const std::string& digest, std::string& error) {
    if (!WriteText(options.outDir / AppConst::FinalSingleFileInfoMD5, digest, error)) {
        return false;
    }
    // Without ids no patch info is written, and one left by an earlier build stays where it is.
    if (options.buildId) {
        const nlohmann::json patchInfo = {{"B_ID", *options.buildId}, {"P_ID", *options.patchId}};
        return WriteText(options.outDir / kPatchInfoFileName, patchInfo.dump(), error);
    }
    return true;
}

}  // namespace

// Takes the options by value because it may fill in the default producers; BuildOptions holds
// unique_ptrs, so callers move it in.
BuildResult BuildPack(BuildOptions options) {
    if (auto problem = CheckOptions(options)) {
        return Failure(std::move(*problem));
    }
    if (options.producers.empty()) {
        options.producers = DefaultProducers();
    }
    std::vector<PackItem> items;
    std::string error;
    // Runs before the output directory is created, so a bad source tree leaves no trace there.
    if (!CollectItems(options, items, error)) {
        return Failure(std::move(error));
    }
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    if (ec) {
        return Failure("cannot create " + options.outDir.string() + ": " + ec.message());
    }
    BuildResult result;
    // The order matters: the digest comes from WritePack, and the sidecars are written only once
    // the pack is in place.
    if (!WritePack(options, items, result, error) || !WriteSidecars(options, result.digest, error)) {
        return Failure(std::move(error));
    }
    result.ok = true;
    result.files = items.size();
    return result;
}

BuildResult BuildPatch(const PatchOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(options.fromDir, ec)) {
        return Failure("patch source " + options.fromDir.string() + " is not a directory");
    }
    std::vector<std::pair<std::string, fs::path>> files;
    std::string error;
    // Used for the checks and the file count alone; ZIP2::compress below is given the directory,
    // not this list.
    if (!ListFiles(options.fromDir, files, error)) {
        return Failure(error);
    }
    for (const auto& [name, path] : files) {
        if (name.size() > TvFramework::ByteBuffer::kMaxStringBytes) {
            return Failure("name longer than 65535 bytes: " + path.string().substr(0, 200));
        }
    }
    if (files.empty()) {
        return Failure("patch source " + options.fromDir.string() + " holds no files");
    }
    // A bare file name such as "patch.zip" has no parent, and an empty path cannot be created.
    if (options.outFile.has_parent_path()) {
        fs::create_directories(options.outFile.parent_path(), ec);
        if (ec) {
            return Failure("cannot create " + options.outFile.parent_path().string() + ": " + ec.message());
        }
    }
    // Built beside its place and renamed, so a failed build leaves any old archive whole.
    const fs::path temp = options.outFile.string() + ".part";
    // Clears a .part left by an interrupted run. Finding none is not an error.
    fs::remove(temp, ec);
    try {
        // Failure arrives as an exception here, unlike in the other helpers, and is turned into a
        // result so that it does not leave BuildPatch.
        ZIP2::compress(options.fromDir.string(), temp.string(), 6);
    } catch (const ZIP2Error& zipError) {
        fs::remove(temp, ec);
        return Failure(zipError.what());
    }
    fs::rename(temp, options.outFile, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Failure("cannot write " + options.outFile.string() + ": " + ec.message());
    }
    BuildResult result;
    result.ok = true;
    result.files = files.size();
    // Size of the finished archive, read after the rename; BuildPack's packBytes counts content
    // instead.
    result.packBytes = fs::file_size(options.outFile, ec);
    if (options.info) {
        options.info("patch archive " + options.outFile.string() + ": " + std::to_string(files.size()) +
                     " files");
    }
    return result;
}

}  // namespace tvpack

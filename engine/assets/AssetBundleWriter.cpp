/*
 * Collects named assets in memory and packs them into a zip archive: an index entry first, then
 * one entry per payload. The public Add methods turn their input into bytes and go through the
 * private Add, which checks the name and sprites and appends to index_.assets and payloads_. Those
 * two run in parallel, so a position must mean the same asset in both. Write builds the archive in
 * memory without changing the writer, and WriteToFile puts its result on disk. Adding reports
 * problems through error_, writing through the caller's string.
 */
#include "engine/assets/AssetBundleWriter.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"

#include <zip.h>

#include <unistd.h>
#include <cstdio>

namespace engine {

namespace {

// 2000-01-01 00:00:00 UTC: any fixed time keeps the archive reproducible.
constexpr time_t kEntryTime = 946684800;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// "payload/0003.png": a safe entry name whatever characters the asset name holds.
std::string PayloadName(std::size_t position, std::string_view name) {
    std::string extension;
    // The directory is cut off first, so a dot in a folder name is not taken for an extension:
    // "v1.2/readme" has none.
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) {
        for (char c : file.substr(dot + 1)) {
            // Other characters are dropped, capitals included; those can occur because scene names
            // keep their case.
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                extension += c;
            }
        }
    }
    char number[32];
    // Four digits are a minimum, not a limit: position 12 gives "0012", and 12345 keeps all five.
    std::snprintf(number, sizeof number, "%04zu", position);
    return extension.empty() ? Concat("payload/", number) : Concat("payload/", number, ".", extension);
}

bool AddEntry(zip_t* archive, const std::string& name, const std::vector<std::uint8_t>& data, bool store,
              std::string& error) {
    // With the last argument 0, libzip neither copies nor frees the bytes. It reads them when the
    // archive is closed, so `data` must outlive zip_close.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (source == nullptr) {
        error = Concat("cannot add ", name, ": ", zip_strerror(archive));
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes the source over only when it succeeds, so here it is still ours to
        // free.
        zip_source_free(source);
        error = Concat("cannot add ", name, ": ", zip_strerror(archive));
        return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    // Images are compressed already; deflating them again costs time and saves nothing.
    zip_set_file_compression(archive, entry, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(archive, entry, kEntryTime, 0);
    return true;
}

}  // namespace

AssetBundleWriter::AssetBundleWriter(std::string bundleName) {
    index_.name = std::move(bundleName);
}

bool AssetBundleWriter::Add(std::string_view name, AssetType type, std::vector<std::uint8_t> payload,
                            std::vector<BundleSpriteInfo> sprites) {
    if (name.empty()) {
        error_ = "an asset needs a name";
        return false;
    }
    const std::string stored = type == AssetType::Scene ? std::string(name) : ToLowerAscii(name);
    for (const BundleAssetEntry& entry : index_.assets) {
        // Both sides are lowered because scene names are stored with their case: a scene "Maps/A"
        // blocks a text asset "maps/a", and the other way round.
        if (ToLowerAscii(entry.name) == ToLowerAscii(stored)) {
            error_ = Concat("asset \"", stored, "\" is already in bundle \"", index_.name, "\"");
            return false;
        }
    }
    // The checks all come before the first append, so a refused asset leaves the index and
    // payloads as they were.
    for (const BundleSpriteInfo& sprite : sprites) {
        if (sprite.name.empty() || sprite.rect.width < 0 || sprite.rect.height < 0 || sprite.rect.x < 0 ||
            sprite.rect.y < 0) {
            error_ =
                Concat("asset \"", stored, "\": every sprite needs a name and a rect inside the texture");
            return false;
        }
    }
    BundleAssetEntry entry;
    entry.name = stored;
    entry.type = type;
    // Taken before the push, so the number equals the position this entry is about to get.
    entry.payload = PayloadName(index_.assets.size(), stored);
    entry.sprites = std::move(sprites);
    index_.assets.push_back(std::move(entry));
    payloads_.push_back(std::move(payload));
    return true;
}

bool AssetBundleWriter::AddText(std::string_view name, std::string_view text) {
    return Add(name, AssetType::Text, Bytes(text));
}

bool AssetBundleWriter::AddBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    return Add(name, AssetType::Text, {bytes.begin(), bytes.end()});
}

bool AssetBundleWriter::AddTemplate(std::string_view name, std::string_view json) {
    return Add(name, AssetType::Template, Bytes(json));
}

bool AssetBundleWriter::AddScene(std::string_view path, std::string_view json) {
    return Add(path, AssetType::Scene, Bytes(json));
}

bool AssetBundleWriter::AddTexture(std::string_view name, std::span<const std::uint8_t> image,
                                   std::vector<BundleSpriteInfo> sprites) {
    return Add(name, AssetType::Texture, {image.begin(), image.end()}, std::move(sprites));
}

bool AssetBundleWriter::AddTexture(std::string_view name, const Texture2D& texture,
                                   std::vector<BundleSpriteInfo> sprites) {
    return Add(name, AssetType::Texture, texture.EncodeToPNG(), std::move(sprites));
}

bool AssetBundleWriter::AddSprite(std::string_view name, std::span<const std::uint8_t> image,
                                  const BundleSpriteInfo* sprite) {
    std::vector<BundleSpriteInfo> sprites;
    if (sprite != nullptr) {
        sprites.push_back(*sprite);
    }
    return Add(name, AssetType::Sprite, {image.begin(), image.end()}, std::move(sprites));
}

bool AssetBundleWriter::AddMesh(std::string_view name, std::span<const std::uint8_t> bytes) {
    return Add(name, AssetType::Mesh, {bytes.begin(), bytes.end()});
}

bool AssetBundleWriter::AddFont(std::string_view name, std::span<const std::uint8_t> bytes) {
    return Add(name, AssetType::Font, {bytes.begin(), bytes.end()});
}

bool AssetBundleWriter::AddMaterial(std::string_view name, std::span<const std::uint8_t> bytes) {
    return Add(name, AssetType::Material, {bytes.begin(), bytes.end()});
}

bool AssetBundleWriter::AddEncoded(std::string_view name, AssetType type, std::span<const std::uint8_t> bytes) {
    return Add(name, type, {bytes.begin(), bytes.end()});
}

bool AssetBundleWriter::AddManifest(const AssetBundleManifest& manifest, std::string_view name) {
    // Serialised at the time of the call: bundles set on the manifest afterwards are not included.
    return Add(name, AssetType::Manifest, Bytes(manifest.ToJson()));
}

bool AssetBundleWriter::Write(std::vector<std::uint8_t>& out, std::string& error) const {
    if (index_.name.empty()) {
        error = "the bundle needs a name";
        return false;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (target == nullptr) {
        error = Concat("cannot create the archive: ", zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    // ZIP_TRUNCATE starts from an empty archive. On success the archive takes over `target`; on
    // failure it remains ours, hence the free below.
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zipError);
    if (archive == nullptr) {
        error = Concat("cannot create the archive: ", zip_error_strerror(&zipError));
        zip_source_free(target);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    // The target must survive zip_close so its bytes can be read back.
    zip_source_keep(target);

    // Held in a local until after zip_close, as the entry only points at these bytes. The index
    // goes in even without assets, so the archive has at least one entry.
    const std::vector<std::uint8_t> indexBytes = Bytes(index_.ToJson());
    bool ok = AddEntry(archive, std::string(BundleIndex::kEntryName), indexBytes, false, error);
    for (std::size_t i = 0; ok && i < index_.assets.size(); ++i) {
        // Images are compressed already; fonts are large and read whole, so they load without inflating.
        const AssetType type = index_.assets[i].type;
        const bool stored =
            type == AssetType::Texture || type == AssetType::Sprite || type == AssetType::Font;
        ok = AddEntry(archive, index_.assets[i].payload, payloads_[i], stored, error);
    }
    if (!ok) {
        // zip_discard drops the archive and its hold on `target`; the free after it gives up the
        // one taken by zip_source_keep.
        zip_discard(archive);
        zip_source_free(target);
        return false;
    }
    // The entries are compressed and written here. A failed close leaves the archive open, so it
    // has to be discarded as well.
    if (zip_close(archive) != 0) {
        error = Concat("cannot write the archive: ", zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    ok = zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(stat.size));
        // A short read counts as failure. `out` is already resized by then, so its contents mean
        // something only when true is returned.
        ok = zip_source_read(target, out.data(), out.size()) == static_cast<zip_int64_t>(out.size());
        zip_source_close(target);
    }
    zip_source_free(target);
    if (!ok) {
        error = "cannot read back the written archive";
    }
    return ok;
}

bool AssetBundleWriter::WriteToFile(const std::string& path, std::string& error) const {
    std::vector<std::uint8_t> bytes;
    if (!Write(bytes, error)) {
        return false;
    }
    // The process id keeps two processes that write the same path from sharing one temporary file.
    const std::string temporary = Concat(path, ".tmp-", ::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = Concat("cannot write ", path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed whether or not the write succeeded. Buffered bytes may leave the process only here,
    // so a full disk can first show up as a failed close.
    const bool closed = std::fclose(file) == 0;
    // The rename is tried only after a complete write and a successful close, so on failure
    // whatever was at `path` stays.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = Concat("cannot write ", path);
        return false;
    }
    return true;
}

}  // namespace engine

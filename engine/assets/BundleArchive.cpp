/*
 * Opens a zip archive from a shared buffer in one of two ways and reads whole entries from it.
 * Open tries the directory first and falls back to libzip. Afterwards a null archive_ with bytes_
 * set means the directory serves Has and Read, while a set archive_ sends both to libzip.
 */
#include "engine/assets/BundleArchive.h"

#include "engine/core/Log.h"

#include <zip.h>

namespace engine {

BundleArchive::~BundleArchive() {
    Close();
}

void BundleArchive::Close() {
    if (archive_ != nullptr) {
        // Discarding closes the handle without writing and frees its source. It comes before the
        // buffer is released, as libzip reads from that memory.
        zip_discard(archive_);
        archive_ = nullptr;
    }
    directory_ = ZipDirectory();
    bytes_.reset();
}

bool BundleArchive::Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string& error) {
    // Closing first means a failed Open leaves the archive closed, not on its former content.
    Close();
    if (bytes == nullptr || bytes->empty()) {
        error = "no data";
        return false;
    }
    if (directory_.Read(*bytes)) {
        bytes_ = std::move(bytes);
        return true;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 tells libzip not to free the buffer; it does not copy it either, so bytes_ has to keep
    // it alive.
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &zipError);
    if (source == nullptr) {
        error = Concat("not a zip archive (", zip_error_strerror(&zipError), ")");
        zip_error_fini(&zipError);
        return false;
    }
    // CHECKCONS makes libzip compare the central directory with the local headers, which catches
    // most truncation and tampering at open time.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (archive == nullptr) {
        error = Concat("not a zip archive (", zip_error_strerror(&zipError), ")");
        // libzip takes over the source only when the open succeeds, so on failure it is freed
        // here.
        zip_source_free(source);
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    // Moving the shared pointer leaves the vector where it is, so the address libzip was given
    // stays valid.
    bytes_ = std::move(bytes);
    archive_ = archive;
    return true;
}

bool BundleArchive::Has(std::string_view entry) const {
    if (archive_ == nullptr) {
        return bytes_ != nullptr && directory_.Find(entry) != nullptr;
    }
    // The copy gives libzip the terminating null that a string_view need not have; a missing name
    // gives -1.
    return zip_name_locate(archive_, std::string(entry).c_str(), 0) >= 0;
}

bool BundleArchive::Read(std::string_view entry, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                         std::string& error) const {
    if (bytes_ == nullptr) {
        error = "the archive is closed";
        return false;
    }
    if (archive_ == nullptr) {
        const ZipDirectory::Entry* found = directory_.Find(entry);
        if (found == nullptr) {
            error = Concat("entry \"", entry, "\" is missing");
            return false;
        }
        // Checked before extracting, so an oversized entry is refused without being unpacked.
        if (found->size > maxBytes) {
            error = Concat("entry \"", entry, "\" is ", found->size, " bytes, over the limit of ", maxBytes);
            return false;
        }
        std::string reason;
        if (!ZipDirectory::Extract(*bytes_, *found, out, reason)) {
            error = Concat("entry \"", entry, "\" is damaged (", reason, ")");
            return false;
        }
        return true;
    }
    const std::string name(entry);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // zip_stat marks which fields it filled in; without the size bit, stat.size could not be used
    // below.
    if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        error = Concat("entry \"", name, "\" is missing");
        return false;
    }
    if (stat.size > maxBytes) {
        error = Concat("entry \"", name, "\" is ", stat.size, " bytes, over the limit of ", maxBytes);
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive_, stat.index, 0);
    if (file == nullptr) {
        error = Concat("entry \"", name, "\" cannot be opened (", zip_strerror(archive_), ")");
        return false;
    }
    out.assign(static_cast<std::size_t>(stat.size), 0);
    std::size_t total = 0;
    bool ok = true;
    while (total < out.size()) {
        // A read may return less than asked for, hence the loop. A 0 here means the entry ended
        // before its stated size, and a negative result is a read error.
        const zip_int64_t got = zip_fread(file, out.data() + total, out.size() - total);
        if (got <= 0) {
            ok = false;
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    // Reading to the end is what makes libzip check the CRC.
    if (ok) {
        char extra = 0;
        // 0 is the proper end, 1 would mean more data than stated, and a negative result an error
        // such as a CRC mismatch. An empty entry skips the loop and is checked only here.
        ok = zip_fread(file, &extra, 1) == 0;
    }
    if (!ok) {
        // The message belongs to the open file, so it is copied before zip_fclose; clearing the
        // output keeps partial data from the caller.
        error = Concat("entry \"", name, "\" is damaged (", zip_file_strerror(file), ")");
        out.clear();
    }
    zip_fclose(file);
    return ok;
}

}  // namespace engine

/*
 * Turns the URL of one job into bytes or an error text, on the worker thread that calls RunFetch.
 * The prefix of the URL picks the route: a plain file read, a package given as a directory or a
 * zip archive, or an http transfer through libcurl. Each route checks the size limit before it
 * stores content and reports failure through job.error. File reads and http transfers also publish
 * received and expected as they go and poll the cancelled flag.
 */
#include "engine/assets/UrlFetchJob.h"

#include "engine/assets/CurlLibrary.h"
#include "engine/core/Log.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace engine::detail {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the length of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// "file://" is followed by an absolute path, possibly with extra slashes in front.
std::string PathOfFileUrl(std::string_view rest) {
    // Extra slashes collapse into one: "//data/a" gives "/data/a". Without a leading slash, as in
    // "data/a", the result is empty, which the callers report as a bad path.
    std::size_t slashes = 0;
    while (slashes < rest.size() && rest[slashes] == '/') {
        ++slashes;
    }
    if (slashes == 0) {
        return {};
    }
    std::string path(1, '/');
    path.append(rest.substr(slashes));
    return path;
}

bool HasDotDotComponent(std::string_view path) {
    std::size_t start = 0;
    // The bound is inclusive so that a last component, even an empty one after a closing slash,
    // gets its pass; start then becomes size + 1 and ends the loop. "a/../b" is caught at its
    // second component, while "a..b" is one harmless name.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::uint64_t maxBytes, FetchJob& job) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        job.error = Concat("Couldn't open file ", path, ": ", std::strerror(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        job.error = Concat("Couldn't open file ", path, ": it is a directory");
        return false;
    }
    // Checked before the resize below, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        job.error =
            Concat("Couldn't open file ", path, ": ", info.st_size, " bytes is over the limit of ", maxBytes);
        return false;
    }
    job.expected = static_cast<std::uint64_t>(info.st_size);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        job.error = Concat("Couldn't open file ", path, ": ", std::strerror(errno));
        return false;
    }
    job.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t total = 0;
    // Reads in steps of at most 1 MiB, so a 2.5 MiB file takes three, and between steps the
    // cancelled flag is polled and progress published. The size from stat is the target: bytes
    // appended to the file meanwhile are not read.
    while (total < job.bytes.size() && !job.cancelled) {
        const std::size_t chunk = std::min<std::size_t>(job.bytes.size() - total, 1 << 20);
        const std::size_t got = std::fread(job.bytes.data() + total, 1, chunk, file);
        if (got == 0) {
            break;
        }
        total += got;
        job.received = total;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A file that shrank after stat, a read error and a cancel all end here. A cancel that comes
    // after the last step passes as success and is turned into "aborted" by the worker loop.
    if (failed || total != job.bytes.size()) {
        job.bytes.clear();
        job.error = job.cancelled ? "aborted"
                                  : Concat("Couldn't read file ", path, ": read ", total, " of ",
                                           info.st_size, " bytes");
        return false;
    }
    return true;
}

void FetchJar(std::string_view rest, FetchJob& job) {
    // rest is "file://<pkg>!/<entry>"
    const std::size_t bang = rest.find('!');
    // The first '!' ends the package path. The prefix holds none, so bang is at least 7 and the
    // subtraction below cannot wrap.
    if (!StartsWith(rest, "file://") || bang == std::string_view::npos) {
        job.error = Concat("Unsupported package URL ", job.url, ": expected jar:file://<package>!/<entry>");
        return;
    }
    const std::string package = PathOfFileUrl(rest.substr(7, bang - 7));
    std::string_view entry = rest.substr(bang + 1);
    while (!entry.empty() && entry.front() == '/') {
        entry.remove_prefix(1);
    }
    // The entry is appended to the package path when that is a directory, and a ".." could then
    // climb out of it. The same rule holds for archives, so both forms accept the same URLs.
    if (package.empty() || entry.empty() || HasDotDotComponent(entry)) {
        job.error = Concat("Unsupported package URL ", job.url, ": bad package path or entry");
        return;
    }
    struct stat info {};
    if (::stat(package.c_str(), &info) != 0) {
        job.error = Concat("Couldn't open package ", package, ": ", std::strerror(errno));
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        std::string file = package;
        file.push_back('/');
        file.append(entry);
        ReadWholeFile(file, job.limits.maxBytes, job);
        return;
    }
    std::string error;
    // The entry is read without access to the job: received and expected stay 0, and a cancel
    // takes effect after the read has returned.
    if (!ReadZipEntry(package, std::string(entry), job.limits.maxBytes, job.bytes, error)) {
        job.bytes.clear();
        job.error = std::move(error);
    }
}

// What the three libcurl callbacks share, passed as their context pointer. overLimit tells a
// refusal by OnBody from a real write or network error, since libcurl reports both as a failed
// transfer.
struct HttpState {
    FetchJob* job;
    std::string reason;
    bool overLimit = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto* state = static_cast<HttpState*>(context);
    const std::size_t length = size * count;
    // Returning less than was offered makes libcurl end the transfer. With a limit of 1000 and 900
    // bytes held, a block of 200 is refused whole.
    if (state->job->bytes.size() + length > state->job->limits.maxBytes) {
        state->overLimit = true;
        return 0;
    }
    state->job->bytes.insert(state->job->bytes.end(), data, data + length);
    state->job->received = state->job->bytes.size();
    return length;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto* state = static_cast<HttpState*>(context);
    const std::string_view line(data, size * count);
    // Each response of a redirect chain starts with its status line; the last one wins.
    if (StartsWith(line, "HTTP/")) {
        // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, and the text after
        // the second is the reason. HTTP/2 sends no reason, which leaves the text empty and
        // DefaultReason to fill in.
        const std::size_t code = line.find(' ');
        const std::size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        std::string_view text =
            reason == std::string_view::npos ? std::string_view() : line.substr(reason + 1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
            text.remove_suffix(1);
        }
        state->reason = std::string(text);
        // Drops the body of the response before this one, so a redirect's page does not end up in
        // front of the final content.
        state->job->bytes.clear();
    }
    return size * count;
}

int OnProgress(void* context, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<HttpState*>(context);
    // The total is 0 as long as the server has not told the size, and then the earlier value is
    // kept.
    if (total > 0) {
        state->job->expected = static_cast<std::uint64_t>(total);
    }
    // A nonzero result makes libcurl abort the transfer; this is how a cancel reaches a running
    // one.
    return state->job->cancelled ? 1 : 0;
}

const char* DefaultReason(long code) {
    switch (code) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

void FetchHttp(FetchJob& job) {
    std::string unavailable;
    const CurlLibrary* api = CurlLibrary::Get(unavailable);
    if (api == nullptr) {
        job.error = Concat("Couldn't start an http transfer: ", unavailable);
        return;
    }
    CURL* curl = api->easyInit();
    if (curl == nullptr) {
        job.error = "Couldn't start an http transfer";
        return;
    }
    HttpState state{&job, {}};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    api->easySetopt(curl, CURLOPT_URL, job.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would not work with several
    // transfer threads in one process.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    // A redirect must not turn a web fetch into a local file read or another protocol.
    api->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(job.limits.connectTimeoutSeconds * 1000.0));
    // Zero leaves the option unset, so that a long download may go on as long as it does not
    // stall.
    if (job.limits.timeoutSeconds > 0.0) {
        api->easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(job.limits.timeoutSeconds * 1000.0));
    }
    // Together with the next option this is the stall rule: below 1 byte per second for
    // stallSeconds, the transfer fails.
    api->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, job.limits.stallSeconds);
    api->easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    api->easySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &state);
    api->easySetopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    api->easySetopt(curl, CURLOPT_HEADERDATA, &state);
    // libcurl calls the progress function only when this is switched off, and cancelling depends
    // on those calls.
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &state);

    const CURLcode result = api->easyPerform(curl);
    long code = 0;
    // Must be asked before the cleanup, which frees the handle. The code stays 0 when no response
    // arrived.
    api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    api->easyCleanup(curl);
    job.responseCode = code;
    if (result != CURLE_OK) {
        job.bytes.clear();
        // Our own reasons are tested first, because libcurl would describe these two only as a
        // callback abort or a write error.
        if (job.cancelled) {
            job.error = "aborted";
        } else if (state.overLimit) {
            job.error = Concat("response is over the limit of ", job.limits.maxBytes, " bytes");
        } else {
            job.error =
                errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(api->easyStrerror(result));
        }
        return;
    }
    // An http error status is a successful transfer for libcurl, so it is judged here; a 404
    // becomes "404 Not Found".
    if (code < 200 || code >= 300) {
        // The body of an error page is kept (scripts sometimes show it), the error says what happened.
        job.error = Concat(code, " ", state.reason.empty() ? DefaultReason(code) : state.reason);
    }
}

}  // namespace

bool ReadZipEntry(const std::string& archivePath, const std::string& entry, std::uint64_t maxBytes,
                  std::vector<std::uint8_t>& out, std::string& error) {
    int code = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        // There is no archive to ask when opening fails, so the text comes from the bare code. It
        // belongs to zipError, so the message is built before the fini.
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = Concat("Couldn't open package ", archivePath, ": ", zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    bool ok = false;
    // The size must be known as well as the entry found, since it sets the buffer and is held
    // against the limit.
    if (zip_stat(archive, entry.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
        error = Concat("Couldn't open file ", entry, " in package ", archivePath, ": no such entry");
    } else if (stat.size > maxBytes) {
        error = Concat("Couldn't open file ", entry, " in package ", archivePath, ": ", stat.size,
                       " bytes is over the limit");
    } else if (zip_file_t* file = zip_fopen_index(archive, stat.index, 0); file == nullptr) {
        error =
            Concat("Couldn't open file ", entry, " in package ", archivePath, ": ", zip_strerror(archive));
    } else {
        out.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t got = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
        // The library checks the entry's checksum only when a read reaches the end of its data.
        char past = 0;
        // Asks for one byte past the end: 0 means the data ended there, 1 that the entry is longer
        // than stated, and a negative result an error such as a bad checksum. An empty entry skips
        // the first read but still passes through this one.
        ok = got == static_cast<zip_int64_t>(out.size()) && zip_fread(file, &past, 1) == 0;
        if (!ok) {
            out.clear();
            error = Concat("Couldn't read file ", entry, " in package ", archivePath, ": ",
                           zip_file_strerror(file));
        }
        zip_fclose(file);
    }
    // Closes the archive without writing anything back, after the entry's own handle has been
    // closed.
    zip_discard(archive);
    return ok;
}

// The outcome is left in the job: an empty error means success. Prefixes are matched
// case-sensitively, and the http test agrees with the one by which the pool tells web fetches from
// local reads.
void RunFetch(FetchJob& job) {
    const std::string_view url = job.url;
    if (StartsWith(url, "http://") || StartsWith(url, "https://")) {
        FetchHttp(job);
    } else if (StartsWith(url, "jar:")) {
        FetchJar(url.substr(4), job);
    } else if (StartsWith(url, "file://")) {
        const std::string path = PathOfFileUrl(url.substr(7));
        if (path.empty()) {
            job.error = Concat("Unsupported file URL ", job.url, ": the path must be absolute");
            return;
        }
        ReadWholeFile(path, job.limits.maxBytes, job);
    } else if (StartsWith(url, "/")) {
        ReadWholeFile(job.url, job.limits.maxBytes, job);
    } else {
        job.error =
            Concat("Unsupported URL ", job.url, ": expected file://, jar:file://, http:// or https://");
    }
}

}  // namespace engine::detail

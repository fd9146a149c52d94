#pragma once

#include "engine/scene/WeakRef.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class Texture2D;

namespace detail {
struct FetchJob;
// Main thread only; see UrlFetchService::CompletionCount.
inline std::uint64_t fetchCompletions = 0;
}  // namespace detail

// One fetch of a URL: the engine's web request.
//
// Accepted URLs:
//   file:///abs/path           a local file; any number of slashes before the path is accepted
//                              (callers often build "file:///" + an absolute path)
//   /abs/path                  the same, written as a bare absolute path
//   jar:file://<pkg>!/<entry>  an entry of the installed package. When <pkg> is a directory (the
//                              player's simulated package) the file <pkg>/<entry> is read; when it
//                              is a file it is read as a zip archive and <entry> taken from it. An
//                              entry with a ".." component is refused.
//   http://..., https://...    through libcurl; redirects are followed to http(s) only, TLS peers
//                              are verified.
// Paths are taken literally (no percent-decoding), since the system builds file URLs by plain
// concatenation.
//
// The work runs on the fetch service's worker threads. Completion is observed on the main thread
// only: IsDone() turns true in the frame whose asset pump (UrlFetchService::Update) sees the finished
// work, or inside WaitBlocking. Until then error(), bytes() and text() are empty.
class UrlRequest {
  public:
    struct Options {
        double connectTimeoutSeconds = 15.0;
        double timeoutSeconds = 0.0;  // whole transfer; 0 = only the stall rule (60 s below 1 B/s)
        std::uint64_t maxBytes = 1ull << 30;
    };

    static std::shared_ptr<UrlRequest> Get(std::string url);
    static std::shared_ptr<UrlRequest> Get(std::string url, const Options& options);

    UrlRequest(const UrlRequest&) = delete;
    UrlRequest& operator=(const UrlRequest&) = delete;
    ~UrlRequest();

    const std::string& url() const { return url_; }
    bool IsDone() const;
    bool isDone() const { return IsDone(); }
    // Empty on success. For http an answer outside 2xx reads like "404 Not Found"; for files a text
    // naming the path and the reason.
    const std::string& error() const;
    // The content, held in memory: never a mapping of a local file, which would fault its
    // reader should the file shrink meanwhile. A very large local file is better read by the
    // caller from the file itself, as it goes.
    std::span<const std::uint8_t> data() const;
    const std::vector<std::uint8_t>& bytes() const;
    std::string text() const;
    // 0..1 while running (0 when the size is unknown), 1 once done.
    float progress() const;
    std::uint64_t bytesDownloaded() const;
    // The http status (0 for files and failed connections).
    long responseCode() const;

    // A new registry-owned texture decoded from the bytes, or null (error logged) when they are not an
    // image or the request failed or is not done.
    Texture2D* texture() const;
    // Decodes the bytes into an existing texture (resizing it). False when they are not an image.
    bool LoadImageIntoTexture(Texture2D* texture) const;
    // The bundle in the bytes, loaded on the first call; later calls return the same bundle. Null with
    // the reason logged when the bytes are not a bundle or one of the same name is already loaded.
    AssetBundle* assetBundle();

    // Abandons a running fetch and frees the bytes. The request reads as done with error "aborted"
    // when it was still running.
    void Dispose();

    // For the few synchronous callers: waits (on the main thread) until the work finishes or the
    // timeout passes, and observes the completion at once. True when done.
    bool WaitBlocking(double timeoutSeconds = 60.0);

  private:
    friend class UrlFetchService;
    UrlRequest(std::string url, std::shared_ptr<detail::FetchJob> job);

    // What IsDone reads first: a loader polls many requests in a frame.
    std::shared_ptr<detail::FetchJob> job_;
    bool disposed_ = false;
    bool aborted_ = false;  // disposed while running
    std::string url_;
    bool bundleTried_ = false;
    WeakRef<AssetBundle> bundle_;  // owned by the loaded-bundle table
};

// The workers behind UrlRequest and the per-frame step that observes their completions.
class UrlFetchService {
  public:
    static constexpr int kWorkerCount = 4;

    // Observes every fetch that finished since the last call. Called once per frame by the asset pump
    // (AssetPump::Update), before the frame's updates.
    static void Update();
    // Fetches started and not yet observed.
    static std::size_t PendingCount();
    // Moves on whenever some request's IsDone() may have turned true (a completion observed, a
    // request disposed). While it stands still no request changed, so a poller of many requests
    // may skip them.
    static std::uint64_t CompletionCount() { return detail::fetchCompletions; }
    // Waits until the workers have finished every local read started so far, without observing
    // any: the next Update still sees them. Lets a measurement of the main thread's own work run
    // while the workers are quiet.
    static void WaitForLocalReads();
    // Abandons everything running and stops the workers (they start again on the next request).
    static void Shutdown();
};

}  // namespace engine

/*
 * Runs URL fetches on a few worker threads and lets the main thread see each result at a defined
 * moment. UrlRequest::Get makes a job shared by the request and the pool; a worker runs it, marks
 * it finished under the job's own mutex and then puts it in the completed list under the pool's
 * lock. Update, or WaitBlocking for a single request, observes it, and from then on the getters
 * read bytes and error without locking. Shared pointers keep the job alive, so a request may be
 * dropped while its transfer still runs; the atomic cancelled flag asks the worker to stop.
 */
#include "engine/assets/UrlFetch.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPump.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/UrlFetchJob.h"
#include "engine/core/Log.h"

#include <chrono>
#include <deque>
#include <thread>

namespace engine {

namespace {

// Worker threads and the hand-over lists. The main thread starts jobs and observes completions; the
// workers only ever touch the job they run and the two lists under the lock.
class FetchPool {
  public:
    static FetchPool& Instance() {
        static FetchPool pool;
        return pool;
    }

    ~FetchPool() {
        // Stop joins the workers, so the running transfers are flagged first; otherwise the join
        // would last as long as the slowest of them.
        CancelRunning();
        Stop();
    }

    void Start(std::shared_ptr<detail::FetchJob> job) {
        // This list takes its own reference before the job is moved into the queue. Whatever is
        // not http(s) counts as local, jar: URLs and unsupported ones included.
        if (!IsWebUrl(job->url)) {
            localInFlight_.push_back(job);
        }
        std::lock_guard lock(mutex_);
        // The first job creates the workers, and so does the first one after Stop, which leaves
        // workers_ empty and stopping_ set. Without the reset the new threads would return as soon
        // as the queue ran empty.
        if (workers_.empty()) {
            stopping_ = false;
            for (int i = 0; i < UrlFetchService::kWorkerCount; ++i) {
                workers_.emplace_back([this] { WorkerLoop(); });
            }
        }
        queue_.push_back(std::move(job));
        ++pending_;
        wake_.notify_one();
    }

    // Main thread: local reads (files, the package) started before this call are waited for, so
    // such a fetch completes in exactly the next frame however busy the machine is; only web
    // fetches take as long as the network does. A read that hangs past the bound is left to
    // complete later.
    void WaitForLocalReads() {
        constexpr auto kBound = std::chrono::seconds(30);
        std::unique_lock lock(mutex_);
        for (auto& job : localInFlight_) {
            // Waits for handedOver, not finished: a worker sets finished before the job is in
            // completed_, so the TakeCompleted that follows could miss it. The wait releases the
            // lock, which the workers need to deliver.
            handedOver_.wait_for(lock, kBound, [&] { return job->handedOver; });
        }
        localInFlight_.clear();
    }

    std::vector<std::shared_ptr<detail::FetchJob>> TakeCompleted() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<detail::FetchJob>> done;
        // The list leaves the lock before anyone observes its jobs, because Observe comes back
        // through Observed and takes mutex_ again, which would deadlock here.
        done.swap(completed_);
        return done;
    }

    // Main thread: a job's completion was observed.
    void Observed() {
        std::lock_guard lock(mutex_);
        if (pending_ > 0) {
            --pending_;
        }
    }

    std::size_t Pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

    void Stop() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Jobs that never ran take the same steps as the others, so a blocked waiter wakes and
            // a later Update still observes them and brings pending_ down.
            for (auto& job : queue_) {
                job->cancelled = true;
                // Takes the job's mutex while the pool's is held. Nothing here nests them the
                // other way round: WorkerLoop and WaitBlocking release the job's mutex before they
                // take the pool's.
                Finish(*job, "aborted");
                job->handedOver = true;
                completed_.push_back(job);
            }
            handedOver_.notify_all();
            queue_.clear();
            workers.swap(workers_);
            wake_.notify_all();
        }
        // Joined outside the lock, since a worker needs it to deliver its last job before it can
        // return.
        for (auto& worker : workers) {
            worker.join();
        }
    }

    // Stops the running transfers too (they poll the flag), for Shutdown.
    void CancelRunning() {
        std::lock_guard lock(mutex_);
        for (auto* job : running_) {
            job->cancelled = true;
        }
    }

  private:
    FetchPool() = default;

    static void Finish(detail::FetchJob& job, const char* error) {
        std::lock_guard jobLock(job.mutex);
        // Null keeps whatever RunFetch stored; a text replaces the error and drops the bytes read
        // so far.
        if (error != nullptr) {
            job.bytes.clear();
            job.error = error;
        }
        job.finished = true;
        job.finishedSignal.notify_all();
    }

    void WorkerLoop() {
        for (;;) {
            std::shared_ptr<detail::FetchJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // The wait ends with an empty queue only when stopping_ is set.
                if (queue_.empty()) {
                    return;
                }
                job = std::move(queue_.front());
                queue_.pop_front();
                // The raw pointer stays valid because the local job holds a reference until after
                // the erase below.
                running_.push_back(job.get());
            }
            if (!job->cancelled) {
                detail::RunFetch(*job);
            }
            // The flag is looked at again after the run, so a cancel that arrives with the last
            // bytes still ends as "aborted" and without content.
            Finish(*job, job->cancelled ? "aborted" : nullptr);
            std::lock_guard lock(mutex_);
            // Must come before the move below, which leaves job null.
            std::erase(running_, job.get());
            job->handedOver = true;
            completed_.push_back(std::move(job));
            handedOver_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable handedOver_;  // a job reached completed_
    std::deque<std::shared_ptr<detail::FetchJob>> queue_;
    std::vector<detail::FetchJob*> running_;
    std::vector<std::shared_ptr<detail::FetchJob>> completed_;
    std::vector<std::thread> workers_;
    // Counts a job from Start until it is observed, so running jobs and those waiting in
    // completed_ are included.
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::vector<std::shared_ptr<detail::FetchJob>> localInFlight_;  // main thread only

    static bool IsWebUrl(const std::string& url) {
        return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    }
};

void Observe(detail::FetchJob& job) {
    // A job observed by WaitBlocking still turns up in completed_ at a later Update; the flag
    // keeps it from being counted twice.
    if (!job.observed) {
        job.observed = true;
        ++detail::fetchCompletions;
        FetchPool::Instance().Observed();
    }
}

// Getters return references, so their empty results need objects that outlive the call.
const std::vector<std::uint8_t> kNoBytes;
const std::string kNoText;

}  // namespace

std::shared_ptr<UrlRequest> UrlRequest::Get(std::string url) {
    return Get(std::move(url), Options());
}

std::shared_ptr<UrlRequest> UrlRequest::Get(std::string url, const Options& options) {
    auto job = std::make_shared<detail::FetchJob>();
    job->url = url;
    job->limits.connectTimeoutSeconds = options.connectTimeoutSeconds;
    job->limits.timeoutSeconds = options.timeoutSeconds;
    job->limits.maxBytes = options.maxBytes;
    AssetPump::Install();
    std::shared_ptr<UrlRequest> request(new UrlRequest(std::move(url), job));
    FetchPool::Instance().Start(std::move(job));
    return request;
}

UrlRequest::UrlRequest(std::string url, std::shared_ptr<detail::FetchJob> job)
    : job_(std::move(job)), url_(std::move(url)) {}

UrlRequest::~UrlRequest() {
    // A request dropped while running stops its transfer; the pool still reports the job finished.
    if (job_ != nullptr && !job_->observed) {
        // A job still in the queue is then not run at all: the worker skips RunFetch and delivers
        // it as aborted.
        job_->cancelled = true;
    }
}

bool UrlRequest::IsDone() const {
    return disposed_ || (job_ != nullptr && job_->observed);
}

const std::string& UrlRequest::error() const {
    if (aborted_) {
        static const std::string aborted = "aborted";
        return aborted;
    }
    return IsDone() ? job_->error : kNoText;
}

std::span<const std::uint8_t> UrlRequest::data() const {
    if (disposed_ || !IsDone()) {
        return {};
    }
    return job_->bytes;
}

const std::vector<std::uint8_t>& UrlRequest::bytes() const {
    if (disposed_ || !IsDone()) {
        return kNoBytes;
    }
    return job_->bytes;
}

std::string UrlRequest::text() const {
    const auto content = data();
    return std::string(content.begin(), content.end());
}

float UrlRequest::progress() const {
    if (IsDone()) {
        return 1.0f;
    }
    // With 300 of 1200 bytes received this gives 0.25. expected stays 0 until a size is known, and
    // for zip entries throughout.
    const std::uint64_t expected = job_->expected.load();
    if (expected == 0) {
        return 0.0f;
    }
    const double ratio = static_cast<double>(job_->received.load()) / static_cast<double>(expected);
    // Never 1 before the completion is observed, so progress and IsDone agree.
    return static_cast<float>(std::min(ratio, 0.999));
}

std::uint64_t UrlRequest::bytesDownloaded() const {
    return IsDone() ? data().size() : job_->received.load();
}

long UrlRequest::responseCode() const {
    return !aborted_ && IsDone() ? job_->responseCode : 0;
}

Texture2D* UrlRequest::texture() const {
    if (!IsDone() || !error().empty()) {
        Log::Error(Concat("No texture from ", url_, ": ",
                          IsDone() ? error() : std::string("the fetch is not done")));
        return nullptr;
    }
    auto result = std::make_unique<Texture2D>(2, 2);
    std::string reason;
    if (!result->LoadImage(data(), &reason)) {
        Log::Error(Concat("No texture from ", url_, ": ", reason));
        return nullptr;
    }
    return AssetRegistry::Adopt(std::move(result));
}

bool UrlRequest::LoadImageIntoTexture(Texture2D* target) const {
    if (target == nullptr || !IsDone() || !error().empty()) {
        return false;
    }
    return target->LoadImage(data());
}

AssetBundle* UrlRequest::assetBundle() {
    if (bundleTried_) {
        return bundle_.Get();
    }
    if (!IsDone() || !error().empty()) {
        return nullptr;
    }
    // Set before loading, so a failed load is not repeated. A call made before the fetch is done
    // returns above and leaves the later ones free to try.
    bundleTried_ = true;
    std::string reason;
    AssetBundle* bundle = AssetBundle::LoadFromMemory(data(), &reason, url_);
    bundle_ = bundle;
    return bundle;
}

void UrlRequest::Dispose() {
    if (disposed_) {
        return;
    }
    if (job_ != nullptr) {
        if (!job_->observed) {
            // Still running: the worker drops its result; the pump observes and forgets the job.
            job_->cancelled = true;
            aborted_ = true;
        } else {
            // clear alone would keep the memory. Spans taken from data() earlier end here; the
            // error and response code stay readable.
            job_->bytes.clear();
            job_->bytes.shrink_to_fit();
        }
    }
    disposed_ = true;
    // IsDone has just turned true without an observation, so pollers that watch the counter must
    // be told.
    ++detail::fetchCompletions;
}

bool UrlRequest::WaitBlocking(double timeoutSeconds) {
    if (IsDone()) {
        return true;
    }
    {
        // The scope ends the lock before Observe, which takes the pool's lock.
        std::unique_lock lock(job_->mutex);
        const auto limit = std::chrono::duration<double>(timeoutSeconds);
        if (!job_->finishedSignal.wait_for(lock, limit, [this] { return job_->finished; })) {
            return false;
        }
    }
    Observe(*job_);
    return true;
}

void UrlFetchService::Update() {
    // Waiting comes first so that the local reads it covers are already in the list taken next.
    FetchPool::Instance().WaitForLocalReads();
    for (auto& job : FetchPool::Instance().TakeCompleted()) {
        Observe(*job);
    }
}

void UrlFetchService::WaitForLocalReads() {
    FetchPool::Instance().WaitForLocalReads();
}

std::size_t UrlFetchService::PendingCount() {
    return FetchPool::Instance().Pending();
}

void UrlFetchService::Shutdown() {
    FetchPool& pool = FetchPool::Instance();
    // Flags the running transfers before Stop joins their threads. The closing Update observes
    // what was aborted, so those jobs do not stay pending.
    pool.CancelRunning();
    pool.Stop();
    Update();
}

}  // namespace engine

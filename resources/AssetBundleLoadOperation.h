#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class UrlRequest;
}

namespace TvFramework {

class LoadedAssetBundle;

// An asynchronous step of the asset bundle manager. It is polled two ways:
//   - the manager calls Update() once per frame while the operation is in its in-progress list;
//     true keeps it there, false lets the manager drop it now (asset and scene operations return
//     false as soon as their engine request is started, not when it completes);
//   - whoever waits on it (the boot, a callback loader, a script coroutine) polls IsDone(), e.g.
//     `co_await operation;` in a stepped task with a shared_ptr to it.
// Operations are shared: the manager's list and the waiters each hold a shared_ptr.
class AssetBundleLoadOperation {
  public:
    AssetBundleLoadOperation() = default;
    AssetBundleLoadOperation(const AssetBundleLoadOperation&) = delete;
    AssetBundleLoadOperation& operator=(const AssetBundleLoadOperation&) = delete;
    virtual ~AssetBundleLoadOperation() = default;

    // The enumerator protocol that script coroutines step: more to come exactly while not done;
    // the current value is always none; reset does nothing.
    virtual bool MoveNext() { return !IsDone(); }
    virtual const void* Current() const { return nullptr; }
    virtual void Reset() {}

    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;

    // The manager's walk epoch (AssetBundleManager::WalkEpoch) at which Update last found nothing
    // to do but wait for a fetch or a bundle; 0 while the operation must be polled every frame.
    // Until the epoch moves, Update could only answer true again, so the per-frame walk keeps the
    // operation without calling it.
    std::uint64_t idleEpoch() const { return m_IdleEpoch; }

  protected:
    std::uint64_t m_IdleEpoch = 0;
};

// The fetch of one bundle. Done in the frame in which the fetch finishes; the manager then moves
// the bundle from loading to loaded, or records the error.
class AssetBundleDownloadOperation : public AssetBundleLoadOperation {
  public:
    explicit AssetBundleDownloadOperation(std::string name) : assetBundleName(std::move(name)) {}

    bool Update() override { return Advance(*this); }
    bool IsDone() const override { return done; }

    virtual bool downloadIsDone() const = 0;
    virtual void FinishDownload() = 0;
    virtual std::string GetSourceURL() const = 0;

    bool done = false;
    std::string assetBundleName;
    // Present on success, with a count of 1.
    std::shared_ptr<LoadedAssetBundle> assetBundle;
    // Non-empty on failure.
    std::string error;

  protected:
    // Finishes the download once the fetch is done; true while it is not. A download still
    // waiting is idle until a fetch completes somewhere.
    template <typename Download>
    static bool Advance(Download& download) {
        if (!download.done) {
            if (!download.downloadIsDone()) {
                download.m_IdleEpoch = CurrentWalkEpoch();
                return true;
            }
            download.FinishDownload();
            download.done = true;
        }
        return false;
    }

  private:
    static std::uint64_t CurrentWalkEpoch();
};

class AssetBundleDownloadFromWebOperation final : public AssetBundleDownloadOperation {
  public:
    // Throws std::invalid_argument("www") for a missing fetch.
    AssetBundleDownloadFromWebOperation(std::string assetBundleName, std::shared_ptr<engine::UrlRequest> www);

    // The base class's step, with the fetch asked directly rather than through a second virtual
    // call: a thousand downloads are polled in every frame in which one of them completes.
    bool Update() override { return Advance(*this); }

    bool downloadIsDone() const override;
    void FinishDownload() override;
    std::string GetSourceURL() const override { return m_Url; }

    // The running fetch; released once it delivered a bundle, kept when it failed.
    std::shared_ptr<engine::UrlRequest> m_WWW;
    std::string m_Url;
};

}  // namespace TvFramework

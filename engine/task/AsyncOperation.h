#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Work that completes over frames (scene loads, bundle loads, fetches). A stepped task can
// `co_await` it (or a shared_ptr to it). Completion happens on the main thread.
class AsyncOperation {
  public:
    virtual ~AsyncOperation() = default;

    bool IsDone() const { return done_; }
    // 0..1; 1 once done.
    float progress() const { return done_ ? 1.0f : progress_; }
    // Empty unless the operation failed; a failed operation is done too.
    const std::string& error() const { return error_; }

    // Runs at completion, or at once when already done.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // The producer's side.
    void SetProgress(float progress);
    void Complete();
    void Fail(std::string error);

  private:
    bool done_ = false;
    float progress_ = 0.0f;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

}  // namespace engine

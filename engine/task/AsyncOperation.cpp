/*
 * Ends an operation once and tells its listeners. The first Complete or Fail sets done_; later
 * calls to either, or to SetProgress, change nothing. Fail stores its error before going through
 * Complete, so callbacks can read it.
 */
#include "engine/task/AsyncOperation.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) {
        return;
    }
    if (done_) {
        callback(*this);
        return;
    }
    callbacks_.push_back(std::move(callback));
}

void AsyncOperation::SetProgress(float progress) {
    if (!done_) {
        progress_ = std::clamp(progress, 0.0f, 1.0f);
    }
}

void AsyncOperation::Complete() {
    if (done_) {
        return;
    }
    // Set before the callbacks run, so one that registers another callback gets it called at once
    // and one that calls Complete again returns early.
    done_ = true;
    progress_ = 1.0f;
    // Callbacks may drop the last reference holder's interest in this object; move them out first.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& callback : callbacks) {
        try {
            callback(*this);
        } catch (const std::exception& error) {
            Log::Error(Concat("Exception in an operation's completion callback: ", error.what()));
        } catch (...) {
            Log::Error("Exception in an operation's completion callback: unknown exception");
        }
    }
}

void AsyncOperation::Fail(std::string error) {
    if (done_) {
        return;
    }
    error_ = error.empty() ? std::string("failed") : std::move(error);
    Complete();
}

}  // namespace engine

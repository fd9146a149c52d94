/*
 * Writes the message of an exception thrown by a delegate member to the error log.
 */
#include "engine/core/Delegate.h"

#include <string>

#include "engine/core/Log.h"

namespace engine::detail {

void LogDelegateFailure(std::string_view what) {
    Log::Error("Exception in a delegate member: " + std::string(what));
}

}  // namespace engine::detail

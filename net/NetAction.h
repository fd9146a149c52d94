#pragma once

#include <cstdint>
#include <memory>

#include "net/ProtoBase.h"

namespace DaxFramework {

// A plain record for callers that queue messages with a kind and an index of their own.
struct NetAction {
    NetAction(std::shared_ptr<ProtoBase> p, int32_t _type) : proto(std::move(p)), type(_type) {}

    std::shared_ptr<ProtoBase> proto;
    int32_t type = 0;
    int16_t index = 0;
};

}  // namespace DaxFramework

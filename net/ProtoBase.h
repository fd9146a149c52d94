#pragma once

#include <cstdint>

#include "net/ByteBuffer.h"

namespace DaxFramework {

// A message object. The payload on the wire is exactly what writeTo writes; where the
// command id sits inside it is up to the message classes and their decoder.
class ProtoBase {
  public:
    explicit ProtoBase(int32_t type) : protoType(static_cast<int16_t>(type)) {}
    virtual ~ProtoBase() = default;

    // The exact number of payload bytes writeTo writes.
    virtual int32_t getSerializedSize() = 0;
    virtual void readFrom(ByteBuffer& buff) = 0;
    virtual void writeTo(ByteBuffer& buff) = 0;

    int16_t protoType;
};

}  // namespace DaxFramework

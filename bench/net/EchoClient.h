#pragma once

#include <array>
#include <asio.hpp>
#include <cstdint>
#include <cstring>
#include <memory>

#include "net/Network.h"

namespace netbench {

// What every echo benchmark sends: 32-byte payloads, each in a 2-byte length frame.
constexpr int kPayload = 32;
constexpr int kFrame = kPayload + 2;
constexpr size_t kWindow = 10240;  // the library's window, the batch size of the baselines

// The benchmarks' message: command id 1, then 30 body bytes; body[0] carries the low byte of
// the message's sequence number so that lost or mixed-up content shows in a checksum.
class EchoProto : public DaxFramework::ProtoBase {
  public:
    EchoProto() : ProtoBase(1) {
        for (size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<uint8_t>(i);
        }
    }
    int32_t getSerializedSize() override { return kPayload; }
    void readFrom(DaxFramework::ByteBuffer& buff) override {
        protoType = buff.ReadShort();
        buff.ReadBytes(body, 0, kPayload - 2);
    }
    void writeTo(DaxFramework::ByteBuffer& buff) override {
        buff.WriteShort(protoType);
        buff.WriteBytes(body);
    }
    std::array<uint8_t, kPayload - 2> body{};
};

// A decoder as a game writes one: a new message object per payload.
inline std::shared_ptr<DaxFramework::ProtoBase> DecodeEcho(DaxFramework::ByteBuffer& buffer) {
    auto proto = std::make_shared<EchoProto>();
    proto->readFrom(buffer);
    return proto;
}

// A decoder for a hot message: the library hands each message to its handler before it decodes
// the next, so one object serves every payload, unless a handler kept the last one, which then
// stays its own and a new object takes over.
class ReusingEchoDecoder {
  public:
    std::shared_ptr<DaxFramework::ProtoBase> operator()(DaxFramework::ByteBuffer& buffer) {
        if (!proto_ || proto_.use_count() > 1) {
            proto_ = std::make_shared<EchoProto>();
        }
        proto_->readFrom(buffer);
        return proto_;
    }

  private:
    std::shared_ptr<EchoProto> proto_;
};

// The baselines' side of the same frames, on a bare asio socket: writes one frame of an
// EchoProto into a batch, and cuts received frames out of a window of the library's size.
inline void PutFrame(uint8_t* at, uint8_t sequenceByte) {
    at[0] = 0;
    at[1] = kPayload;
    at[2] = 0;
    at[3] = 1;
    for (int i = 0; i < kPayload - 2; ++i) {
        at[4 + i] = static_cast<uint8_t>(i);
    }
    at[4] = sequenceByte;
}

class PlainFrameReader {
  public:
    // Reads once into the free end of the window (blocking or not, as the socket is) and
    // calls onFrame(payload) for every complete frame. Returns the bytes read.
    template <class OnFrame>
    size_t ReadSome(asio::ip::tcp::socket& socket, asio::error_code& error, OnFrame onFrame) {
        const size_t got =
            socket.read_some(asio::buffer(window_.data() + used_, window_.size() - used_), error);
        used_ += got;
        size_t at = 0;
        while (used_ - at >= 2) {
            const size_t length = (size_t{window_[at]} << 8) | window_[at + 1];
            if (used_ - at - 2 < length) {
                break;
            }
            onFrame(window_.data() + at + 2);
            at += 2 + length;
        }
        std::memmove(window_.data(), window_.data() + at, used_ - at);
        used_ -= at;
        return got;
    }

  private:
    std::array<uint8_t, kWindow> window_{};
    size_t used_ = 0;
};

}  // namespace netbench

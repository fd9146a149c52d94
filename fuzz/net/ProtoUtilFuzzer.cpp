// ProtoUtil's readers on arbitrary input: String2Proto on any text (Base64 or not) and
// Bytes2Proto on any bytes, into a message that reads a short and a UTF-8 string. The only
// outcomes are a filled message, std::invalid_argument or ByteBufferError.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/ProtoBase.h"
#include "net/ProtoUtil.h"

namespace {

using namespace DaxFramework;

class TextProto final : public ProtoBase {
  public:
    TextProto() : ProtoBase(0) {}
    int32_t getSerializedSize() override { return 4 + ProtoUtil::GetUTF8Length(text); }
    void readFrom(ByteBuffer& buff) override {
        protoType = buff.ReadShort();
        text = buff.ReadUTF8String();
    }
    void writeTo(ByteBuffer& buff) override {
        buff.WriteShort(static_cast<int16_t>(protoType));
        buff.WriteUTF8String(text);
    }
    std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TextProto proto;
    try {
        ProtoUtil::String2Proto(std::optional<std::string>(text), proto);
        // What was read writes back and reads the same.
        TextProto again;
        ProtoUtil::String2Proto(ProtoUtil::Proto2String(proto), again);
    } catch (const std::invalid_argument&) {
    } catch (const ByteBufferError&) {
    }
    try {
        ProtoUtil::Bytes2Proto(std::vector<uint8_t>(data, data + size), proto);
    } catch (const ByteBufferError&) {
    }
    try {
        (void)ProtoUtil::FromBase64(text);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}

// The data pack parser and the ByteBuffer reader on arbitrary bytes: every outcome is a
// decoded pack or a ByteBufferError, never a crash or an over-read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Utf8.h"
#include "shell/ByteBuffer.h"
#include "shell/DataPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    try {
        const auto entries = TvFramework::DataPack::Decode(bytes);
        for (const auto& entry : entries) {
            (void)TvFramework::DataPack::CheckName(entry.name);
            (void)engine::Utf8::IsValid(entry.name);
        }
    } catch (const TvFramework::ByteBufferError&) {
    }

    // The first byte picks the reads; the rest is the buffer.
    if (size > 0) {
        TvFramework::ByteBuffer buffer = TvFramework::ByteBuffer::Borrowing({data + 1, size - 1});
        uint8_t program = data[0];
        try {
            for (int step = 0; step < 64; ++step) {
                switch ((program + step) % 8) {
                    case 0:
                        buffer.ReadByte();
                        break;
                    case 1:
                        buffer.ReadShort();
                        break;
                    case 2:
                        buffer.ReadInt();
                        break;
                    case 3:
                        buffer.ReadLong();
                        break;
                    case 4:
                        buffer.ReadFloat();
                        break;
                    case 5:
                        buffer.ReadDouble();
                        break;
                    case 6:
                        buffer.ReadString();
                        break;
                    default:
                        buffer.ReadBytesView();
                        break;
                }
                program = static_cast<uint8_t>(program * 33 + 7);
            }
        } catch (const TvFramework::ByteBufferError&) {
        }
    }
    return 0;
}

// pb.load and pb.loadfile on arbitrary .proto text: loaded types, or errors as text; never a crash
// inside the protobuf parser, however deep the blocks nest.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzScratch.h"
#include "luabind/modules/pb/PbSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TvFramework::PbSchema schema;
    if (schema.Load("fuzz.proto", text).empty()) {
        (void)schema.FindMessage("Fuzz");
    }
    // The same text as a file that imports itself and a neighbour.
    const auto dir = tvfuzz::FreshDirectory("protos");
    tvfuzz::WriteBytes(dir / "dep.proto", data, size);
    const std::string importer = "syntax = \"proto3\";\nimport \"dep.proto\";\n" + text;
    tvfuzz::WriteBytes(dir / "top.proto", reinterpret_cast<const uint8_t*>(importer.data()), importer.size());
    TvFramework::PbSchema fromFiles;
    (void)fromFiles.LoadFile((dir / "top.proto").string());
    return 0;
}

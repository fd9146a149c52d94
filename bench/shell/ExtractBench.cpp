// Times one content extraction the way the boot does it: the whole data pack read into memory
// (the fetch), then every record written through DataPackExtractor. Run by
// compare_extract.sh beside `tar -xf` of the same files; prints the seconds taken.
//
//   tv_extract_bench make  --files N --bytes B --out DIR   source tree DIR/files/ of N files of B bytes
//   tv_extract_bench extract --pack FILE --target DIR [--load map|read]
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/UrlFetch.h"
#include "shell/DataPackExtractor.h"

namespace {

namespace fs = std::filesystem;

std::string Arg(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return fallback;
}

// Spelled out rather than "d" + std::to_string(n): g++ 12 warns falsely on the latter at -O3.
std::string Numbered(const char* prefix, size_t n, const char* suffix = "") {
    std::string text = prefix;
    text += std::to_string(n);
    text += suffix;
    return text;
}

// Files spread over two directory levels as game content is (about 50 files a directory).
int Make(size_t files, size_t bytes, const fs::path& out) {
    std::vector<char> content(bytes);
    uint32_t state = 12345;
    for (size_t i = 0; i < files; ++i) {
        for (auto& c : content) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        const fs::path path = out / "files" / Numbered("d", i / 1000) / Numbered("s", i / 50 % 20) /
                              Numbered("asset", i, ".vexab");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    return 0;
}

// Extracts the pack held in `pack` and prints the seconds since `start`.
int ExtractHeld(std::span<const uint8_t> pack, const std::string& target,
                std::chrono::steady_clock::time_point start) {
    TvFramework::DataPackExtractor extractor(pack, target);
    while (!extractor.Done()) {
        extractor.ExtractNext();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (extractor.Failed()) {
        std::cerr << extractor.Error() << '\n';
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// The boot's own path: the engine's URL fetch of the packaged file, the extractor over what
// the fetch holds.
int ExtractFetched(const fs::path& pack, const std::string& target) {
    const auto start = std::chrono::steady_clock::now();
    auto request = engine::UrlRequest::Get("file://" + fs::absolute(pack).string());
    if (!request->WaitBlocking() || !request->error().empty()) {
        std::cerr << "cannot fetch " << pack << ": " << request->error() << '\n';
        return 1;
    }
    const int status = ExtractHeld(request->data(), target, start);
    engine::UrlFetchService::Shutdown();
    return status;
}

// `load` is how the pack gets into memory: "fetch" is the boot's path (ExtractFetched),
// "map" maps the file itself, "read" reads it into a fresh heap buffer.
int Extract(const fs::path& pack, const std::string& target, const std::string& load) {
    if (load == "fetch") {
        return ExtractFetched(pack, target);
    }
    const auto start = std::chrono::steady_clock::now();
    const size_t size = fs::file_size(pack);
    const int fd = ::open(pack.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << "cannot open " << pack << '\n';
        return 1;
    }
    std::unique_ptr<uint8_t[]> heap;
    const uint8_t* data = nullptr;
    if (load == "map") {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        data = mapped == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(mapped);
    } else {
        heap.reset(new uint8_t[size]);  // not value-initialised: the read fills it
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, heap.get() + done, size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        data = done == size ? heap.get() : nullptr;
    }
    ::close(fd);
    if (data == nullptr) {
        std::cerr << "cannot load " << pack << '\n';
        return 1;
    }
    return ExtractHeld(std::span<const uint8_t>(data, size), target, start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make") {
        return Make(std::stoul(Arg(argc, argv, "--files", "2000")),
                    std::stoul(Arg(argc, argv, "--bytes", "100000")), Arg(argc, argv, "--out", "."));
    }
    if (mode == "extract") {
        return Extract(Arg(argc, argv, "--pack", "data.tavrekosh"), Arg(argc, argv, "--target", "out/"),
                       Arg(argc, argv, "--load", "fetch"));
    }
    std::cerr << "usage: tv_extract_bench make --files N --bytes B --out DIR | extract --pack FILE --target "
                 "DIR [--load fetch|map|read]\n";
    return 2;
}

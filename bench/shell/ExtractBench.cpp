// Times one content extraction the way the boot does it: the data pack read from its file as
// every record is written through DataPackExtractor. Run by compare_extract.sh beside `tar -xf`
// of the same files; prints the seconds taken and the process's peak resident bytes.
//
//   tv_extract_bench make  --files N --bytes B --out DIR   source tree DIR/files/ of N files of B bytes
//   tv_extract_bench make  --files N --total T --largest L --out DIR
//                          N files of T bytes in all: one of L bytes in the middle of the pack's
//                          order, the others spread between half and one and a half times the mean
//   tv_extract_bench extract --pack FILE --target DIR [--load file|map|read]
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

#include "shell/DataPackExtractor.h"
#include "shell/DataPackFileSource.h"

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

// Deterministic, so every run and both sides of a comparison see the same bytes.
class Lcg {
  public:
    uint32_t Next() {
        state_ = state_ * 1103515245u + 12345u;
        return state_;
    }
    void Fill(std::vector<char>& bytes) {
        for (auto& c : bytes) {
            c = static_cast<char>(Next() >> 24);
        }
    }

  private:
    uint32_t state_ = 12345;
};

// The size of each file: `bytes` each, or with `largest` set, one file of that size at index
// files / 2 and the rest of `total` shared unevenly by the others (weights between 0.5 and 1.5).
std::vector<size_t> Sizes(size_t files, size_t bytes, size_t total, size_t largest) {
    std::vector<size_t> sizes(files, bytes);
    if (largest == 0 || files < 2 || total < largest) {
        return sizes;
    }
    Lcg random;
    std::vector<double> weights(files, 0.0);
    double sum = 0;
    for (size_t i = 0; i < files; ++i) {
        if (i != files / 2) {
            weights[i] = 0.5 + static_cast<double>(random.Next() >> 8) / static_cast<double>(1u << 24);
            sum += weights[i];
        }
    }
    const size_t rest = total - largest;
    size_t given = 0;
    for (size_t i = 0; i < files; ++i) {
        sizes[i] =
            i == files / 2 ? largest : static_cast<size_t>(static_cast<double>(rest) * weights[i] / sum);
        given += i == files / 2 ? 0 : sizes[i];
    }
    sizes[0] += rest - given;
    return sizes;
}

// Files spread over two directory levels as game content is (about 50 files a directory).
int Make(const std::vector<size_t>& sizes, const fs::path& out) {
    Lcg random;
    std::vector<char> content;
    for (size_t i = 0; i < sizes.size(); ++i) {
        content.resize(sizes[i]);
        random.Fill(content);
        const fs::path path = out / "files" / Numbered("d", i / 1000) / Numbered("s", i / 50 % 20) /
                              Numbered("asset", i, ".vexab");
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    return 0;
}

// The process's resident high-water mark.
size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoul(line.substr(6)) * 1024;
        }
    }
    return 0;
}

int Finish(TvFramework::DataPackExtractor& extractor, std::chrono::steady_clock::time_point start) {
    while (!extractor.Done()) {
        extractor.ExtractNext();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (extractor.Failed()) {
        std::cerr << extractor.Error() << '\n';
        return 1;
    }
    std::printf("%.6f %zu\n", seconds, PeakResidentBytes());
    return 0;
}

// The boot's own path: the pack read from its file as the records are written.
int ExtractFromFile(const fs::path& pack, const std::string& target) {
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    auto source = TvFramework::DataPackFileSource::Open(pack.string(), why);
    if (!source) {
        std::cerr << why << '\n';
        return 1;
    }
    TvFramework::DataPackExtractor extractor(std::move(source), target);
    return Finish(extractor, start);
}

// `load` is how the pack is read: "file" is the boot's path (ExtractFromFile), "map" maps and
// populates the whole file and keeps it, "read" reads it into a fresh heap buffer.
int Extract(const fs::path& pack, const std::string& target, const std::string& load) {
    if (load == "file") {
        return ExtractFromFile(pack, target);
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
    TvFramework::DataPackExtractor extractor(std::span<const uint8_t>(data, size), target);
    return Finish(extractor, start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make") {
        const auto sizes = Sizes(
            std::stoul(Arg(argc, argv, "--files", "2000")), std::stoul(Arg(argc, argv, "--bytes", "100000")),
            std::stoul(Arg(argc, argv, "--total", "0")), std::stoul(Arg(argc, argv, "--largest", "0")));
        return Make(sizes, Arg(argc, argv, "--out", "."));
    }
    if (mode == "extract") {
        return Extract(Arg(argc, argv, "--pack", "data.tavrekosh"), Arg(argc, argv, "--target", "out/"),
                       Arg(argc, argv, "--load", "file"));
    }
    std::cerr << "usage: tv_extract_bench make --files N (--bytes B | --total T --largest L) --out DIR | "
                 "extract --pack FILE --target "
                 "DIR [--load file|map|read]\n";
    return 2;
}

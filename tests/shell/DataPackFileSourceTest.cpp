#include "shell/DataPackFileSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "shell/DataPackExtractor.h"
#include "tests/shell/DataTempDir.h"

namespace TvFramework {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr size_t kBuffered = DataPackFileSource::kBufferedContentBytes;

Bytes Noise(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (auto& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<DataPack::Entry> EntriesOfSizes(const std::vector<size_t>& sizes) {
    std::vector<DataPack::Entry> entries;
    for (size_t i = 0; i < sizes.size(); ++i) {
        entries.push_back(
            {"d" + std::to_string(i % 3) + "/f" + std::to_string(i), Noise(sizes[i], uint32_t(i + 1))});
    }
    return entries;
}

// Byte offset where record `index` starts in the encoded pack.
size_t RecordStart(const std::vector<DataPack::Entry>& entries, size_t index) {
    size_t offset = 4;
    for (size_t i = 0; i < index; ++i) {
        offset += 2 + entries[i].name.size() + 4 + entries[i].content.size();
    }
    return offset;
}

class DataPackFileSourceTest : public ::testing::Test {
  protected:
    testing::DataTempDir temp;
    std::string packPath() const { return temp.dir() + "data.tavrekosh"; }
    std::string target() const { return temp.dir() + "out/"; }

    DataPackExtractor Open() {
        std::string why;
        auto source = DataPackFileSource::Open(packPath(), why);
        EXPECT_TRUE(source) << why;
        return DataPackExtractor(std::move(source), target());
    }

    // Runs the extraction to its end and checks every file came out as packed.
    void ExpectAllExtracted(DataPackExtractor& extractor, const std::vector<DataPack::Entry>& entries) {
        while (!extractor.Done()) {
            extractor.ExtractNext();
        }
        ASSERT_FALSE(extractor.Failed()) << extractor.Error();
        for (const auto& entry : entries) {
            EXPECT_TRUE(testing::ReadFileBytes(target() + entry.name) == entry.content) << entry.name;
        }
    }
};

// Sizes on both sides of the buffered limit and of the buffer itself, so that headers and
// contents fall across refills, and contents are read with their header, in pieces, or are empty.
TEST_F(DataPackFileSourceTest, ExtractsByteForByteWithTheHeaderAndInPieces) {
    const std::vector<size_t> sizes = {
        0, 1,       kBuffered - 1, kBuffered, kBuffered + 1, 3, 200000, 256 << 10, (256 << 10) + 9,
        5, 1 << 20, kBuffered,     7,         2 * kBuffered, 0, 60000,  60000,     60000};
    const auto entries = EntriesOfSizes(sizes);
    WriteBytes(packPath(), DataPack::Encode(entries));
    DataPackExtractor extractor = Open();
    ExpectAllExtracted(extractor, entries);
}

// The pack on disk shrinks after the extraction began (an update of the installed package,
// a damaged disk): the records it still holds are written, the first it does not is refused
// before its file is touched, and the error says where the pack ended.
TEST_F(DataPackFileSourceTest, APackCutShortWhileItIsReadStopsCleanlyAndKeepsWhatWasWritten) {
    // The second record is read in pieces, the last of them with only a few kilobytes ahead: the
    // third record is not all in the buffer when the cut comes.
    const auto entries = EntriesOfSizes({10, 300000, 8000, 300000, 20});
    const Bytes pack = DataPack::Encode(entries);
    struct Case {
        const char* what;
        size_t cut;
        size_t victim;  // the record the cut falls in
    };
    const size_t third = RecordStart(entries, 2);
    const size_t fourth = RecordStart(entries, 3);
    const Case cases[] = {
        {"inside a header", third + 3, 2},
        {"inside a buffered content", fourth - 40, 2},
        {"inside a content read in pieces", fourth + 2 + 5 + 4 + 1000, 3},
        {"between records", fourth, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target());
        WriteBytes(packPath(), pack);
        testing::WriteFile(target() + entries[c.victim].name, "old copy");
        engine::ScopedLogCapture log;
        DataPackExtractor extractor = Open();
        extractor.ExtractNext();
        extractor.ExtractNext();
        fs::resize_file(packPath(), c.cut);
        while (!extractor.Done()) {
            extractor.ExtractNext();
        }
        EXPECT_TRUE(extractor.Failed());
        EXPECT_EQ(extractor.FilesWritten(), static_cast<int32_t>(c.victim));
        for (size_t i = 0; i < c.victim; ++i) {
            EXPECT_TRUE(testing::ReadFileBytes(target() + entries[i].name) == entries[i].content) << i;
        }
        EXPECT_EQ(testing::ReadFileText(target() + entries[c.victim].name), "old copy");
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                                  "data pack truncated in file " + std::to_string(c.victim + 1) + " of 5"))
            << extractor.Error();
        EXPECT_NE(extractor.Error().find("the file ends at " + std::to_string(c.cut)), std::string::npos)
            << extractor.Error();
    }
}

// Replacing the installed package renames a new file over the old one: the extraction already
// under way reads the file it opened to its end.
TEST_F(DataPackFileSourceTest, APackReplacedWhileItIsReadIsReadAsItWasOpened) {
    const auto entries = EntriesOfSizes({10, 300000, 100, 300000});
    WriteBytes(packPath(), DataPack::Encode(entries));
    DataPackExtractor extractor = Open();
    extractor.ExtractNext();
    const std::string other = temp.dir() + "other.pack";
    WriteBytes(other, DataPack::Encode(EntriesOfSizes({1})));
    fs::rename(other, packPath());
    ExpectAllExtracted(extractor, entries);
}

// The last window: the pack shrinks after a large record's size was checked and before all of
// it was read. The write stops with the reason instead of leaving a short file as complete.
TEST_F(DataPackFileSourceTest, AContentThatShrinksDuringItsCopyIsAWriteError) {
    const auto entries = EntriesOfSizes({500000});
    WriteBytes(packPath(), DataPack::Encode(entries));
    std::string why;
    auto source = DataPackFileSource::Open(packPath(), why);
    ASSERT_TRUE(source) << why;
    ASSERT_EQ(source->ReadCount(), 1);
    ASSERT_EQ(source->ReadHeader().contentSize, 500000u);
    fs::resize_file(packPath(), 100000);
    const std::string out = temp.dir() + "out.bin";
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(source->WriteContent(fd, why));
    ::close(fd);
    EXPECT_NE(why.find("changed while it was read"), std::string::npos) << why;
}

TEST_F(DataPackFileSourceTest, OpenRefusesWhatIsNotAFile) {
    fs::create_directories(temp.dir() + "dir");
    const std::pair<std::string, const char*> cases[] = {{temp.dir() + "missing", "No such file"},
                                                         {temp.dir() + "dir", "not a regular file"}};
    for (const auto& [path, reason] : cases) {
        std::string why;
        EXPECT_EQ(DataPackFileSource::Open(path, why), nullptr) << path;
        EXPECT_NE(why.find(reason), std::string::npos) << why;
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace TvFramework

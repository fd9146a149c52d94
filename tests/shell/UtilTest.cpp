/*
 * Pins down how the Util helpers convert script values, hash and read files, read zip entries,
 * draw random numbers and find or destroy nodes. Many tests run a table of inputs against expected
 * results, with the weight on the edges: rounding ties, range limits, empty texts and missing
 * paths. Other helpers are steered through shared state such as the simulated platform, the
 * reachability provider, the Lua hook and the random seed. The provider and the hook refer to
 * locals of the test that sets them, so that test clears them before it ends. Node tests build a
 * small tree and must run a frame before a destruction shows.
 */
#include "shell/Util.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "engine/assets/Texture2D.h"
#include "engine/scene/WeakRef.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "shell/ZIP2.h"
#include "tests/engine/runtime/EngineFixture.h"
#include "tests/shell/UtilTestSupport.h"

namespace TvFramework {
namespace {

using utiltest::PlatformFixture;
using utiltest::TempDir;

struct IntCase {
    ScriptValue input;
    int32_t expected;
};

TEST(UtilConversion, IntRoundsHalfToEvenAndParsesIntegerTexts) {
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 2147483647.4 lies above the
    // largest int32_t, yet it is accepted because the range applies to the rounded value. An empty
    // value counts as 0, and blanks around a text are ignored.
    const std::vector<IntCase> cases = {
        {3.7, 4},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.7, -4},
        {int64_t{5}, 5},
        {true, 1},
        {false, 0},
        {std::monostate{}, 0},
        {std::string("42"), 42},
        {std::string(" -7\t"), -7},
        {std::string("+8"), 8},
        {2147483647.4, 2147483647},
        {std::string("-2147483648"), std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) {
        // c refers to the element inside the vector, so the pointer difference is its index; with
        // a copy in the loop it would be meaningless.
        EXPECT_EQ(Util::Int(c.input), c.expected) << "case index " << (&c - cases.data());
    }
}

TEST(UtilConversion, IntRejectsBadTextsAndOutOfRangeValues) {
    // A text must be an integer as it stands: "3.5" is refused although the number 3.7 is rounded.
    // An empty text is an error too, while an empty value is 0.
    for (const char* text : {"3.5", "abc", "", "  ", "4x", "+-4", "- 4"}) {
        EXPECT_THROW(Util::Int(std::string(text)), std::invalid_argument) << text;
    }
    // 2147483647.5 is a tie that goes to the even 2147483648, one past the limit. NaN is reported
    // as an overflow as well.
    const std::vector<ScriptValue> overflowing = {3e10, 2147483647.5, std::nan(""), int64_t{1} << 40,
                                                  std::string("2147483648")};
    for (const auto& value : overflowing) {
        EXPECT_THROW(Util::Int(value), std::overflow_error);
    }
}

TEST(UtilConversion, LongCoversTheSixtyFourBitRange) {
    EXPECT_EQ(Util::Long(int64_t{1} << 40), int64_t{1} << 40);
    EXPECT_EQ(Util::Long(std::string("9223372036854775807")), std::numeric_limits<int64_t>::max());
    // A double holds 1e15 + 0.5 exactly, so this is a true tie and goes down to the even number.
    EXPECT_EQ(Util::Long(1e15 + 0.5), int64_t{1'000'000'000'000'000});
    // The upper limit is about 9.22e18, so 9.3e18 does not fit.
    EXPECT_THROW(Util::Long(9.3e18), std::overflow_error);
    EXPECT_THROW(Util::Long(std::string("9223372036854775808")), std::overflow_error);
}

TEST(UtilConversion, FloatRoundsToTwoPlacesHalfToEven) {
    struct Case {
        ScriptValue input;
        float expected;
    };
    // 0.125 and 0.375 are exact in binary and so real ties: 12.5 hundredths become 12, and 37.5
    // become 38. Texts may carry an exponent and blanks around the number.
    const std::vector<Case> cases = {
        {3.14159, 3.14f},
        {0.125, 0.12f},
        {0.375, 0.38f},
        {-0.125, -0.12f},
        {2.0, 2.0f},
        {int64_t{7}, 7.0f},
        {std::string(" 1.5e1 "), 15.0f},
        {std::string("-2.456"), -2.46f},
        {std::monostate{}, 0.0f},
        {true, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Util::Float(c.input), c.expected) << "case index " << (&c - cases.data());
    }
    EXPECT_THROW(Util::Float(std::string("1,5")), std::invalid_argument);
    // A number too large for a float becomes infinity here, where Int and Long would throw an
    // overflow error.
    EXPECT_TRUE(std::isinf(Util::Float(1e300)));
}

TEST(UtilText, UidIsTheTextAfterTheLastUnderscore) {
    // Only the last underscore counts, so "player_12_345" gives "345". Without an underscore the
    // whole text comes back, and with one at the end the result is empty.
    const std::vector<std::pair<std::string, std::string>> cases = {{"player_12_345", "345"},
                                                                    {"nounderscore", "nounderscore"},
                                                                    {"trailing_", ""},
                                                                    {"_lead", "lead"},
                                                                    {"", ""}};
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Util::Uid(input), expected) << input;
    }
}

TEST(UtilDigest, Md5OfTextsIsLowerCaseHex) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"正在准备游戏", "0e7c83b90a0ad0cb4ac3ef5d4a5dc8f8"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Util::md5(input), expected);
        EXPECT_EQ(Util::GetMD5(input), expected);
        // The vector holds the same bytes as the text, so all three entry points must arrive at
        // one digest.
        const std::vector<uint8_t> bytes(input.begin(), input.end());
        EXPECT_EQ(Util::md5Byte(bytes), expected);
    }
}

TEST(UtilDigest, Md5FileHashesBytesAndReportsFailures) {
    TempDir dir;
    // A zero byte and high bytes must reach the digest unchanged.
    const std::string path = dir.Write("blob.bin", std::string("abc\0\xff", 5));
    // The explicit length keeps the zero byte and what follows it; a bare literal would end after
    // "abc".
    EXPECT_EQ(Util::md5file(path), Util::md5(std::string("abc\0\xff", 5)));
    EXPECT_EQ(Util::md5file(dir.Write("abc.txt", "abc")), "900150983cd24fb0d6963f7d28e17f72");

    // A directory must fail in the same way as a missing file, with a message that has the fixed
    // start and names the path.
    for (const std::string& bad : {dir.Path("missing.txt"), dir.root()}) {
        try {
            Util::md5file(bad);
            // Reached when nothing was thrown; without it a call that returned normally would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("md5file() fail, error:")) << error.what();
            EXPECT_NE(std::string(error.what()).find(bad), std::string::npos) << error.what();
        }
    }
}

TEST(UtilFiles, GetFileTextReadsTheWholeFileOrThrows) {
    TempDir dir;
    EXPECT_EQ(Util::GetFileText(dir.Write("a.txt", "line1\nline2\n")), "line1\nline2\n");
    // The leading three bytes are the UTF-8 byte order mark, which is not part of the returned
    // text.
    EXPECT_EQ(Util::GetFileText(dir.Write("bom.txt", "\xEF\xBB\xBFhello")), "hello");
    EXPECT_EQ(Util::GetFileText(dir.Write("empty.txt", "")), "");
    // A missing file throws here, whereas Tools::ReadAllText answers with empty text.
    EXPECT_THROW(Util::GetFileText(dir.Path("missing.txt")), std::runtime_error);
}

class UtilPlatformTest : public PlatformFixture {};

TEST_F(UtilPlatformTest, GetTimeIsUtcMillisecondsWhateverTheZone) {
    // 123999 microseconds must give 123 milliseconds; rounding would give 124.
    UseLocalTime(2024, 3, 5, 9, 7, 0, 8, std::chrono::microseconds(123'999));
    // 2024-03-05 09:07 at UTC+8 is 01:07 UTC; the sub-millisecond part is dropped.
    EXPECT_EQ(Util::GetTime(), int64_t{1709600820} * 1000 + 123);
}

TEST_F(UtilPlatformTest, GetRelativePathFollowsThePlatform) {
    UsePlatform(engine::PlatformKind::Android);
    RuntimeEnv::patchRoot = "12/";
    // On Android the path ends with patchRoot, whose own trailing "/" closes it.
    EXPECT_EQ(Util::GetRelativePath(), "file:////persist/Game/12/");

    UsePlatform(engine::PlatformKind::Desktop);
    EXPECT_EQ(Util::GetRelativePath(), "file:///app/Data/PublishAssets");

    UsePlatform(engine::PlatformKind::WindowsEditor);
    const std::string editor = Util::GetRelativePath();
    // The editor path starts from the working directory of the test run, so the expected text is
    // put together here instead of being written out.
    EXPECT_EQ(editor, "file://" + std::filesystem::current_path().string() + "/Assets/PublishAssets/");
}

TEST(UtilMemory, ClearMemoryUnloadsUnusedAssetsBeforeCollectingLua) {
    // The test keeps just a weak reference, which does not hold the texture alive, so it counts as
    // unused and Get turns null once it is unloaded.
    engine::WeakRef<engine::Texture2D> unused = engine::Texture2D::Create(2, 2, "unused");
    std::vector<std::string> calls;
    Util::ClearMemory();  // no hook: the assets still go, nothing fails
    EXPECT_EQ(unused.Get(), nullptr);
    engine::WeakRef<engine::Texture2D> later = engine::Texture2D::Create(2, 2, "later");
    // The order is observed from inside the hook: by the time Lua is collected, the texture must
    // already be gone.
    Util::SetLuaGCHook([&] { calls.push_back(later.Get() == nullptr ? "lua after assets" : "lua first"); });
    Util::ClearMemory();
    Util::SetLuaGCHook({});
    EXPECT_EQ(calls, (std::vector<std::string>{"lua after assets"}));
    engine::AssetRegistry::Collect();
}

TEST(UtilNetwork, ReachabilityDecidesNetAvailableAndIsWifi) {
    struct Case {
        NetworkReachability reachability;
        bool available;
        bool wifi;
    };
    // Carrier data counts as available but not as wifi; the local network counts as both.
    for (const Case& c : {Case{NetworkReachability::NotReachable, false, false},
                          Case{NetworkReachability::ReachableViaCarrierDataNetwork, true, false},
                          Case{NetworkReachability::ReachableViaLocalAreaNetwork, true, true}}) {
        // The lambda refers to the current row, which lives until the loop ends; the provider is
        // cleared straight after that.
        Util::SetReachabilityProvider([&] { return c.reachability; });
        EXPECT_EQ(Util::NetAvailable(), c.available);
        EXPECT_EQ(Util::IsWifi(), c.wifi);
    }
    Util::SetReachabilityProvider({});
}

TEST(UtilZip, ReadZipBytesReadsOneEntry) {
    TempDir dir;
    dir.Write("src/a.txt", "alpha");
    dir.Write("src/sub/b.bin", std::string("\0\1\2", 3));
    const std::string zip = dir.Path("out.zip");
    ZIP2::compress(dir.Path("src"), zip, 6);

    // Entry names are relative to the compressed directory: src/a.txt is stored as a.txt, without
    // the "src/".
    EXPECT_EQ(Util::ReadZipBytes(zip, "a.txt"), (std::vector<uint8_t>{'a', 'l', 'p', 'h', 'a'}));
    EXPECT_EQ(Util::ReadZipBytes(zip, "sub/b.bin"), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(Util::ReadZipBytes(zip, "missing.txt"), std::nullopt);
}

TEST(UtilZip, ReadZipBytesOfABrokenArchiveLogsAndGivesNothing) {
    TempDir dir;
    engine::ScopedLogCapture log;
    EXPECT_EQ(Util::ReadZipBytes(dir.Write("not.zip", "this is no archive"), "a.txt"), std::nullopt);
    EXPECT_EQ(Util::ReadZipBytes(dir.Path("absent.zip"), "a.txt"), std::nullopt);
    // One message for the file that is no archive and one for the absent file. Both give nullopt,
    // as a missing entry does, so the result alone does not name the cause.
    EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 2u);
}

// An entry whose bytes no longer match its checksum: the reader logs the library's reason and
// hands back what it read. (It stopped at the recorded size, before the library's check at the
// end of the data, and gave the damaged bytes as good ones.)
TEST(UtilZip, ReadZipBytesOfADamagedEntryLogsAndGivesWhatWasRead) {
    // Equal letters deflate to a small fraction of their length, so the deflated case flips a byte
    // just 20 into its data. The stored entry keeps all 300000 bytes, and offset 250000 is still
    // inside it.
    const std::string content(300000, 'q');
    struct Case {
        const char* what;
        zip_int32_t method;
        size_t flipped;  // offset in the archive: past the 30-byte local header and the 7-byte name
    };
    // Stored, a flipped byte reaches the reader as data and only the checksum can tell; deflated,
    // the damage shows while inflating or in the checksum.
    const Case cases[] = {{"stored", ZIP_CM_STORE, 30 + 7 + 250000},
                          {"deflated", ZIP_CM_DEFLATE, 30 + 7 + 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string zip = dir.Path("damaged.zip");
        int code = 0;
        zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        // With a last argument of 0 the library neither copies nor frees the buffer, so content
        // must stay alive until zip_close has read it.
        const zip_int64_t index = zip_file_add(
            archive, "big.bin", zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        ASSERT_GE(index, 0);
        ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), c.method, 0), 0);
        // The archive is written to disk by this call, so the damage can be done only afterwards.
        ASSERT_EQ(zip_close(archive), 0);
        std::string bytes = dir.Read("damaged.zip");
        // One bit changes and the length stays the same, so the sizes recorded in the archive
        // still fit.
        bytes[c.flipped] ^= 0x01;
        dir.Write("damaged.zip", bytes);

        engine::ScopedLogCapture log;
        const auto read = Util::ReadZipBytes(zip, "big.bin");
        ASSERT_TRUE(read.has_value());
        EXPECT_LE(read->size(), content.size());
        EXPECT_EQ(log->Messages(engine::LogLevel::Error).size(), 1u);
        // A stored entry comes back at full length, and the checksum reveals the damage. For the
        // deflated one, reading may stop early, so the upper bound above is all that is checked
        // for its size.
        if (c.method == ZIP_CM_STORE) {
            EXPECT_EQ(read->size(), content.size());
            EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "CRC"));
        }
    }
}

TEST(UtilRandom, RangesFollowTheEngineSource) {
    engine::Random::Global().InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        const int value = Util::Random(3, 6);
        // The integer range leaves out its upper end, so 6 never comes; the float range below may
        // include its upper end.
        EXPECT_TRUE(value >= 3 && value < 6) << value;
        first.push_back(value);
        const float real = Util::Random(-1.0f, 1.0f);
        EXPECT_TRUE(real >= -1.0f && real <= 1.0f) << real;
    }
    engine::Random::Global().InitState(7);
    for (int expected : first) {
        EXPECT_EQ(Util::Random(3, 6), expected);
        // The result is not needed, but the draw advances the shared source. Without it the
        // integers after the first would come from other places in the sequence and no longer
        // match.
        Util::Random(-1.0f, 1.0f);
    }
    // A range with equal ends gives that value.
    EXPECT_EQ(Util::Random(4, 4), 4);
}

// ui
// ├── panel
// │   └── title
// │       └── label (inactive)
// └── footer
class UtilNodeTest : public engine::test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ui = engine::Node::Create("ui");
        panel = Under(ui, "panel");
        title = Under(panel, "title");
        label = Under(title, "label");
        footer = Under(ui, "footer");
        label->SetActive(false);
    }

    // Creates a node and hangs it below the parent; the returned pointer does not own it.
    static engine::Node* Under(engine::Node* parent, const std::string& name) {
        engine::Node* node = engine::Node::Create(name);
        node->transform()->SetParent(parent->transform());
        return node;
    }

    engine::Node* ui = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* title = nullptr;
    engine::Node* label = nullptr;
    engine::Node* footer = nullptr;
};

// Records the order in which nodes are destroyed.
class DestroyRecorder final : public engine::Component {
    ENGINE_COMPONENT(DestroyRecorder)

  public:
    // The list belongs to the test and must outlive the nodes that carry a recorder, since
    // OnDestroy writes to it.
    explicit DestroyRecorder(std::vector<std::string>* log) : log_(log) {}
    void OnDestroy() override { log_->push_back(name()); }

  private:
    std::vector<std::string>* log_;
};

TEST_F(UtilNodeTest, ChildFollowsAPathOfNames) {
    EXPECT_EQ(Util::Child(ui, "panel"), panel);
    EXPECT_EQ(Util::Child(ui, "panel/title/label"), label);  // inactive nodes are found too
    EXPECT_EQ(Util::Child(ui->transform(), "footer"), footer);
    EXPECT_EQ(Util::Child(ui, "title"), nullptr);  // not a direct path
    EXPECT_EQ(Util::Child(ui, "panel/missing"), nullptr);
    // The cast picks the Node overload; a bare nullptr would fit the Transform one equally well
    // and not compile.
    EXPECT_EQ(Util::Child(static_cast<engine::Node*>(nullptr), "panel"), nullptr);
}

TEST_F(UtilNodeTest, PeerLooksUnderTheParent) {
    // The path is resolved from the parent: footer's parent is ui, so "panel/title" means
    // ui/panel/title.
    EXPECT_EQ(Util::Peer(footer, "panel/title"), title);
    EXPECT_EQ(Util::Peer(panel->transform(), "footer"), footer);
    EXPECT_EQ(Util::Peer(ui, "panel"), nullptr);  // a root has no parent
    EXPECT_EQ(Util::Peer(static_cast<engine::Transform*>(nullptr), "x"), nullptr);
}

TEST_F(UtilNodeTest, ClearChildDestroysEveryChildAtTheEndOfTheFrameLastFirst) {
    std::vector<std::string> destroyed;
    for (engine::Node* node : {panel, footer}) {
        // Only the two direct children get a recorder, so the list shows their order and says
        // nothing about title or label.
        node->AddComponent<DestroyRecorder>(&destroyed);
    }
    // label sits two levels below panel, so its weak reference tells whether the whole subtree
    // went.
    engine::WeakRef<engine::Node> weakLabel = label;
    Util::ClearChild(ui->transform());
    EXPECT_EQ(ui->transform()->childCount(), 2);  // nothing goes before the frame ends
    Step();
    // footer was added after panel, so last first puts it at the front.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"footer", "panel"}));
    EXPECT_EQ(ui->transform()->childCount(), 0);
    EXPECT_FALSE(weakLabel);  // grandchildren go with their parent
    // A null transform is accepted and does nothing.
    Util::ClearChild(nullptr);
    Util::ClearChild(ui->transform());  // no children: nothing to do
    Step();
}

}  // namespace
}  // namespace TvFramework

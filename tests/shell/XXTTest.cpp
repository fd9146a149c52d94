/*
 * Checks the XXT cipher at two levels. The word-level calls are compared with a plain reference
 * routine over many block sizes, and the byte-level calls are checked for padding, the appended
 * length word, key handling and refusal of malformed input. Bytes become words lowest byte first
 * throughout, so the expected words built by hand depend on that order. The current key is shared
 * by the whole process, so the test that changes it has to put the default back.
 */
#include "shell/XXT.h"

#include "tests/shell/xxtea_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The published routine in its textbook form (the benchmark's baseline), as the oracle for
// the unrolled one.
void Btea(uint32_t* v, int n, const uint32_t key[4]) {
    xxtea_reference_btea(v, n, key);
}

TEST(XXTWords, PublishedVectorForTheZeroKey) {
    uint32_t v[2] = {0, 0};
    XXT::EncryptWords(v, 2, {0, 0, 0, 0});
    EXPECT_EQ(v[0], 0x053704abu);
    EXPECT_EQ(v[1], 0x575d8c80u);
    XXT::DecryptWords(v, 2, {0, 0, 0, 0});
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0u);
}

TEST(XXTWords, MatchesThePublishedRoutineForEveryBlockShape) {
    // Word counts around the unrolled groups of four and the change of round count.
    std::mt19937 random(7);
    const XXT::KeyWords keys[] = {{0, 0, 0, 0}, {0x00112233, 0x44556677, 0x8899aabb, 0xccddeeff}};
    for (const auto& key : keys) {
        // With n = 1 the reference changes nothing, so a lone word must come back as it was. Its
        // round count is 6 + 52 / n in integer division: 26 words give 8 rounds, 27 and 52 give 7,
        // and 53 gives 6.
        for (size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 26u, 27u, 52u, 53u, 64u, 1001u}) {
            std::vector<uint32_t> plain(n);
            for (auto& w : plain) {
                w = random();
            }
            std::vector<uint32_t> ours = plain, theirs = plain;
            XXT::EncryptWords(ours.data(), n, key);
            Btea(theirs.data(), static_cast<int>(n), key.data());
            ASSERT_EQ(ours, theirs) << "encipher, n=" << n;
            XXT::DecryptWords(ours.data(), n, key);
            // A negative count makes the reference decipher, running the same rounds backwards
            // from the final sum.
            Btea(theirs.data(), -static_cast<int>(n), key.data());
            ASSERT_EQ(ours, plain) << "decipher, n=" << n;
            ASSERT_EQ(theirs, plain);
        }
    }
}

TEST(XXT, RoundTripsAndCarriesTheLengthInOneExtraWord) {
    const Bytes key = Text("5qe");
    for (size_t length : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 100u, 4097u}) {
        Bytes plain(length);
        for (size_t i = 0; i < length; ++i) {
            plain[i] = static_cast<uint8_t>(i * 31 + 7);
        }
        const Bytes sealed = XXT::Encrypt(plain, key);
        // Length 4 gives one data word plus the length word, 8 bytes; length 5 rounds up to two
        // data words and gives 12.
        EXPECT_EQ(sealed.size(), 4 * ((length + 3) / 4 + 1)) << length;
        EXPECT_NE(sealed, plain);
        const auto opened = XXT::Decrypt(sealed, key);
        ASSERT_TRUE(opened.has_value()) << length;
        EXPECT_EQ(*opened, plain) << length;
    }
}

TEST(XXT, EnciphersTheWordFormWithTheLengthWordAppended) {
    const Bytes plain = {1, 2, 3, 4, 5};
    const Bytes key = Text("key");
    // The first four bytes pack into 0x04030201, the fifth sits alone in a zero-padded word, and
    // the last word is the byte count, which happens to be 5 too.
    uint32_t v[3] = {0x04030201, 0x00000005, 5};
    const uint32_t k[4] = {'k' | 'e' << 8 | 'y' << 16, 0, 0, 0};
    Btea(v, 3, k);
    const Bytes sealed = XXT::Encrypt(plain, key);
    ASSERT_EQ(sealed.size(), 12u);
    for (int i = 0; i < 3; ++i) {
        // The top byte is widened before its shift because a uint8_t promotes to signed int, where
        // a value of 0x80 or more shifted by 24 would not fit.
        const uint32_t word = sealed[4 * i] | sealed[4 * i + 1] << 8 | sealed[4 * i + 2] << 16 |
                              static_cast<uint32_t>(sealed[4 * i + 3]) << 24;
        EXPECT_EQ(word, v[i]) << i;
    }
}

TEST(XXT, KeyIsZeroPaddedAndOnly16BytesMatter) {
    const Bytes plain = Text("local x = 1");
    Bytes padded = Text("5qe");
    padded.resize(16, 0);
    EXPECT_EQ(XXT::Encrypt(plain, Text("5qe")), XXT::Encrypt(plain, padded));
    const Bytes sixteen = Text("0123456789abcdef");
    EXPECT_EQ(XXT::Encrypt(plain, sixteen), XXT::Encrypt(plain, Text("0123456789abcdefIGNORED")));
    EXPECT_NE(XXT::Encrypt(plain, Text("5qe")), XXT::Encrypt(plain, Text("5qf")));
}

TEST(XXT, EmptyInputIsReturnedUnchanged) {
    EXPECT_TRUE(XXT::Encrypt(Bytes{}, Text("k")).empty());
    const auto opened = XXT::Decrypt(Bytes{}, Text("k"));
    // Empty input gets no length word, and an engaged result holding no bytes must stay distinct
    // from the disengaged one that means refusal.
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->empty());
}

TEST(XXT, RefusesInputThatCannotBeEncipheredData) {
    const Bytes key = Text("5qe");
    const Bytes sealed = XXT::Encrypt(Text("hello world"), key);  // 16 bytes
    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes recordedTooLong(8, 0);
    {
        // Enciphered under the same key the test deciphers with, so only the comparison of the
        // recorded length with the remaining data can refuse it.
        uint32_t v[2] = {0, 5};  // 5 bytes recorded, only 4 available
        const uint32_t k[4] = {'5' | 'q' << 8 | 'e' << 16, 0, 0, 0};
        Btea(v, 2, k);
        for (int i = 0; i < 8; ++i) {
            recordedTooLong[i] = static_cast<uint8_t>(v[i / 4] >> (8 * (i % 4)));
        }
    }
    // Four bytes are whole words but leave no room for both data and a length word; the cut copy
    // of sealed has 15 bytes.
    const std::vector<Case> cases = {
        {"4 bytes", Bytes(4, 1)},
        {"7 bytes", Bytes(7, 1)},
        {"not a multiple of 4", Bytes(sealed.begin(), sealed.end() - 1)},
        {"recorded length beyond the data", recordedTooLong},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(XXT::Decrypt(c.data, key).has_value()) << c.what;
    }
    // A wrong key almost always deciphers a length far beyond the data.
    int accepted = 0;
    for (int i = 0; i < 50; ++i) {
        accepted += XXT::Decrypt(sealed, Text("wrong" + std::to_string(i))).has_value() ? 1 : 0;
    }
    // The fifty keys are fixed strings, so the count is the same on each run; one chance
    // acceptance is tolerated.
    EXPECT_LE(accepted, 1);
}

TEST(XXT, CurrentKeyIsTheDefaultUntilSet) {
    EXPECT_FALSE(XXT::DefaultKeyString().empty());
    const Bytes plain = Text("print('hi')");
    // Relies on no earlier test having left another key set.
    EXPECT_EQ(XXT::Encrypt(plain), XXT::Encrypt(plain, Text(XXT::DefaultKeyString())));
    XXT::SetKeyString("other");
    EXPECT_EQ(XXT::getKey(), Text("other"));
    EXPECT_EQ(*XXT::Decrypt(XXT::Encrypt(plain, Text("other"))), plain);
    XXT::SetKeyString(XXT::DefaultKeyString());
}

}  // namespace

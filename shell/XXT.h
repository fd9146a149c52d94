#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The script cipher: XXTEA (Corrected Block TEA) over a whole byte array, with the plain
// length carried in one extra enciphered word. The Lua loader deciphers every script with it;
// tvpack enciphers with the same key. The default key text is a build setting
// (TV_XXT_DEFAULT_KEY, "5qe" unless configured otherwise).
class XXT {
  public:
    using Bytes = std::vector<uint8_t>;
    using KeyWords = std::array<uint32_t, 4>;

    // With the current key (getKey()).
    static Bytes Encrypt(std::span<const uint8_t> data);
    static std::optional<Bytes> Decrypt(std::span<const uint8_t> data);

    // With explicit key bytes; only the first 16 matter, fewer are padded with zeros.
    // An empty array is returned unchanged by both.
    static Bytes Encrypt(std::span<const uint8_t> data, std::span<const uint8_t> key);
    // Nothing when the input cannot be enciphered data: fewer than 8 bytes, a length that is
    // not a multiple of 4, or a recorded length beyond the data (what a wrong key gives).
    static std::optional<Bytes> Decrypt(std::span<const uint8_t> data, std::span<const uint8_t> key);

    static void SetKeyString(std::string_view key);
    // The key set by SetKeyString, otherwise the default key text's bytes.
    static Bytes getKey();
    static const std::string& DefaultKeyString();

    // The published routine on words, in place; fewer than 2 words are left unchanged.
    static void EncryptWords(uint32_t* v, size_t n, const KeyWords& k);
    static void DecryptWords(uint32_t* v, size_t n, const KeyWords& k);
    static KeyWords PrepareKey(std::span<const uint8_t> key);
};

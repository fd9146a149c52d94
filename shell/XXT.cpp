#include "shell/XXT.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <stdexcept>

#ifndef TV_XXT_DEFAULT_KEY
#define TV_XXT_DEFAULT_KEY "5qe"
#endif

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

std::mutex& KeyMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<XXT::Bytes>& CustomKey() {
    static std::optional<XXT::Bytes> key;
    return key;
}

// Word form: little-endian words, the last one zero-padded.
std::vector<uint32_t> ToWords(std::span<const uint8_t> bytes, size_t extraWords) {
    std::vector<uint32_t> words((bytes.size() + 3) / 4 + extraWords, 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (!bytes.empty()) {
            std::memcpy(words.data(), bytes.data(), bytes.size());
        }
    } else {
        for (size_t i = 0; i < bytes.size(); ++i) {
            words[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
        }
    }
    return words;
}

XXT::Bytes ToBytes(const uint32_t* words, size_t byteCount) {
    XXT::Bytes out(byteCount);
    if constexpr (std::endian::native == std::endian::little) {
        if (byteCount != 0) {
            std::memcpy(out.data(), words, byteCount);
        }
    } else {
        for (size_t i = 0; i < byteCount; ++i) {
            out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
        }
    }
    return out;
}

inline uint32_t Mix(uint32_t sum, uint32_t y, uint32_t z, uint32_t key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key ^ z));
}

}  // namespace

const std::string& XXT::DefaultKeyString() {
    static const std::string key = TV_XXT_DEFAULT_KEY;
    return key;
}

void XXT::SetKeyString(std::string_view key) {
    std::lock_guard lock(KeyMutex());
    CustomKey() = Bytes(key.begin(), key.end());
}

XXT::Bytes XXT::getKey() {
    std::lock_guard lock(KeyMutex());
    if (CustomKey()) {
        return *CustomKey();
    }
    const std::string& text = DefaultKeyString();
    return Bytes(text.begin(), text.end());
}

XXT::KeyWords XXT::PrepareKey(std::span<const uint8_t> key) {
    KeyWords k{0, 0, 0, 0};
    const size_t n = key.size() < 16 ? key.size() : 16;
    for (size_t i = 0; i < n; ++i) {
        k[i / 4] |= static_cast<uint32_t>(key[i]) << (8 * (i % 4));
    }
    return k;
}

void XXT::EncryptWords(uint32_t* v, size_t n, const KeyWords& k) {
    if (n < 2) {
        return;
    }
    uint32_t rounds = 6 + static_cast<uint32_t>(52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        // The key word depends only on (p & 3) ^ e: fix the four for this round so the body
        // below indexes them by a constant.
        const uint32_t k0 = k[0 ^ e], k1 = k[1 ^ e], k2 = k[2 ^ e], k3 = k[3 ^ e];
        const size_t last = n - 1;
        size_t p = 0;
        for (; p + 4 <= last; p += 4) {
            z = v[p] += Mix(sum, v[p + 1], z, k0);
            z = v[p + 1] += Mix(sum, v[p + 2], z, k1);
            z = v[p + 2] += Mix(sum, v[p + 3], z, k2);
            z = v[p + 3] += Mix(sum, v[p + 4], z, k3);
        }
        for (; p < last; ++p) {
            const uint32_t keys[4] = {k0, k1, k2, k3};
            z = v[p] += Mix(sum, v[p + 1], z, keys[p & 3]);
        }
        const uint32_t keys[4] = {k0, k1, k2, k3};
        z = v[last] += Mix(sum, v[0], z, keys[last & 3]);
    }
}

void XXT::DecryptWords(uint32_t* v, size_t n, const KeyWords& k) {
    if (n < 2) {
        return;
    }
    const uint32_t rounds = 6 + static_cast<uint32_t>(52 / n);
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    const size_t last = n - 1;
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        const uint32_t kk[4] = {k[0 ^ e], k[1 ^ e], k[2 ^ e], k[3 ^ e]};
        uint32_t z;
        size_t p = last;
        // Single steps down to an index of the form 4m + 3, then groups of four whose key
        // indexes are constants, then the last few single steps down to 1.
        for (; p > 0 && (p & 3) != 3; --p) {
            z = v[p - 1];
            y = v[p] -= Mix(sum, y, z, kk[p & 3]);
        }
        for (; p >= 4; p -= 4) {
            z = v[p - 1];
            y = v[p] -= Mix(sum, y, z, kk[3]);
            z = v[p - 2];
            y = v[p - 1] -= Mix(sum, y, z, kk[2]);
            z = v[p - 3];
            y = v[p - 2] -= Mix(sum, y, z, kk[1]);
            z = v[p - 4];
            y = v[p - 3] -= Mix(sum, y, z, kk[0]);
        }
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mix(sum, y, z, kk[p & 3]);
        }
        z = v[last];
        y = v[0] -= Mix(sum, y, z, kk[0]);
        sum -= kDelta;
    }
}

XXT::Bytes XXT::Encrypt(std::span<const uint8_t> data) {
    return Encrypt(data, getKey());
}

std::optional<XXT::Bytes> XXT::Decrypt(std::span<const uint8_t> data) {
    return Decrypt(data, getKey());
}

XXT::Bytes XXT::Encrypt(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    if (data.empty()) {
        return {};
    }
    if (data.size() > UINT32_MAX) {
        throw std::length_error("XXT.Encrypt: data longer than its 32-bit length word can record");
    }
    std::vector<uint32_t> v = ToWords(data, 1);
    v.back() = static_cast<uint32_t>(data.size());
    EncryptWords(v.data(), v.size(), PrepareKey(key));
    return ToBytes(v.data(), v.size() * 4);
}

std::optional<XXT::Bytes> XXT::Decrypt(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    if (data.empty()) {
        return Bytes{};
    }
    if (data.size() < 8 || data.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<uint32_t> v = ToWords(data, 0);
    DecryptWords(v.data(), v.size(), PrepareKey(key));
    const uint32_t length = v.back();
    if (length > 4 * (v.size() - 1)) {
        return std::nullopt;
    }
    return ToBytes(v.data(), length);
}

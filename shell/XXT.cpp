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

// The words being enciphered, in place: an array of words, or the bytes of the result itself taken
// a little-endian word at a time. Working in the result saves a second buffer and a copy (the
// cipher then touches the memory a plain C routine does); the loads and stores go through memcpy,
// which the compiler turns into plain moves.
struct WordArray {
    uint32_t* words;
    uint32_t operator[](size_t i) const { return words[i]; }
    void Set(size_t i, uint32_t word) const { words[i] = word; }
};

struct LittleEndianBytes {
    uint8_t* bytes;
    uint32_t operator[](size_t i) const {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::big) {
            word = __builtin_bswap32(word);
        }
        return word;
    }
    void Set(size_t i, uint32_t word) const {
        if constexpr (std::endian::native == std::endian::big) {
            word = __builtin_bswap32(word);
        }
        std::memcpy(bytes + 4 * i, &word, 4);
    }
};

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

namespace {

template <class Words>
void Encipher(Words v, size_t n, const XXT::KeyWords& k) {
    if (n < 2) {
        return;
    }
    uint32_t rounds = 6 + static_cast<uint32_t>(52 / n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    const auto step = [&](size_t p, uint32_t y, uint32_t key) {
        z = v[p] + Mix(sum, y, z, key);
        v.Set(p, z);
    };
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        // The key word depends only on (p & 3) ^ e: fix the four for this round so the body
        // below indexes them by a constant.
        const uint32_t kk[4] = {k[0 ^ e], k[1 ^ e], k[2 ^ e], k[3 ^ e]};
        const size_t last = n - 1;
        size_t p = 0;
        for (; p + 4 <= last; p += 4) {
            step(p, v[p + 1], kk[0]);
            step(p + 1, v[p + 2], kk[1]);
            step(p + 2, v[p + 3], kk[2]);
            step(p + 3, v[p + 4], kk[3]);
        }
        for (; p < last; ++p) {
            step(p, v[p + 1], kk[p & 3]);
        }
        step(last, v[0], kk[last & 3]);
    }
}

template <class Words>
void Decipher(Words v, size_t n, const XXT::KeyWords& k) {
    if (n < 2) {
        return;
    }
    const uint32_t rounds = 6 + static_cast<uint32_t>(52 / n);
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    const size_t last = n - 1;
    const auto step = [&](size_t p, uint32_t z, uint32_t key) {
        y = v[p] - Mix(sum, y, z, key);
        v.Set(p, y);
    };
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        const uint32_t kk[4] = {k[0 ^ e], k[1 ^ e], k[2 ^ e], k[3 ^ e]};
        size_t p = last;
        // Single steps down to an index of the form 4m + 3, then groups of four whose key
        // indexes are constants, then the last few single steps down to 1.
        for (; p > 0 && (p & 3) != 3; --p) {
            step(p, v[p - 1], kk[p & 3]);
        }
        for (; p >= 4; p -= 4) {
            step(p, v[p - 1], kk[3]);
            step(p - 1, v[p - 2], kk[2]);
            step(p - 2, v[p - 3], kk[1]);
            step(p - 3, v[p - 4], kk[0]);
        }
        for (; p > 0; --p) {
            step(p, v[p - 1], kk[p & 3]);
        }
        step(0, v[last], kk[0]);
        sum -= kDelta;
    }
}

}  // namespace

void XXT::EncryptWords(uint32_t* v, size_t n, const KeyWords& k) {
    Encipher(WordArray{v}, n, k);
}

void XXT::DecryptWords(uint32_t* v, size_t n, const KeyWords& k) {
    Decipher(WordArray{v}, n, k);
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
    const size_t n = (data.size() + 3) / 4 + 1;
    Bytes out;
    out.reserve(4 * n);
    out.assign(data.begin(), data.end());
    out.resize(4 * n);  // the last word's padding and the length word, zeroed
    const LittleEndianBytes words{out.data()};
    words.Set(n - 1, static_cast<uint32_t>(data.size()));
    Encipher(words, n, PrepareKey(key));
    return out;
}

std::optional<XXT::Bytes> XXT::Decrypt(std::span<const uint8_t> data, std::span<const uint8_t> key) {
    if (data.empty()) {
        return Bytes{};
    }
    if (data.size() < 8 || data.size() % 4 != 0) {
        return std::nullopt;
    }
    const size_t n = data.size() / 4;
    Bytes out(data.begin(), data.end());
    const LittleEndianBytes words{out.data()};
    Decipher(words, n, PrepareKey(key));
    const uint32_t length = words[n - 1];
    if (length > 4 * (n - 1)) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

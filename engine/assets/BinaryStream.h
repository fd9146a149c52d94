#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// Little-endian writer for the engine's binary asset payloads (meshes, skeletons, clips).
// Values are copied as they lie in memory: the formats are defined little-endian and every
// machine the engine targets is, which a static_assert in the codecs pins down.
class BinaryWriter {
  public:
    template <typename T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        out_.insert(out_.end(), bytes, bytes + sizeof(T));
    }
    template <typename T>
    void PutArray(std::span<const T> values) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
        out_.insert(out_.end(), bytes, bytes + values.size_bytes());
    }
    // A 32-bit byte count, then the UTF-8 bytes.
    void PutString(std::string_view text) {
        Put(static_cast<std::uint32_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
    }

    std::vector<std::uint8_t>& bytes() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// The matching reader. Every read checks the bytes left first; after the first short read
// the reader stays failed and keeps the position where it ran out, so a decoder reads on and
// checks ok() where it suits it, and sizes arrays from counts only after Fits() said yes.
class BinaryReader {
  public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }

    // Whether count items of itemSize bytes are left, without overflow for any count.
    bool Fits(std::uint64_t count, std::uint64_t itemSize) const {
        return ok_ && (itemSize == 0 || count <= remaining() / itemSize);
    }

    template <typename T>
    T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (Take(sizeof(T))) {
            std::memcpy(&value, bytes_.data() + position_ - sizeof(T), sizeof(T));
        }
        return value;
    }
    template <typename T>
    bool GetArray(std::vector<T>& out, std::uint64_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Fits(count, sizeof(T))) {
            ok_ = false;
            return false;
        }
        out.resize(static_cast<std::size_t>(count));
        if (out.empty()) {
            return true;  // memcpy must not see the null data() of an empty vector
        }
        std::memcpy(out.data(), bytes_.data() + position_, out.size() * sizeof(T));
        position_ += out.size() * sizeof(T);
        return true;
    }
    std::string GetString() {
        const auto size = Get<std::uint32_t>();
        if (!Take(size)) {
            return {};
        }
        return std::string(reinterpret_cast<const char*>(bytes_.data() + position_ - size), size);
    }

  private:
    bool Take(std::size_t size) {
        if (!ok_ || size > remaining()) {
            ok_ = false;
            return false;
        }
        position_ += size;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// Every payload starts with a four-letter tag and a 32-bit version.
inline void PutPayloadHeader(BinaryWriter& out, const char (&tag)[5], std::uint32_t version) {
    out.PutArray(std::span<const char>(tag, 4));
    out.Put(version);
}

// False with "not a <what> payload" or "<what> format version N is not supported".
inline bool CheckPayloadHeader(BinaryReader& in, const char (&tag)[5], std::uint32_t version,
                               std::string_view what, std::string& error) {
    char found[4] = {};
    for (char& c : found) {
        c = in.Get<char>();
    }
    if (!in.ok() || std::memcmp(found, tag, 4) != 0) {
        error = "not a " + std::string(what) + " payload (no " + std::string(tag, 4) + " header)";
        return false;
    }
    const auto seen = in.Get<std::uint32_t>();
    if (!in.ok() || seen != version) {
        error = std::string(what) + " format version " + std::to_string(seen) + " is not supported";
        return false;
    }
    return true;
}

}  // namespace engine

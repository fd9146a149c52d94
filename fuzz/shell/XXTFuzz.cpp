// XXT.Decrypt on arbitrary input and key: a result or nothing, never an over-read; and
// enciphering then deciphering any input gives it back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shell/XXT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t keyLength = data[0] % 20;
    if (size < 1 + keyLength) {
        return 0;
    }
    const std::span<const uint8_t> key(data + 1, keyLength);
    const std::span<const uint8_t> input(data + 1 + keyLength, size - 1 - keyLength);

    if (const auto plain = XXT::Decrypt(input, key)) {
        if (plain->size() > input.size()) {
            std::abort();
        }
    }
    const auto sealed = XXT::Encrypt(input, key);
    const auto opened = XXT::Decrypt(sealed, key);
    if (!opened || !std::equal(opened->begin(), opened->end(), input.begin(), input.end())) {
        std::abort();
    }
    return 0;
}

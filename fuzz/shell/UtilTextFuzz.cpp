// The script-facing text readers on arbitrary input: Base64 decoding gives bytes or a clean
// refusal and re-encodes to an equivalent text; number conversions give a value or a typed
// error, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/Tools.h"
#include "shell/Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto decoded = Tools::DecodeBytes(text)) {
        const std::string again = Tools::EncodeBytes(*decoded);
        auto twice = Tools::DecodeBytes(again);
        if (!twice || *twice != *decoded) {
            std::abort();
        }
    }
    const std::span<const uint8_t> bytes(data, size);
    if (Tools::DecodeBytes(Tools::EncodeBytes(bytes)) != std::vector<uint8_t>(bytes.begin(), bytes.end())) {
        std::abort();
    }

    const TvFramework::ScriptValue value{std::string(text)};
    try {
        (void)TvFramework::Util::Int(value);
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
    try {
        (void)TvFramework::Util::Long(value);
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
    try {
        (void)TvFramework::Util::Float(value);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}

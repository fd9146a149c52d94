#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace engine {

// The hash of tables keyed by std::string that are searched with a string_view (pair it with
// std::equal_to<>), so a lookup by a name that is not a std::string builds none.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// The deepest nesting of arrays and objects any JSON we read may have. Far beyond what a node
// template (two levels per node, 200 nodes at most) or any other document of ours needs, and
// far short of what the recursive parts of the JSON library (copy, compare, dump) and our own
// tree walkers can take on a thread's stack.
inline constexpr int kJsonMaxDepth = 512;

// Every JSON text from outside goes through these, so a document nested 10^5 deep is refused
// while it is read, before anything recursive sees it. `error` gets one short line: a parse
// error without the library's tag, or the nesting limit; never more than a few hundred bytes of
// the input. The out value is left null on failure.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = kJsonMaxDepth);
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error,
               int maxDepth = kJsonMaxDepth);
// Checks the text as ParseJson would, without building anything.
bool CheckJson(std::string_view text, std::string& error, int maxDepth = kJsonMaxDepth);

// A value for an error message, bounded whatever it holds: scalars as JSON with long strings
// cut, arrays and objects by their kind and size.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxLength = 60);

}  // namespace engine

#pragma once

#include <string_view>

namespace DaxFramework {

// The networking library's log facade. It writes the same lines as the shell's L class
// (debug as plain info, info prefixed "[info]") without depending on the shell.
class NetLog {
  public:
    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);
};

}  // namespace DaxFramework

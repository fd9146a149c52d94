#pragma once

#include <string_view>

// The networking library's log facade: plain, "[info]"-tagged, warning and error lines.
class L {
  public:
    static void Debug(std::string_view msg);
    static void Info(std::string_view msg);
    static void Warn(std::string_view msg);
    static void Error(std::string_view msg);
};

#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/tvpack/PackProducer.h"

namespace tvpack {

// Replacements a caller may plug in (tests); empty members take the built-in behaviour.
struct CliHooks {
    LuaBundleWriter luaBundleWriter;
};

// The whole command line after the program name; returns the process exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks = {});

std::string HelpText();

}  // namespace tvpack

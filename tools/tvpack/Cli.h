#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/tvpack/PackProducer.h"

namespace tvpack {

// Hooks the front end fills in from libraries linked beside tvpack_lib.
struct CliHooks {
    LuaBundleWriter luaBundleWriter;
};

// The whole command line after the program name; returns the process exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks = {});

std::string HelpText();

}  // namespace tvpack

// tvpack: the content packer's command line; the work is in tvpack_lib.
#include <iostream>
#include <string>
#include <vector>

#include "tools/tvpack/Cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tvpack::RunCli(args, std::cout, std::cerr);
}

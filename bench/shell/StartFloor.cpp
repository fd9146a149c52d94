// tv_start_floor: the floor of a C++ program's start, for compare_start.sh: it links the C++
// runtime and nothing else, and answers --help as the tools do.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string name = argc > 0 ? argv[0] : "tv_start_floor";
    std::cout << "usage: " << name << " [--help]\n  prints this text and exits\n";
    return 0;
}

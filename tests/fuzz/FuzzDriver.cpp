// Runs a fuzz target without a fuzzing engine: over the files named on the command line, and over
// `--random N` inputs made by a fixed-seed generator, so that the same inputs run on every build.

#include "tests/fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

namespace {

int RunRandomInputs(long count) {
    std::mt19937_64 generator(0xC1DE'4A11ull);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 1024);
    std::vector<uint8_t> input;
    for (long i = 0; i < count; ++i) {
        input.resize(length(generator));
        for (uint8_t& b : input) {
            b = static_cast<uint8_t>(byte(generator));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--random" && i + 1 < argc) {
            RunRandomInputs(std::strtol(argv[++i], nullptr, 10));
            continue;
        }
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "fuzz driver: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> input{std::istreambuf_iterator<char>(file), {}};
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}

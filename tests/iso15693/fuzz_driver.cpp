// Runs the fuzz target without libFuzzer: the empty input, then pseudo-random inputs from a
// fixed seed, half of them built from the pieces replies are made of, so every run is the same.
// Usage: fuzz_iso15693_decoders [inputs], and the same for every target built with it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

// Each target names itself in its report.
#ifndef TALVEN_FUZZ_TARGET
#define TALVEN_FUZZ_TARGET "fuzz_iso15693_decoders"
#endif

namespace {

constexpr unsigned kSeed = 15693;
constexpr long kDefaultInputs = 20000;
constexpr std::size_t kMaxInputBytes = 2100; // a little past what a reply array holds

std::string RandomBytes(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> length(0, kMaxInputBytes);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input(length(random), '\0');
    for (char& c : input)
        c = static_cast<char>(byte(random));
    return input;
}

std::string StructuredReply(std::mt19937& random) {
    static const std::vector<std::string> kPieces{"[",
                                                  "]",
                                                  ",",
                                                  "z",
                                                  "Z",
                                                  "[]",
                                                  "[z,",
                                                  "0",
                                                  "7",
                                                  "A",
                                                  "f",
                                                  "1A",
                                                  "00",
                                                  "0F",
                                                  "E0",
                                                  "0807060504030201",
                                                  "E007000012345678",
                                                  "000F",
                                                  "000E",
                                                  "0001",
                                                  "\r\n",
                                                  " ",
                                                  "G",
                                                  "\xff"};
    std::uniform_int_distribution<std::size_t> pieces(0, 300);
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    std::string input;
    for (std::size_t n = pieces(random); n > 0 && input.size() < kMaxInputBytes; --n)
        input += kPieces[pick(random)];
    return input;
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

} // namespace

int main(int argc, char** argv) {
    const long inputs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : kDefaultInputs;
    std::mt19937 random(kSeed);

    Run(std::string());
    Run(std::string(4096, '['));
    Run(std::string(4096, 'A'));
    for (long i = 0; i < inputs; ++i)
        Run(i % 2 == 0 ? StructuredReply(random) : RandomBytes(random));
    std::printf(TALVEN_FUZZ_TARGET ": %ld inputs passed\n", inputs + 3);
    return 0;
}

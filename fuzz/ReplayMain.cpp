// The normal build's stand-in for libFuzzer's driver: runs every saved input
// (the seed corpus and the crashes kept as regressions) through a target once.
// Each argument is a file or a folder of files; a folder that does not exist
// is skipped, but a run that replays nothing at all fails.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {
namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const fs::path &argument)
{
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_regular_file(argument, error)) {
        inputs.push_back(argument);
    } else if (fs::is_directory(argument, error)) {
        for (const fs::directory_entry &entry : fs::directory_iterator(argument, error)) {
            // Dot files are notes beside the inputs, not inputs.
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::vector<uint8_t> ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path &input : Inputs(argv[i])) {
            // Named first, so that a crash names its input.
            std::fprintf(stderr, "replay %s\n", input.c_str());
            const std::vector<uint8_t> bytes = ReadAll(input);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}

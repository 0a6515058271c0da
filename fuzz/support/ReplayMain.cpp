// The main of the fuzz targets in the ordinary build: the target named first
// on the command line takes every file named after it, or found in a folder
// named there, once through its entry, the way libFuzzer hands an input over.
// A crash or an abort in the target fails the run; a file that cannot be read
// fails it too.
#include "fuzz/support/ReplayTargets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

bool Collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        return !ec;
    }
    if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
        return true;
    }
    return false;
}

const qx::fuzz::ReplayTarget* FindTarget(std::string_view name)
{
    for (const auto* target = qx::fuzz::kReplayTargets; target->name; ++target)
        if (name == target->name)
            return target;
    return nullptr;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...\ntargets:\n", program);
    for (const auto* target = qx::fuzz::kReplayTargets; target->name; ++target)
        std::fprintf(stderr, "  %s\n", target->name);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage(argv[0]);
    const auto* target = FindTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return Usage(argv[0]);
    }
    // The target sees the command line without its own name, as its fuzzer would.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = argc - 1;
    char** values = arguments.data();

    std::vector<std::filesystem::path> files;
    for (int i = 1; i < count; ++i) {
        if (!Collect(values[i], files)) {
            std::fprintf(stderr, "cannot read %s\n", values[i]);
            return 2;
        }
    }
    if (files.empty())
        return Usage(argv[0]);
    // Sorted, so that a failing run is the same on every machine.
    std::sort(files.begin(), files.end());
    if (target->initialize)
        target->initialize(&count, &values);
    for (const auto& file : files) {
        // The name goes out before the input runs: a crash leaves it as the last line.
        std::fprintf(stderr, "%s\n", file.filename().c_str());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        // A copy of exactly the input's size, so that a read past its end is one
        // the sanitizer build sees; never a null pointer, as with libFuzzer.
        const auto input = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), input.get());
        target->testOneInput(input.get(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", files.size());
    return 0;
}

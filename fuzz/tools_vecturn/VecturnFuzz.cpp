// The console vector converter on arbitrary input: the first byte picks MCL to AI, MCL to
// SVG or the SVG wrapper, the rest is the input file. Whatever the bytes, the run ends with a
// code, reads nothing outside its data and leaks nothing.
#include "tools/converter/Vecturn.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
const std::string& VecturnFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/qxfuzz-vecturn-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string in = VecturnFolder() + "/in";
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    const char* kinds[][2] = {{"MCL", "AI"}, {"MCL", "SVG"}, {"SVG", "SVG"}};
    const auto& kind = kinds[data[0] % 3];
    std::FILE* sink = std::fopen("/dev/null", "w");
    Vecturn converter(stdin, sink, sink);
    converter.Run({"Vecturn", "-m", "EXE", "-fi", kind[0], "-fo", kind[1], "-sx", "2", "-i", in, "-o",
                   VecturnFolder() + "/out"});
    std::fclose(sink);
    return 0;
}

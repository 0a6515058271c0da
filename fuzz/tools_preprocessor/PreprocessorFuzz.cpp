// The import pre-processor's readers of outside text: the first byte picks the bounding-box
// scan (after the line-end conversion), the DXF extents or the identify size line; the rest
// is the file. Each returns a flag and touches nothing outside its data.
#include "tools/preprocessor/Form1.h"
#include "tools/preprocessor/ProcessRunner.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
class NoPrograms : public IProcessRunner {
public:
    int Run(const std::vector<std::string>&, const std::string&, const std::string&) override { return -1; }
};

const std::string& PreprocessorFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/qxfuzz-eposculp-XXXXXX";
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
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 3 == 2) {
        double w = 0, h = 0;
        std::string format;
        ParseGeometryLine(text, w, h, format);
        return 0;
    }
    const std::string file = PreprocessorFolder() + "/in";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    EposculpSetup setup;
    setup.logPath = "/dev/null";
    NoPrograms runner;
    Form1 form(setup, runner);
    form.m_sOutput = PreprocessorFolder() + "/out";
    if (data[0] % 3 == 0) {
        form.ConvertToDosLineEnds(file);
        form.ScanBoundingBox(file, 2);
    } else {
        form.ReadDxfExtents(file);
    }
    return 0;
}

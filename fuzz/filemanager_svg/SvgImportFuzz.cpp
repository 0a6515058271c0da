// SVG drawings as users hand them in. The first byte chooses: the rest as path data
// through both converters' path parsers, as a transform attribute, or as a whole file
// through the importer with both converters (their Finish stores nothing). Reading must
// end, stay within the input and keep the transform stack balanced.
#include "app/filemanager/svg/CSVG2QXLang.h"
#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/filemanager/svg/CSVG2QXLogo.h"
#include "app/filemanager/svg/CSVGImporter.h"
#include "app/filemanager/svg/SvgErrorSink.h"
#include "fuzz/support/ScratchPath.h"

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class Logo : public CSVG2QXLogo {
public:
    Logo() : CSVG2QXLogo(nullptr, "F") {}
    bool Finish() override { return false; }
    using CSVG2QXLogo::ParseTransform;
};

// A client without a database: the converter never stores (Finish is replaced).
CDatabaseClient& NoDatabase()
{
    static qx::UiHooks hooks;
    static CDatabaseClient client(hooks);
    return client;
}

class Lang : public CSVG2QXLang {
public:
    Lang() : CSVG2QXLang(NoDatabase(), "F") {}
    bool Finish() override { return false; }
};

void FuzzPathData(std::string_view data)
{
    Logo logo;
    CSVGLogoPathParser logoParser(logo);
    logoParser.Parse(data);
    Lang lang;
    CSVGLangPathParser langParser(lang);
    langParser.Parse(data);
}

void FuzzTransform(std::string_view text)
{
    Logo logo;
    qx::diagram::Xform transform;
    logo.ParseTransform({{"transform", std::string(text)}}, transform);
}

void FuzzFile(const std::uint8_t* data, std::size_t size)
{
    static const qx::fuzz::ScratchPath scratch(qx::fuzz::ScratchPath::Kind::File, "qx-fuzz-svg", ".svg");
    const std::string& path = scratch.path();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CSVGImporter importer(path);
    int error = 0;
    Logo logo;
    importer.Import(logo, error);
    Lang lang;
    importer.Import(lang, error);
    if (!logo.GetTransformStack().IsEmpty() || !lang.GetTransformStack().IsEmpty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::svg::SetErrorSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        FuzzPathData(rest);
        break;
    case 1:
        FuzzTransform(rest);
        break;
    default:
        FuzzFile(data + 1, size - 1);
        break;
    }
    return 0;
}

// Argument texts of any bytes for the template, image and font imports, ImportAi's
// file-and-density tail and the converter options: each reader answers a code without
// reading outside the bytes, and what it accepts holds what it promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/remote/CommandV1.h"
#include "app/remote/ConverterOptions.h"
#include "app/remote/RemoteSettings.h"

namespace {

// Aborting rather than using assert keeps the check in builds that define NDEBUG, and the fuzzer
// records the abort as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool HasBlank(const std::string& word) { return word.find_first_of(" \t\r\n\f\v") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The fixed prefix puts the input in the argument position, so the fuzzer need not discover
    // the framing first.
    const std::string message = ":Command:" + text;
    CommandV1 command;
    if (command.SplitCommand(message.data(), message.size()) == 0) {
        CommandV1::CreateTemplateArgs created;
        if (command.ParseCreateTemplate(created) == 0)
            Require(CommandV1::CheckObjectName(created.name, false) && (created.overwrite == 0 || created.overwrite == 1));
        // The parsers share the command's cursor; without this reset the image import would start
        // where the template parser stopped.
        command.ResetCursor();
        CommandV1::ImageImportArgs image;
        // The callback accepts any non-empty name unchanged, so acceptance here does not depend on
        // files on disk.
        const int imageCode = command.ParseImageImport(image, [](std::string& file) { return !file.empty(); });
        if (imageCode == 0) {
            const int intensity = CommandV1::ToInt(image.intensity);
            Require(intensity >= 0 && intensity <= 256 && !image.file.empty());
        }
        command.ResetCursor();
        CommandV1::FontImportArgs font;
        // A style needs a glyph set, but both may be empty.
        if (command.ParseFontImport(font) == 0)
            Require(!font.file.empty() && (font.style.empty() || !font.glyphSet.empty()));
    }

    std::string file;
    int density = 0;
    const int code = CommandV1::SplitImportAiTail(text, file, density);
    // Density starts at 0, which fails this check, so every code except 16 must come with -1 or a
    // value from 1200 to 10000.
    Require(code == 16 || density == -1 || (density >= 1200 && density <= 10000));
    Require(code != 0 || file.size() <= text.size());

    const qx::remote::ConverterOptions options(qx::remote::RemoteSettings::kDefaultConverterOptions);
    if (const auto words = options.Check(text)) {
        for (const std::string& word : *words)
            Require(!word.empty() && !HasBlank(word));
        // Normalising must be idempotent: a second pass that refuses its own output or changes it
        // aborts.
        const auto joined = options.Normalised(text);
        Require(joined && options.Normalised(*joined) == joined);
    }
    return 0;
}

// The handlers of the file-import commands: each reads its arguments, tests the object
// name and the file on the server thread and calls one import of the session's executor.
// Files must lie under the configured roots; converter options must be on the allow-list.
#include <string>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/ConverterOptions.h"
#include "app/remote/IImportCommands.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "app/remote/RemotePathPolicy.h"
#include "app/remote/internal/HandlerReplies.h"

using namespace qx::remote::handlers;
using qx::remote::ConverterOptions;
using qx::remote::RemotePathPolicy;

namespace {

using Executor = CQuorvantixCommands;
using qx::remote::IImportCommands;

// The session's executor's import topic.
IImportCommands& Imports(InterfaceProtocolV1& connection) { return connection.GetExecutor()->Imports(); }

// Both limits are themselves accepted. They apply only to a density the client sends, so the -1
// that stands for "none given" never meets this test.
constexpr int kMinDensity = 1200;
constexpr int kMaxDensity = 10000;
constexpr int kMaxIntensity = 256;

// An optional sign and digits only.
bool IsWholeNumber(std::string_view text)
{
    // A sign moves the start to 1, so the size test refuses both an empty text (0 == 0) and a lone
    // "-" (1 == 1).
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// The order of the tests decides which error a client sees when several arguments are bad: missing
// fields, then density, name, file and last the converter options.
bool ImportAi(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, script;
    // Besides having both fields, the arguments must be at least two characters longer than the
    // name.
    if (!command.NextField(name) || command.GetArguments().size() < name.size() + 2 || !command.NextField(script))
        return SendRefusal(connection, Executor::qxcCommandError);
    const std::string_view tail = command.RawTail();
    if (tail.empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    std::string file;
    int density = -1;
    // Splitting comes before the path test because the tail may still carry ":density", which must
    // not reach the path policy as part of the file name.
    if (const int result = CommandV1::SplitImportAiTail(tail, file, density); result != 0)
        return SendRefusal(connection, result);
    if (!CommandV1::CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    const auto path = RemotePathPolicy(connection.GetSettings()).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    // The executor receives the normalised options, not the text the client sent; refused options
    // answer the same error as a missing field.
    const auto options = ConverterOptions(connection.GetSettings().converterOptions).Normalised(script);
    if (!options)
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, Imports(connection).ImportAi(name, *options, *path, density));
}

// Same order of tests as ImportAi, but this command has no density: the whole tail is the file, so
// a ":3000" at its end stays part of the path.
bool ImportTrace(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, script;
    if (!command.NextField(name) || !command.NextField(script))
        return SendRefusal(connection, Executor::qxcCommandError);
    const std::string_view file = command.RawTail();
    if (file.empty())
        return SendRefusal(connection, Executor::qxcCommandError);
    if (!CommandV1::CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    const auto path = RemotePathPolicy(connection.GetSettings()).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    const auto options = ConverterOptions(connection.GetSettings().converterOptions).Normalised(script);
    if (!options)
        return SendRefusal(connection, Executor::qxcCommandError);
    return SendResult(connection, Imports(connection).ImportTrace(name, *options, *path));
}

// The import to call is a template argument, so each instantiation is an ordinary function that
// can be registered as a handler. Calls through the member pointer are still virtual and reach the
// executor's override.
template <int (IImportCommands::*Operation)(const std::string&, const std::string&, const std::string&,
                                     const std::string&)>
bool ImportImage(CommandV1& command, InterfaceProtocolV1& connection)
{
    CommandV1::ImageImportArgs args;
    const RemotePathPolicy policy(connection.GetSettings());
    // On success the received file is replaced by the path the policy returned, so args.file is
    // already the resolved path when the import is called below.
    const int result = command.ParseImageImport(args, [&policy](std::string& file) {
        auto path = policy.Readable(file);
        if (path)
            file = *path;
        return path.has_value();
    });
    if (result != 0)
        return SendRefusal(connection, result);
    // The import takes name, file, intensity, mode, while the request carries name, mode,
    // intensity, file. All four are strings, so the compiler would not notice a swap.
    return SendResult(connection, (Imports(connection).*Operation)(args.name, args.file, args.intensity, args.mode));
}

bool ImportTTF(CommandV1& command, InterfaceProtocolV1& connection)
{
    CommandV1::FontImportArgs args;
    if (const int result = command.ParseFontImport(args); result != 0)
        return SendRefusal(connection, result);
    // Not tested by the command: a font file that is missing or outside the roots is an
    // import that fails.
    const auto path = RemotePathPolicy(connection.GetSettings()).Readable(args.file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFontImportError);
    // Style and glyph set go in as non-const references, since the import may fill them in; they
    // may be empty here.
    return SendResult(connection, Imports(connection).ImportTTF(args.name, *path, args.style, args.glyphSet));
}

}  // namespace

// Splits "file" or "file:density". "D:/a.ai:3000" has its next colon at 7, giving "D:/a.ai" and
// 3000; "D:/a.ai" alone gives -1. "D:/a.ai:500" is refused, with density already overwritten but
// file untouched.
int CommandV1::SplitImportAiTail(std::string_view tail, std::string& file, int& density)
{
    // The first two characters are passed over: a drive letter's ':' is not a separator.
    const std::size_t colon = tail.size() > 2 ? tail.find(':', 2) : std::string_view::npos;
    if (colon == std::string_view::npos) {
        file.assign(tail);
        density = -1;
        return 0;
    }
    density = ToInt(tail.substr(colon + 1));
    if (density < kMinDensity || density > kMaxDensity)
        return Executor::qxcWrongValue;
    file.assign(tail.substr(0, colon));
    return 0;
}

// Returns 0 or the error to send. The file comes last and is read as the raw tail, so its own
// colons survive. fileOk may rewrite the string it is given.
int CommandV1::ParseImageImport(ImageImportArgs& args, const std::function<bool(std::string&)>& fileOk)
{
    if (!NextField(args.name) || !NextField(args.mode) || !NextField(args.intensity))
        return kMissingArgument;
    args.file = RawTail();
    // A bad name answers kMissingArgument here, not qxcInvalidName as in the handlers that check
    // the name themselves.
    if (args.file.empty() || !CheckObjectName(args.name, false))
        return kMissingArgument;
    // Tested before the intensity, so a request with both wrong reports the file.
    if (!fileOk(args.file))
        return Executor::qxcFileOpenError;
    // "-5" passes this test and is refused by the range below; "12a" stops here.
    if (!IsWholeNumber(args.intensity))
        return kMissingArgument;
    const int intensity = ToInt(args.intensity);
    // 0 and 256 are both valid, 257 is not. The number serves only this test: the import receives
    // the text.
    return intensity < 0 || intensity > kMaxIntensity ? kMissingArgument : 0;
}

int CommandV1::ParseFontImport(FontImportArgs& args)
{
    if (!NextField(args.name) || !CheckObjectName(args.name, false) || !NextField(args.file))
        return kMissingArgument;
    // Style and glyph set come as a pair or not at all: without a style the request is complete,
    // but a style must be followed by a glyph set.
    if (NextField(args.style) && !NextField(args.glyphSet))
        return kMissingArgument;
    return 0;
}

// Imports through ImportLogoFile; the tail is the file, with no options or density.
bool CommandV1::DoImportMCL(InterfaceProtocolV1& connection)
{
    std::string name;
    if (!NextField(name))
        return SendRefusal(connection, kMissingArgument);
    const std::string_view file = RawTail();
    if (file.empty())
        return SendRefusal(connection, kMissingArgument);
    if (!CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    const auto path = RemotePathPolicy(connection.GetSettings()).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    return SendResult(connection, Imports(connection).ImportLogoFile(name, *path));
}

namespace {

// Logo name (strict check, as the other imports) and an SVG file below the roots.
bool ImportSVG(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!command.NextField(name))
        return SendRefusal(connection, CommandV1::kMissingArgument);
    const std::string_view file = command.RawTail();
    if (file.empty())
        return SendRefusal(connection, CommandV1::kMissingArgument);
    if (!CommandV1::CheckObjectName(name, true))
        return SendRefusal(connection, Executor::qxcInvalidName);
    const auto path = RemotePathPolicy(connection.GetSettings()).Readable(file);
    if (!path)
        return SendRefusal(connection, Executor::qxcFileOpenError);
    return SendResult(connection, Imports(connection).ImportSVG(name, *path));
}

}  // namespace

namespace qx::remote::handlers {

// Ties the command names to their handlers; the names must match what clients send.
void RegisterImportCommands()
{
    CommandV1::RegisterHandler("ImportSVG", ImportSVG);
    CommandV1::RegisterHandler("ImportAi", ImportAi);
    // DoImportMCL is a member of the command, so a lambda gives it the same call form as the free
    // functions.
    CommandV1::RegisterHandler("ImportMCL", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return command.DoImportMCL(connection);
    });
    CommandV1::RegisterHandler("ImportBmp", ImportImage<&IImportCommands::ImportBmp>);
    CommandV1::RegisterHandler("ImportGif", ImportImage<&IImportCommands::ImportGif>);
    CommandV1::RegisterHandler("ImportTTF", ImportTTF);
    CommandV1::RegisterHandler("ImportTrace", ImportTrace);
}

}  // namespace qx::remote::handlers

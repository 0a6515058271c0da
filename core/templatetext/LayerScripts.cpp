// LAYER and the layer script files it writes.
#include "core/templatetext/LayerScripts.h"

#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PathHelpers.h"
#include "core/templatetext/CParser.h"

#include <cstdio>

namespace qx {

// The uid becomes a folder name in WriteLayerScript's path, so it has to be a single path
// component: 1 to 37 ASCII letters, digits, '_' or '-'. Dots and slashes are refused, so "../x"
// fails at its first character.
bool IsSafeScriptUid(std::string_view uid)
{
    if (uid.empty() || uid.size() > 37)
        return false;
    for (char c : uid) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Differs from the uid rule: no '-', no length limit, and an empty extension passes because the
// loop never runs. "tar.gz" is refused for its dot.
bool IsSafeScriptExtension(std::string_view extension)
{
    for (char c : extension) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace qx

namespace {

// A null database, a missing entry and an entry that is not a CTextString all give the empty
// string, so callers cannot tell these cases apart.
std::string EntryText(CPerDatabase* database, const char* name)
{
    if (database == nullptr)
        return {};
    auto* text = dynamic_cast<CTextString*>(database->GetEntry("LayerScript", name));
    return text != nullptr ? std::string(text->GetView()) : std::string();
}

}  // namespace

// Returns true only when the whole content was written and the file closed without error. The
// folder name comes from the context's uid, so the call must come before ParseLayer moves that uid
// into the record.
bool CParser::WriteLayerScript(const char* kind, const std::string& script, const std::string& header,
                               const std::string& footer, const std::string& extension)
{
    const CParseContext& ctx = *m_pContext;
    if (!m_iScriptOutput || !ctx.m_Uid)
        return false;
    const std::string& uid = *ctx.m_Uid;
    if (!qx::IsSafeScriptUid(uid) || !qx::IsSafeScriptExtension(extension)) {
        std::fprintf(stderr, "Layer script not written: refused uid or extension for the %s script\n", kind);
        return false;
    }
    std::string content;
    // A header that CheckHeader accepts loses its first line: "A\nB" contributes "B", and one
    // without a line feed contributes nothing. Any other header is taken whole.
    if (CheckHeader(header.c_str())) {
        const std::size_t lf = header.find('\n');
        if (lf != std::string::npos)
            content.append(header, lf + 1, std::string::npos);
    } else {
        content = header;
    }
    content += '\n';
    content += script;
    content += '\n';
    content += footer;
    content += "\n\n";

    // With uid "a1", kind "Start" and extension "sh" this gives a1/StartScript.sh below the custom
    // scripts directory.
    const std::string path =
        GetCustomScriptsDirectory() + "/" + uid + "/" + kind + "Script." + extension;
    if (!CreateFolderOfFile(path)) {
        std::fprintf(stderr, "Layer script not written: cannot create the folder of %s\n", path.c_str());
        return false;
    }
    // Binary mode keeps each '\n' a single byte on every platform; an existing file of that name
    // is overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
        // fclose stands first in the expression so that the file is closed even after a short
        // write. Its result counts too, because buffered bytes may fail to reach the disk only
        // here.
        ok = (std::fclose(file) == 0) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "Layer script not written: cannot write %s\n", path.c_str());
    return ok;
}

// Reads three forms: empty parentheses leave no current layer record, a lone number selects a
// layer, and a quoted name starts a full definition. Only the last one writes scripts and emits an
// item.
void CParser::ParseLayer()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.EndLineChain();
    if (!ReadParenthesis(0))
        Error(kErrParenthesis);
    if (ReadParenthesis(1)) {
        ctx.m_pLayerRecord = nullptr;
        return;
    }
    int number = -1;
    // A number not yet in the map gets a record with default values, so a layer can be selected
    // before any statement defines it.
    if (ReadUnsigned(number)) {
        RequireClose();
        auto it = m_LayerMap.find(number);
        if (it != m_LayerMap.end()) {
            ctx.m_pLayerRecord = it->second;
        } else {
            qx::LayerRecord* record = NewLayerRecord();
            record->m_iNumber = number;
            m_LayerMap[number] = record;
        }
        return;
    }
    if (!ReadString())
        Error(kErrParenthesis);

    qx::LayerRecord& record = *NewLayerRecord();
    record.m_Name = m_StringBuffer;
    // The helpers below each read their comma first, so the calls that follow spell out the order
    // of the arguments.
    auto comma = [this] {
        if (!ReadComma())
            Error(kErrComma);
    };
    auto flag = [&](std::uint8_t& out) {
        comma();
        if (!ReadOnOff(out))
            Error(kErrArgument);
    };
    auto value = [&](std::int32_t& out) {
        comma();
        int v = 0;
        if (!ReadUnsigned(v))
            Error(kErrArgument);
        out = v;
    };
    auto text = [&](std::optional<std::string>& out) {
        comma();
        if (!ReadString())
            Error(kErrArgument);
        // Copied, because the next string argument is read into the same buffer.
        out = m_StringBuffer;
    };
    flag(record.m_bVisible);
    flag(record.m_bPrint);
    flag(record.m_bActive);
    flag(record.m_bLocked);
    value(record.m_iMSeq);
    value(record.m_iVSeq);
    value(record.m_iDefaultIndex);
    text(record.m_StartScript);
    text(record.m_EndScript);
    value(record.m_iDelay);
    value(record.m_iRepeat);
    value(record.m_iColour);
    value(record.m_iTransparency);
    // The layer number is optional here: without one, number is still -1, the key of the default
    // layer.
    if (ReadComma()) {
        int n = 0;
        if (ReadUnsigned(n))
            number = n;
        ReadComma();
    }
    ReadUid(false);
    RequireClose();
    m_bLayerDefinition = 1;
    record.m_iNumber = number;

    const std::string header = EntryText(ctx.m_pDatabase, "Header");
    const std::string footer = EntryText(ctx.m_pDatabase, "Footer");
    const std::string extension = EntryText(ctx.m_pDatabase, "Extension");
    record.m_iScriptHeader = CheckHeader(header.c_str());
    // A script that is missing, empty or starts with a blank counts as none: " x" sets no byte and
    // writes no file.
    auto wanted = [](const std::optional<std::string>& s) { return s && !s->empty() && (*s)[0] != ' '; };
    // Without script output the scripts are the controller's business: the bytes
    // say that the layer has them. A refused or failed write leaves them clear.
    if (wanted(record.m_StartScript))
        record.m_bHasStartScript =
            !m_iScriptOutput || WriteLayerScript("Start", *record.m_StartScript, header, footer, extension);
    if (wanted(record.m_EndScript))
        record.m_bHasEndScript =
            !m_iScriptOutput || WriteLayerScript("End", *record.m_EndScript, header, footer, extension);

    record.m_Uid = std::move(ctx.m_Uid);
    // Moving from an optional leaves it engaged, so without the reset the context would still
    // appear to hold a uid for the next statement.
    ctx.m_Uid.reset();
    // A second definition of the same number replaces the pointer in the map, and later selections
    // by that number get the new record.
    m_LayerMap[number] = &record;
    EmitItem(nullptr, CTransMatrix(), false, false);
}

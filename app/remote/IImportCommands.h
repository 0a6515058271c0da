#pragma once
#include <string>

#include "app/remote/CommandResults.h"

namespace qx::remote {

// The file-import commands: drawings, bitmaps, fonts and traces stored into the selected
// database as logos and fonts.
// The command object reaches it through `Imports()`; every operation here answers
// qxcUndefinedError, which is what a client gets while no executor has filled the topic.
class IImportCommands : public CommandResults {
public:
    virtual ~IImportCommands() = default;

    // --- file imports ------------------------------------------------------------------------------
    // `options` are the converter options the command layer checked (ConverterOptions);
    // density -1 keeps the parameter file's density.
    virtual int ImportAi(const std::string& /*name*/, const std::string& /*options*/, const std::string& /*path*/,
                         int /*density*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportLogoFile(const std::string& /*name*/, const std::string& /*path*/) { return qxcUndefinedError; }
    virtual int ImportBmp(const std::string& /*name*/, const std::string& /*path*/, const std::string& /*intensity*/,
                          const std::string& /*mode*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportGif(const std::string& /*name*/, const std::string& /*path*/, const std::string& /*intensity*/,
                          const std::string& /*mode*/)
    {
        return qxcUndefinedError;
    }
    // Empty style and glyph set become "Regular" and "All glyphs", written back.
    virtual int ImportTTF(const std::string& /*name*/, const std::string& /*path*/, std::string& /*style*/,
                          std::string& /*glyphSet*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportTrace(const std::string& /*name*/, const std::string& /*options*/, const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportSVG(const std::string& /*name*/, const std::string& /*path*/) { return qxcUndefinedError; }
};

}  // namespace qx::remote

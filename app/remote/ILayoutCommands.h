#pragma once
#include <cstdint>
#include <string>

#include "app/remote/CommandResults.h"

namespace qx::remote {

// The layout editor's commands: its template's selected components (place, size, rotation,
// groups), its layers and their settings and scripts, and the store mode.
// The command object reaches it through `Layout()`; every operation here answers
// qxcUndefinedError, which is what a client gets while no executor has filled the topic.
class ILayoutCommands : public CommandResults {
public:
    virtual ~ILayoutCommands() = default;

    // --- the layout editor's template, its components and layers --------------------------------
    // Millimetres.
    virtual int CenterXY(float /*x*/, float /*y*/) { return qxcUndefinedError; }
    virtual int GroupSelectedComps() { return qxcUndefinedError; }
    virtual int GroupAllComps() { return qxcUndefinedError; }
    virtual int UnGroupComps() { return qxcUndefinedError; }
    // Layout units (1/10000 mm); rotation in tenths of a degree.
    virtual int SetCompPosition(std::int32_t /*x*/, std::int32_t /*y*/) { return qxcUndefinedError; }
    virtual int SetCompRotation(std::int32_t /*tenths*/) { return qxcUndefinedError; }
    virtual int SetCompSize(std::int32_t /*width*/, std::int32_t /*height*/) { return qxcUndefinedError; }
    virtual int GetCompProps(std::int32_t& /*left*/, std::int32_t& /*top*/, std::int32_t& /*width*/,
                             std::int32_t& /*height*/, std::int32_t& /*rotation*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetLayerNames(const std::string& /*templateName*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int GetLayers(const std::string& /*templateName*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int SetLayerRepeat(const std::string& /*templateName*/, const std::string& /*layer*/, int /*count*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerDelay(const std::string& /*templateName*/, const std::string& /*layer*/, int /*delay*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetIndexLevelForLayer(const std::string& /*templateName*/, const std::string& /*layer*/, int /*level*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerLocked(const std::string& /*templateName*/, const std::string& /*layer*/, bool /*locked*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerPrint(const std::string& /*templateName*/, const std::string& /*layer*/, bool /*print*/)
    {
        return qxcUndefinedError;
    }
    // The flag as received, "0" or "1".
    virtual int SaveMode(const std::string& /*mode*/) { return qxcUndefinedError; }
    virtual int CreateLayer(const std::string& /*templateName*/, const std::string& /*layer*/)
    {
        return qxcUndefinedError;
    }
    virtual int DeleteLayer(const std::string& /*templateName*/, const std::string& /*layer*/)
    {
        return qxcUndefinedError;
    }
    virtual int RenameLayer(const std::string& /*templateName*/, const std::string& /*layer*/,
                            const std::string& /*newName*/)
    {
        return qxcUndefinedError;
    }
    // The thirteen settings, ':'-separated: repeat, delay, start and end script lengths,
    // visible and marking sequence, visible, print, colour, transparency, active, locked,
    // default index.
    virtual int GetLayerAttributes(const std::string& /*templateName*/, const std::string& /*layer*/,
                                   std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // "key:value:..." of the settings to change.
    virtual int SetLayerAttributes(const std::string& /*templateName*/, const std::string& /*layer*/,
                                   const std::string& /*pairs*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetNumberOfLayers(const std::string& /*templateName*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // The layer at that place (from 1) of the visible sequence.
    virtual int GetLayerByVisibleSequence(const std::string& /*templateName*/, int /*place*/, std::string& /*name*/)
    {
        return qxcUndefinedError;
    }
    // Script 1 is the start script, 2 the end script.
    virtual int GetLayerScriptCode(const std::string& /*templateName*/, const std::string& /*layer*/, int /*script*/,
                                   std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerScriptCode(const std::string& /*templateName*/, const std::string& /*layer*/, int /*script*/,
                                   const std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
};

}  // namespace qx::remote

/*
 * Renders a template into memory through an SVG or MCL device and then writes the text to a file.
 * Both exports check their arguments, let DrawTemplate run a temporary job on the device, and
 * touch the file only when drawing succeeded and the stream is still good. DrawTemplate sets up a
 * local order, borrows names from a stored one and draws a copy made for the device.
 */
#include "core/orders/TemplateExport.h"

#include <memory>
#include <sstream>

#include "core/devices/CMCLOutDC.h"
#include "core/devices/CSVGOutDC.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/GzFile.h"
#include "core/templatetext/CTemplate.h"

namespace qx {
namespace {

// Draws the template through the device (Begin, the drawing, End); false when no job of
// it can be made or drawn.
bool DrawTemplate(CPerDatabase& database, const std::string& templateName, PDC& device)
{
    if (templateName.empty() || !dynamic_cast<CTemplate*>(database.GetEntry("Template", templateName.c_str())))
        return false;
    try {
        COrder job(&database);
        job.SetTemplateName(templateName.c_str());
        // Drawn with the settings of a job of that template when there is one.
        if (CDbMap* orders = database.GetCategory("Order")) {
            // The first order with this template wins, in the map's own sequence; without a match
            // the job keeps its initial names. The null test comes first because a std::string
            // cannot be compared with a null pointer.
            for (const auto& [name, object] : orders->GetNameMap()) {
                const auto* stored = dynamic_cast<const COrder*>(object);
                if (stored && stored->GetTemplateName() && templateName == stored->GetTemplateName()) {
                    job.SetParameterName(stored->GetParameterName());
                    job.SetConfigName(stored->GetConfigName());
                    break;
                }
            }
        }
        int assigned = 0;
        std::unique_ptr<COrder> copy = job.CreateCopy(&database, assigned, nullptr, &device, true);
        if (!copy)
            return false;
        device.Begin();
        const bool drawn = copy->Draw(&device);
        // Runs after a failed Draw too, so Begin gets its End unless an exception leaves the
        // block.
        device.End();
        return drawn;
    } catch (const PPersistent::Exception&) {
        return false;
    }
}

}  // namespace

bool ExportTemplateToSvg(CPerDatabase* database, const std::string& templateName, const std::string& path)
{
    if (!database || path.empty())
        return false;
    std::ostringstream stream;
    {
        // The inner scope destroys the device before the text is read, so anything its destructor
        // might still write is included.
        CSVGOutDC device(stream);
        if (!DrawTemplate(*database, templateName, device))
            return false;
    }
    return stream.good() && WriteBytesAtomically(path, false, stream.str());
}

bool ExportTemplateToMcl(CPerDatabase* database, const std::string& templateName, const std::string& path)
{
    if (!database || path.empty())
        return false;
    std::ostringstream stream;
    {
        CMCLOutDC device(&stream);
        if (!DrawTemplate(*database, templateName, device))
            return false;
    }
    return stream.good() && WriteBytesAtomically(path, false, stream.str());
}

}  // namespace qx

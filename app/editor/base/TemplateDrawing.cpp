/*
 * Builds a template from a text and draws it on the caller's device in one call. The template
 * lives only for that call, while the parameter set handed to the device stays set afterwards.
 * DrawTemplateToDevice is the short form, with an identity matrix and no set name.
 */
#include "app/editor/base/TemplateDrawing.h"

#include <memory>

#include "app/editor/base/EditorTree.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/devices/PDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

namespace {

// The fallback is created on the first call without a selection and then shared until the program
// ends, so the returned pointer stays valid.
CPerDatabase* DrawingDatabase()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    if (CPerDatabase* selected = client != nullptr ? client->GetDatabase() : nullptr)
        return selected;
    // Without a selection the text is built on an empty database of its own.
    static CPerDatabase fallback;
    return &fallback;
}

}  // namespace

bool DrawTemplateToStream(PDC* device, const CTransMatrix& transform, const char* text, int length,
                          const char* parameterSetName, int flag, int count, CSysFontPool* fontPool)
{
    (void)flag, (void)count;
    if (device == nullptr || text == nullptr || length <= 0)
        return false;
    CPerDatabase* database = DrawingDatabase();
    CParameterSet* set = nullptr;
    // A name without an entry gives null, and the text is then drawn without a set; the job's set
    // is not tried.
    if (parameterSetName != nullptr && *parameterSetName != '\0')
        set = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", parameterSetName));
    else
        set = qx::editor::GetEditorJobParameterSet();
    auto templ = std::make_unique<CTemplate>(database, text, length);
    templ->SetOwnerObject(set);
    if (fontPool != nullptr)
        templ->SetFontPool(fontPool);
    // Building comes before the device is touched, so a failed build leaves it unchanged.
    if (!templ->Build())
        return false;
    if (set != nullptr)
        device->SetParameterSet(set);
    templ->Draw(device, transform, true, false);
    return true;
}

bool DrawTemplateToDevice(PDC* device, const char* text, int length, int flag, CSysFontPool* fontPool)
{
    return DrawTemplateToStream(device, CTransMatrix(), text, length, nullptr, flag, 0, fontPool);
}

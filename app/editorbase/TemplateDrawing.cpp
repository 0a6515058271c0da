/*
 * Builds a CTemplate from template text and draws it on a device, either afresh for each call or
 * through a cache that keeps the last build. Both ways first settle the database and parameter
 * set, then build, then hand the set to the device before drawing.
 */
#include "app/editorbase/TemplateDrawing.h"

#include <memory>

#include "app/editorbase/EditorTree.h"
#include "app/editorbase/IEditorSession.h"
#include "core/devices/PDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

namespace {

// Never null, so the callers use the result unchecked.
CPerDatabase* DrawingDatabase()
{
    if (CPerDatabase* selected = qx::editor::GetEditorDatabase())
        return selected;
    // Without a selection the text is built on an empty database of its own.
    static CPerDatabase fallback;
    return &fallback;
}

// The parameter set of that name, or the actual job's without a name.
CParameterSet* DrawingParameterSet(CPerDatabase* database, const char* parameterSetName)
{
    if (parameterSetName != nullptr && *parameterSetName != '\0')
        return dynamic_cast<CParameterSet*>(database->GetEntry("PSet", parameterSetName));
    return qx::editor::GetEditorJobParameterSet();
}

std::unique_ptr<CTemplate> BuildDrawingTemplate(CPerDatabase* database, CParameterSet* set, const char* text,
                                                int length, CSysFontPool* fontPool)
{
    auto templ = std::make_unique<CTemplate>(database, text, length);
    // The owner and the font pool are set before Build, so that they are in place while the text
    // is built. A failed build discards the template and gives null.
    templ->SetOwnerObject(set);
    if (fontPool != nullptr)
        templ->SetFontPool(fontPool);
    if (!templ->Build())
        return nullptr;
    return templ;
}

}  // namespace

bool DrawTemplateToStream(PDC* device, const CTransMatrix& transform, const char* text, int length,
                          const char* parameterSetName, int flag, int count, CSysFontPool* fontPool)
{
    (void)flag, (void)count;
    if (device == nullptr || text == nullptr || length <= 0)
        return false;
    CPerDatabase* database = DrawingDatabase();
    CParameterSet* set = DrawingParameterSet(database, parameterSetName);
    const std::unique_ptr<CTemplate> templ = BuildDrawingTemplate(database, set, text, length, fontPool);
    if (!templ)
        return false;
    // Without a set the device keeps the one it has.
    if (set != nullptr)
        device->SetParameterSet(set);
    templ->Draw(device, transform, true, false);
    return true;
}

bool DrawTemplateToDevice(PDC* device, const char* text, int length, int flag, CSysFontPool* fontPool)
{
    return DrawTemplateToStream(device, CTransMatrix(), text, length, nullptr, flag, 0, fontPool);
}

CTemplateDrawingCache::CTemplateDrawingCache() = default;
CTemplateDrawingCache::~CTemplateDrawingCache() = default;

// Makes the next Draw build again even when its text and pointers are unchanged.
void CTemplateDrawingCache::Clear()
{
    m_pTemplate.reset();
    m_text.clear();
    m_bBuilt = false;
}

bool CTemplateDrawingCache::Draw(PDC* device, const std::string& text, CSysFontPool* fontPool)
{
    if (device == nullptr || text.empty())
        return false;
    CPerDatabase* database = DrawingDatabase();
    CParameterSet* set = DrawingParameterSet(database, nullptr);
    // Database, set and font pool are compared by address only, so a change inside one of them
    // does not cause a rebuild; Clear does.
    if (!m_bBuilt || text != m_text || database != m_pDatabase || set != m_pSet || fontPool != m_pFontPool) {
        m_pTemplate = BuildDrawingTemplate(database, set, text.c_str(), static_cast<int>(text.size()), fontPool);
        m_text = text;
        m_pDatabase = database;
        m_pSet = set;
        m_pFontPool = fontPool;
        // Set after a failed build too: the null template is then remembered, and the same input
        // returns false without being built again.
        m_bBuilt = true;
        ++m_nBuilds;
    }
    if (!m_pTemplate)
        return false;
    if (set != nullptr)
        device->SetParameterSet(set);
    m_pTemplate->Draw(device, CTransMatrix(), true, false);
    return true;
}

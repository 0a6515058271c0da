#pragma once
// The editor as the template-text fuzzers' components see it: the components reach their
// database through the editor's session, so a target that reads layouts registers this
// one, over services of its own whose database client has the template database
// selected. Made once per process and kept, as the database is.
#include <cstdio>
#include <cstdlib>

#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "fuzz/support/TemplateDatabase.h"

namespace qx::fuzz {

class EditorSession final : public IEditorSession {
public:
    explicit EditorSession(const qx::shell::AppServices& services) : m_services(services) {}
    bool IsDrawingSuspended() const override { return false; }
    const qx::shell::AppServices* GetServices() const override { return &m_services; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    CLayerList* GetLayerList() override { return &m_layers; }
    const CUnitSettings& GetUnitSettings() const override { return m_units; }
    bool IsLayerTransparencyOn() const override { return false; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override {}
    bool MayRenewUids() const override { return false; }

private:
    const qx::shell::AppServices& m_services;
    CLayerList m_layers;
    CUnitSettings m_units;
};

// Registers the session, its database client on the template database.
inline void StartEditorSession()
{
    static qx::shell::AppServiceSet services;
    services.Database().SetDatabase(TemplateDatabase());
    static EditorSession session(services.Get());
    qx::editor::SetEditorSession(&session);
    // Without it the reader would read on without fonts and logos, and say nothing.
    if (qx::editor::GetEditorDatabase() != TemplateDatabase()) {
        std::fputs("fuzz: the editor's session does not reach the template database\n", stderr);
        std::abort();
    }
}

}  // namespace qx::fuzz

// Text values kept in the database ("Defaults", the controller's settings).
#include "app/ui/dbclient/CDatabaseClient.h"

#include <memory>

#include "app/ui/dbclient/IFileManager.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

bool CDatabaseClient::CreateTextEntry(std::string_view category, const std::string& name, const std::string& text)
{
    // An empty name would put the text in place of the whole category.
    if (!m_pDatabase || name.empty())
        return false;
    auto local = std::make_unique<CTextString>(m_pDatabase);
    local->SetText(text);
    const std::string categoryText(category);
    if (m_pDatabase->InsertEntry(local.get(), categoryText.c_str(), name.c_str()))
        local.release();

    qx::dbclient::DbObjectDriver object(qx::dbclient::DbObjectDriver::kProgId);
    if (!object.CreateDbObject("CTextString"))
        return false;
    // An object whose text did not take would store an empty value.
    if (!object.SetPropertyW("Text", text))
        return false;
    return m_databaseControl.InsertDbObjectW(object, category, name);
}

std::string CDatabaseClient::GetTextEntry(std::string_view category, const std::string& name)
{
    if (!m_pFileManager)
        return {};
    qx::dbclient::DatabaseControlDriver controller;
    controller.AttachDispatch(m_pFileManager->GetControllerDatabaseControl());
    qx::dbclient::DbObjectDriver object(qx::dbclient::DbObjectDriver::kProgId);
    std::string text;
    if (!controller.GetEntryW(category, name, object) || !object.GetPropertyW("Text", text))
        return {};
    return text;
}

/*
 * Holds the small shared part of the orders: looking up error messages and copying the preparation
 * state.
 */
#include "core/orders/POrder.h"

#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/Database.h"
#include "core/persist/DbNames.h"

POrder::POrder(CPerDatabase* database) : CSubject(database) {}

POrder::~POrder() = default;

void POrder::Assign(const PPersistent& other)
{
    CSubject::Assign(other);
}

std::unique_ptr<std::vector<CPromptCheckResult>> POrder::GetPromptResults() const
{
    return nullptr;
}

bool POrder::SetError(const char* owner, int code, const char* data)
{
    // Cleared first, so each failing path below leaves no error text. For the same reason data
    // must not point into the string from GetLastError, which is gone before Format reads it.
    m_pLastError.reset();
    const auto* catalogue = dynamic_cast<const CSysMessage*>(
        Database::GetDefault().GetEntry(qx::db::kMessage, qx::db::kError));
    if (catalogue == nullptr || owner == nullptr)
        return false;
    std::optional<std::string> text = catalogue->Format(owner, code, data);
    if (!text)
        return false;
    m_pLastError = std::move(*text);
    return true;
}

// POrder::Assign leaves these members alone; a derived copy that wants them calls this.
void POrder::CopyOrderData(const POrder& other)
{
    m_pLastError = other.m_pLastError;
    m_iReferenceX = other.m_iReferenceX;
    m_iReferenceY = other.m_iReferenceY;
    m_bPrepared = other.m_bPrepared;
}

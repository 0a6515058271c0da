#include "core/orders/CWinVarList.h"

#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

#include <ctime>

namespace {

// Holds the semaphore for a scope.
class Hold {
public:
    explicit Hold(std::binary_semaphore& semaphore) : m_semaphore(semaphore) { m_semaphore.acquire(); }
    ~Hold() { m_semaphore.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::binary_semaphore& m_semaphore;
};

}  // namespace

CWinVarList::CWinVarList()
{
    m_bAutoStore = false;
    m_bUseValueLength = true;
}

CWinVarList::~CWinVarList() = default;

void CWinVarList::SetDatabase(CPerDatabase* database)
{
    if (database == m_pDatabase)
        return;
    auto* text = database ? dynamic_cast<CTextString*>(database->GetEntry(kCategory, kEntry)) : nullptr;
    if (text != nullptr)
        SetBlock(text->GetBuffer(), static_cast<int>(text->GetView().size()));
    else
        SetBlock(nullptr, 0);
    m_pDatabase = database;
}

bool CWinVarList::Restore()
{
    Hold hold(m_Semaphore);
    // The entry may have been replaced since (by another list's Store): read
    // the text that is there now.
    auto* text = m_pDatabase ? dynamic_cast<CTextString*>(m_pDatabase->GetEntry(kCategory, kEntry)) : nullptr;
    if (text != nullptr)
        SetBlock(text->GetBuffer(), static_cast<int>(text->GetView().size()));
    else
        SetBlock(nullptr, 0);
    return CVarList::Restore();
}

bool CWinVarList::Store(CSysFontPool* pool)
{
    if (m_pDatabase == nullptr)
        return false;
    Hold hold(m_Semaphore);
    // Writing the variables is no change of the database: the root, the category
    // and the entry keep their stamps (a new entry or category takes the root's).
    // Every other entry keeps its own.
    struct tm stamp {};
    const bool hasStamp = m_pDatabase->GetTimeStamp(stamp);
    struct tm categoryStamp = stamp;
    struct tm entryStamp = stamp;
    if (const CDbMap* category = m_pDatabase->GetCategory(kCategory)) {
        category->GetTimeStamp(categoryStamp);
        if (const PPersistent* old = m_pDatabase->GetEntry(kCategory, kEntry))
            old->GetTimeStamp(entryStamp);
    }
    const int size = ComputeBlockSize(pool);
    auto text = std::make_unique<CTextString>(m_pDatabase);
    text->SetText(std::string(static_cast<std::size_t>(size), '\0'));
    SetBlock(text->GetBuffer(), size);
    const bool stored = CVarList::Store(pool);

    if (!stored) {
        if (CDbMap* category = m_pDatabase->GetCategory(kCategory))
            if (auto old = category->Take(kEntry)) {
                if (auto* oldText = dynamic_cast<CTextString*>(old.get())) {
                    old.release();
                    m_Retired.emplace_back(oldText);
                }
            }
    }
    CTextString* inserted = text.get();
    const bool placed = m_pDatabase->InsertEntry(text.release(), kCategory, kEntry);
    if (placed && hasStamp) {
        m_pDatabase->SetTimeStamp(stamp);
        if (CDbMap* category = m_pDatabase->GetCategory(kCategory))
            category->SetTimeStamp(categoryStamp);
        inserted->SetTimeStamp(entryStamp);
    }
    return stored;
}

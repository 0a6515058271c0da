/*
 * Keeps the state of one job order: the names it is built from, its placement and the lists a
 * preparation leaves behind. A new name only marks the order unprepared, while a JobPosition
 * attribute set on a prepared order recomputes the placement at once. The destructor uses the
 * names as keys to find the database entries again and take the owner off them. The owner supplies
 * the lock and is the observer those entries know, so without one both locking and detaching fall
 * away. Teardown frees borrowing objects before what they borrow.
 */
#include "core/orders/COrderReal.h"

#include "core/barcode/CBarcodePath.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/orders/COrder.h"
#include "core/orders/internal/OrderText.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/persist/NumberText.h"

COrderReal::COrderReal(CPerDatabase* database, COrder* owner)
    : POrder(database), m_pOwner(owner), m_pJobCounter(std::make_unique<CJobCounter>())
{
}

COrderReal::~COrderReal()
{
    DeletePreparedLists();
    m_pPromptResults.reset();
    // The subjects know the owner as their observer, not this object, so the same pointer has to
    // be handed to Detach. A private copy observes nothing and skips this.
    PObserver* observer = m_pOwner;
    CPerDatabase* db = GetDatabase();
    if (observer && db && !m_bIsCopy) {
        // Looked up by name instead of through the held pointer, which is not owned; a result that
        // is null or no CSubject leaves nothing to detach.
        if (m_pTemplateName)
            if (auto* subject = dynamic_cast<CSubject*>(db->GetEntry(qx::db::kTemplate, m_pTemplateName->c_str())))
                subject->Detach(observer);
    }
    DropParameterSets();
    if (observer && db && !m_bIsCopy) {
        if (m_pParameterName)
            if (auto* subject = dynamic_cast<CSubject*>(db->GetEntry(qx::db::kPSet, m_pParameterName->c_str())))
                subject->Detach(observer);
        if (m_pConfigName)
            if (auto* subject = dynamic_cast<CSubject*>(db->GetEntry(qx::db::kProduct, m_pConfigName->c_str())))
                subject->Detach(observer);
    }
    m_pOwnProductConf.reset();
    m_pJobCounter.reset();
    ClearCellMap();
}

void COrderReal::DeletePreparedLists()
{
    // Fields first: they point at the drawing paths and records that follow.
    if (m_pDynamicList) {
        for (auto& field : *m_pDynamicList) {
            if (field) {
                field->SetDrawingPath(nullptr);
                field->ReleasePaths();
            }
            field.reset();
        }
        m_pDynamicList.reset();
    }
    if (m_pDrawingPathList) {
        for (auto& path : *m_pDrawingPathList) {
            // The kind check is what makes the static_cast valid. The barcode lets go of its items
            // while the records and item copies, freed further down, still exist.
            if (path && path->GetPathKind() == qx::PathKind::Barcode)
                static_cast<CBarcodePath&>(*path).DetachItems();
            path.reset();
        }
        m_pDrawingPathList.reset();
    }
    // The order matters: freeing the item copies first would leave the records with dangling
    // pointers while they are destroyed.
    m_pPathList.reset();
    m_pPathItems.reset();
}

void COrderReal::DropParameterSets()
{
    // Needs m_pOwner and the list still filled, so it comes before the clearing below. Entries may
    // be null.
    if (m_pOwner && !m_bIsCopy)
        for (CParameterSet* set : m_ParameterSets)
            if (set)
                set->Detach(m_pOwner);
    // Compared while the combined set still exists; afterwards m_pParameterSet would point at
    // freed memory. A set that belongs to the database stays in use.
    if (m_pParameterSet == m_pCombinedSet.get())
        m_pParameterSet = nullptr;
    m_ParameterSets.clear();
    m_ParameterSetIndices.clear();
    m_pParameterSetNames.reset();
    m_pCombinedSet.reset();
}

void COrderReal::LockOrder() const
{
    // Holds nest: Draw already has the lock when SetupDevice and UpdatePaths take it again. Each
    // call therefore needs its own release.
    if (m_pOwner)
        m_pOwner->Lock();
}

void COrderReal::UnlockOrder() const
{
    // The lock itself: the proxy's Unlock would also apply noted changes.
    if (m_pOwner)
        m_pOwner->GetOrderLock().Unlock();
}

// --- names and plain values ------------------------------------------------------------------

void COrderReal::Rename(std::optional<std::string>& name, const char* text)
{
    if (text == nullptr)
        return;
    name.emplace(text);
    // Happens even when the new text equals the old one, so setting the same name again also calls
    // for a new preparation.
    m_bPrepared = 0;
    m_bValuesPinned = 0;
}

void COrderReal::SetTemplateName(const char* text)
{
    Rename(m_pTemplateName, text);
}

void COrderReal::SetParameterName(const char* text)
{
    Rename(m_pParameterName, text);
}

void COrderReal::SetConfigName(const char* text)
{
    Rename(m_pConfigName, text);
}

void COrderReal::GetJobPosition(std::int32_t& x, std::int32_t& y, float& rotation, float& scaleX, float& scaleY) const
{
    x = m_iX;
    y = m_iY;
    rotation = m_fRotation;
    scaleX = m_fScaleX;
    scaleY = m_fScaleY;
}

void COrderReal::SetPosition(std::int32_t x, std::int32_t y)
{
    m_iX = x;
    m_iY = y;
}

void COrderReal::SetRotation(float rotation)
{
    m_fRotation = rotation;
}

void COrderReal::SetJobPosition(std::int32_t x, std::int32_t y, float rotation, float scaleX, float scaleY)
{
    m_iX = x;
    m_iY = y;
    m_fRotation = rotation;
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
}

const char* COrderReal::GetParameterSetNameAt(int pos) const
{
    // Positions count from 0. The returned pointer lasts only until the list changes, since
    // AddParameterSetName may move the strings.
    if (!m_pParameterSetNames || pos < 0 || pos >= static_cast<int>(m_pParameterSetNames->size()))
        return nullptr;
    return (*m_pParameterSetNames)[static_cast<std::size_t>(pos)].c_str();
}

void COrderReal::AddParameterSetName(std::string name)
{
    if (!m_pParameterSetNames)
        m_pParameterSetNames = std::make_unique<std::vector<std::string>>();
    m_pParameterSetNames->push_back(std::move(name));
}

// --- slots of the interface that need no preparation ---------------------------------------------

bool COrderReal::GetReferencePoint(std::int32_t& x, std::int32_t& y) const
{
    // On false, x and y keep what the caller had in them.
    if (!m_bPrepared)
        return false;
    x = m_iReferenceX;
    y = m_iReferenceY;
    return true;
}

void COrderReal::RecalculateHead()
{
    if (m_pProductConf)
        if (PHead* head = m_pProductConf->GetHead())
            head->Recalculate();
}

void COrderReal::NotifyHead()
{
    if (m_pProductConf)
        if (PHead* head = m_pProductConf->GetHead())
            head->NotifyHead();
}

PHead* COrderReal::GetHead() const
{
    // Stricter than RecalculateHead and NotifyHead, which need only a configuration pointer: here
    // the configuration must also have been resolved.
    return m_bConfigResolved && m_pProductConf ? m_pProductConf->GetHead() : nullptr;
}

bool COrderReal::GetTemplateFlag1() const
{
    return m_pTemplate && m_pTemplate->GetFillFlag1() != 0;
}

bool COrderReal::GetTemplateFlag2() const
{
    return m_pTemplate && m_pTemplate->GetFillFlag2() != 0;
}

// --- markable cells -----------------------------------------------------------------------------

void COrderReal::SetMarkableCells(const std::int32_t* flags, int count)
{
    if (flags == nullptr)
        return;
    if (count < 0)
        count = 0;
    // The copy is kept even without a cell map, so that ReapplyMarkableCells can apply it once
    // SetCellMap has brought one.
    m_MarkableCells.assign(flags, flags + count);
    m_bHasMarkableCells = true;
    ApplyMarkableCells();
}

void COrderReal::ReapplyMarkableCells()
{
    // The flag tells "never set" from "set with count 0": the first leaves the map alone, the
    // second switches every cell off.
    if (m_bHasMarkableCells)
        ApplyMarkableCells();
}

void COrderReal::ApplyMarkableCells()
{
    if (!m_pCellMap)
        return;
    const std::size_t count = m_MarkableCells.size();
    // The last flag fills up longer lists: flags 1, 0 on four cells give 1, 0, 0, 0, and flags 0,
    // 1 give 0, 1, 1, 1. Surplus flags are ignored.
    const std::int32_t last = count > 0 ? m_MarkableCells.back() : 0;
    for (auto& [name, cells] : *m_pCellMap)
        for (std::size_t j = 0; j < cells.size(); ++j)
            cells[j] = j < count ? m_MarkableCells[j] : last;
}

void COrderReal::ClearCellMap()
{
    m_pCellMap.reset();
}

void COrderReal::SetCellMap(std::unique_ptr<qx::ComponentMap> map)
{
    // The new map comes in with its own values; stored flags reach it only through
    // ReapplyMarkableCells.
    m_pCellMap = std::move(map);
}

// --- attributes -----------------------------------------------------------------------------------

bool COrderReal::GetAttribute(std::string_view name, std::string& value) const
{
    // A name that was never set reads as an empty string, so the caller cannot tell it from an
    // empty name.
    auto textOf = [](const std::optional<std::string>& text) { return text ? *text : std::string(); };
    // Width and height are divided by 10000 for the text, so 25000 is formatted as 2.5. An unknown
    // name leaves value untouched.
    if (name == "Template")
        value = textOf(m_pTemplateName);
    else if (name == "Config")
        value = textOf(m_pConfigName);
    else if (name == "Parameter")
        value = textOf(m_pParameterName);
    else if (name == "Width")
        value = qx::FormatG(m_iWidth / 10000.0);
    else if (name == "Height")
        value = qx::FormatG(m_iHeight / 10000.0);
    else if (name == "JobPosition")
        value = qx::order::FormatJobPosition({m_iX, m_iY, m_fRotation, m_fScaleX, m_fScaleY});
    else if (name == "LastError")
        value = textOf(m_pLastError);
    else if (name == "StopMarking")
        value = IsStopRequested() ? "true" : "false";
    else
        return false;
    return true;
}

bool COrderReal::SetAttribute(std::string_view name, const char* text)
{
    if (name == "MarkableCells") {
        const std::string_view cells = text ? std::string_view(text) : std::string_view();
        std::vector<std::int32_t> flags(cells.size() + 1);  // never an empty block: "" means count 0
        // Only the character '0' switches a cell off; anything else, a blank included, counts as
        // marked. "10 1" gives 1, 0, 1, 1.
        for (std::size_t i = 0; i < cells.size(); ++i)
            flags[i] = cells[i] == '0' ? 0 : 1;
        // Passes the length of the text, not of the vector, which has one element more. Null or
        // empty text thus arrives as count 0 and switches all cells off.
        SetMarkableCells(flags.data(), static_cast<int>(cells.size()));
    } else if (name == "Template") {
        SetTemplateName(text);
    } else if (name == "Config") {
        SetConfigName(text);
    } else if (name == "Parameter") {
        SetParameterName(text);
        // Naming a single set ends the several-sets mode and prepares at once, with the name
        // already in place. Null or empty text leaves the mode as it is.
        if (m_bMultiParameterSetMode && text && *text) {
            SetMultiParameterSetMode(false);
            Assign(false, false, 0, true);
        }
    } else if (name == "JobPosition") {
        LockOrder();
        qx::order::JobPosition position;
        // Text that is missing or cannot be parsed resets the position to the defaults instead of
        // keeping the old one, and the call still returns true.
        if (!text || !qx::order::ParseJobPosition(text, position))
            position = qx::order::JobPosition{};
        m_iX = position.x;
        m_iY = position.y;
        m_fRotation = position.rotation;
        m_fScaleX = position.scaleX;
        m_fScaleY = position.scaleY;
        // An unprepared order just stores the values. For a prepared one the flag makes the next
        // UpdatePaths in mode 2 hand the new placement to the records.
        if (m_bPrepared) {
            ComputePlacement();
            m_bPlacementChanged = 1;
        }
        // Not UnlockOrder: changes that watched objects reported while the lock was held here must
        // be applied when it is released.
        ReleaseOrderLock();
        if (m_pOwner)
            m_pOwner->Touch();
        else
            Touch();
    } else {
        return false;
    }
    return true;
}

// --- copy from another order ------------------------------------------------------------------------

void COrderReal::Assign(const PPersistent& other)
{
    // Copying onto itself would drop the prepared state and let the names loop walk the very
    // vector it appends to.
    if (&other == this)
        return;
    // The base part is taken over from any kind of object; the rest needs another COrderReal.
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const COrderReal*>(&other);
    if (!source)
        return;
    m_bPrepared = 0;
    m_bValuesPinned = 0;
    // A name the source lacks leaves this order's own name standing. The setters are not needed,
    // as the prepared and pinned flags are already cleared.
    if (source->m_pTemplateName)
        m_pTemplateName = source->m_pTemplateName;
    if (source->m_pParameterName)
        m_pParameterName = source->m_pParameterName;
    SetMultiParameterSetMode(source->m_bMultiParameterSetMode != 0);
    if (m_bMultiParameterSetMode) {
        // The sets are numbered afresh from 1 instead of taking the source's indices. Null entries
        // use up a number too: A, null, B become 1, 2, 3.
        int index = 1;
        for (CParameterSet* set : source->m_ParameterSets)
            AddParameterSet(set, index++, true);
        if (source->m_pParameterSetNames)
            for (const std::string& setName : *source->m_pParameterSetNames)
                AddParameterSetName(setName);
    }
    m_iWidth = source->m_iWidth;
    m_iHeight = source->m_iHeight;
    m_fRotation = source->m_fRotation;
    m_fScaleX = source->m_fScaleX;
    m_fScaleY = source->m_fScaleY;
    m_iX = source->m_iX;
    m_iY = source->m_iY;
    if (source->m_pConfigName)
        m_pConfigName = source->m_pConfigName;
}

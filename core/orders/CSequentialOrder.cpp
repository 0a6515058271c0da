/*
 * Runs a list of named orders as one order. The names and repeat counts are the stored state; the
 * preparing Assign looks each name up in the database, prepares the order found, observes it and
 * keeps a pointer it does not own. Draw then draws the element under the cursor and lets Advance
 * move on, while the other calls go to the current element, the first one or all of them,
 * depending on the mode. A change in an element arrives through Update and prepares the sequence
 * again; the removal of one drops all the pointers until the next Assign.
 */
#include "core/orders/CSequentialOrder.h"

#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/orders/internal/OrderText.h"
#include "core/orders/internal/VariantRecord.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/persist/Guid.h"

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<PPersistent> MakeSequentialOrder(CPerDatabase* database)
{
    return std::make_unique<CSequentialOrder>(database);
}

// The variable exists only for its initializer, which registers the class name with its factory
// during static initialization.
[[maybe_unused]] const char* const kSequentialOrderRegistered =
    PPersistent::RegisterClass(CSequentialOrder::kClassName, &MakeSequentialOrder);

constexpr std::size_t kMaxTag = 29;
constexpr std::size_t kMaxNumber = 7;

// The integer at the start of a text as the C library's scanner reads it
// (white space, sign, digits); false when no digit follows.
bool ReadLeadingInt(const char* text, std::int32_t& value)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    // Digits stop being added once v is above 2147483648, so a long number cannot overflow the 64
    // bits. "99999999999" stops at 9999999999 and is then clamped to 2147483647, while
    // "-2147483648" still comes out exactly.
    std::int64_t v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (v <= 2147483648LL)
            v = v * 10 + (*text - '0');
    v = negative ? -v : v;
    value = static_cast<std::int32_t>(std::max<std::int64_t>(-2147483647LL - 1, std::min<std::int64_t>(v, 2147483647LL)));
    return true;
}

}  // namespace

CSequentialOrder::CSequentialOrder(CPerDatabase* database) : POrder(database)
{
    SetUuid(NewGuidId());
}

CSequentialOrder::~CSequentialOrder()
{
    // The elements belong to others and may outlive the sequence, so they must not keep it as an
    // observer.
    DetachFromAll();
}

// --- record ------------------------------------------------------------------------------------

void CSequentialOrder::Store(COStream& os)
{
    // A single-step sequence with the one order "A" repeated twice gives V5:0:1:1:A:2: followed by
    // the UUID and the base record. The mode is written inverted: 0 means single-step.
    os.WriteString("V5:");
    os.WriteInt(m_bSingleStep ? 0 : 1);
    os.WriteChar(':');
    const int count = GetOrderCount();
    os.WriteInt(count);
    os.WriteChar(':');
    for (int i = 0; i < count; ++i) {
        qx::order::WriteName(os, (*m_pNames)[static_cast<std::size_t>(i)]);
        os.WriteInt(GetRepeat(i));
        os.WriteChar(':');
    }
    os.WriteString(GetUuid());
    os.WriteChar(':');
    // Skips the record of POrder and goes straight to PPersistent; Restore has to do the same to
    // stay in step.
    PPersistent::Store(os);
}

void CSequentialOrder::Restore(CIStream& is)
{
    // The old lists are gone from here on, even if the first field cannot be read.
    m_pNames = std::make_unique<std::vector<std::string>>();
    m_pRepeats = std::make_unique<std::vector<std::int32_t>>();
    std::string tag;
    if (!qx::order::ReadField(is, tag, kMaxTag))
        return;
    std::int32_t version = 0;
    // A tag without 'V' or without a readable number counts as version 0, which only matters for
    // the UUID further down.
    if (!tag.empty() && tag[0] == 'V' && !qx::order::ParseInt(std::string_view(tag).substr(1), version))
        version = 0;
    std::int32_t mode = 0;
    std::int32_t count = 0;
    if (!qx::order::ReadIntField(is, mode, kMaxNumber) || !qx::order::ReadIntField(is, count, kMaxNumber))
        return;
    m_bSingleStep = mode == 0;
    // Name and repeat count are added together, after both were read, so the two lists keep the
    // same length and index. A negative count reads no entries.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t repeat = 0;
        if (!qx::order::ReadName(is, name, kMaxNumber) || !qx::order::ReadIntField(is, repeat, kMaxNumber))
            return;
        m_pNames->push_back(std::move(name));
        m_pRepeats->push_back(repeat);
    }
    if (version >= 5) {
        ReadUuid(is);
        if (is.fail())
            return;
    } else {
        // Records before V5 hold no UUID, so the order gets a new one at each load.
        SetUuid(NewGuidId());
    }
    PPersistent::Restore(is);
}

bool CSequentialOrder::GetAttribute(std::string_view name, std::string& value) const
{
    const char* text = nullptr;
    // The configuration comes from the first listed order, but the parameter name from the one
    // under the cursor, so the latter can change as drawing goes on.
    if (name == "Config")
        text = GetConfigName();
    else if (name == "Parameter")
        text = GetParameterName();
    else
        return false;
    value = text ? text : "";
    return true;
}

bool CSequentialOrder::SetAttribute(std::string_view name, const char* text)
{
    if (name.data() == nullptr || text == nullptr)
        return false;
    if (name == "Mode") {
        std::int32_t value = 0;
        // The result is not checked: a text without a number leaves value at 0 and selects
        // single-step.
        ReadLeadingInt(text, value);
        SetMode(value);
        return true;
    }
    if (name == "Insert") {
        // Splits at the first ':' so the name may contain more of them: "3:A:B" appends the order
        // "A:B" with repeat count 3.
        const char* colon = std::strchr(text, ':');
        std::int32_t repeat = 0;
        if (colon == nullptr || !ReadLeadingInt(text, repeat))
            return false;
        InsertOrder(repeat, colon + 1);
        return true;
    }
    if (name == "DeleteLists") {
        DeleteLists();
        return true;
    }
    return POrder::SetAttribute(name, text);
}

void CSequentialOrder::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    // Base data is copied from whatever kind of object is given; the sequence's own data only when
    // the source is a sequence too. The lists are deep copies, and the UUID is taken over, so both
    // objects then share one identity.
    POrder::Assign(other);
    m_bPrepared = 0;
    if (const auto* sequence = dynamic_cast<const CSequentialOrder*>(&other)) {
        m_bSingleStep = sequence->m_bSingleStep;
        m_pNames = sequence->m_pNames ? std::make_unique<std::vector<std::string>>(*sequence->m_pNames) : nullptr;
        m_pRepeats =
            sequence->m_pRepeats ? std::make_unique<std::vector<std::int32_t>>(*sequence->m_pRepeats) : nullptr;
        SetUuid(sequence->GetUuid());
    }
    m_pElements.reset();
}

// --- list --------------------------------------------------------------------------------------

bool CSequentialOrder::SetMode(int value)
{
    m_bSingleStep = value == 0;
    return m_bSingleStep;
}

// Appends at the end and creates missing lists. It does not clear m_bPrepared, so a prepared
// sequence goes on with its resolved elements until something else does.
void CSequentialOrder::InsertOrder(std::int32_t repeat, std::string name)
{
    if (!m_pNames)
        m_pNames = std::make_unique<std::vector<std::string>>();
    if (!m_pRepeats)
        m_pRepeats = std::make_unique<std::vector<std::int32_t>>();
    m_pNames->push_back(std::move(name));
    m_pRepeats->push_back(repeat);
}

int CSequentialOrder::GetOrderCount() const
{
    return m_pNames ? static_cast<int>(m_pNames->size()) : 0;
}

// The pointer refers into the names list and is valid only until that list changes.
const char* CSequentialOrder::GetOrderName(int i) const
{
    if (i < 0 || i >= GetOrderCount())
        return nullptr;
    return (*m_pNames)[static_cast<std::size_t>(i)].c_str();
}

std::int32_t CSequentialOrder::GetRepeat(int i) const
{
    if (!m_pRepeats || i < 0 || i >= static_cast<int>(m_pRepeats->size()))
        return 0;
    return (*m_pRepeats)[static_cast<std::size_t>(i)];
}

void CSequentialOrder::DeleteLists()
{
    m_pNames.reset();
    m_pRepeats.reset();
}

// Works on the resolved elements, unlike ListedAtCursor, which looks the name up in the database
// each time and so also answers before preparation. Both use the same cursor because Assign adds
// one element per name, in list order.
POrder* CSequentialOrder::GetCurrentElement() const
{
    if (!m_pElements || m_iCursor < 0 || m_iCursor >= static_cast<int>(m_pElements->size()))
        return nullptr;
    return (*m_pElements)[static_cast<std::size_t>(m_iCursor)];
}

void CSequentialOrder::ResetCursor()
{
    m_iCursor = 0;
    m_iRepeatCounter = 0;
    m_bCompleted = 0;
}

POrder* CSequentialOrder::FindListed(int i) const
{
    const char* name = GetOrderName(i);
    if (name == nullptr || GetDatabase() == nullptr)
        return nullptr;
    return dynamic_cast<POrder*>(GetDatabase()->GetEntry(qx::db::kOrder, name));
}

POrder* CSequentialOrder::ListedAtCursor() const
{
    return FindListed(m_iCursor);
}

void CSequentialOrder::StopObservingAll()
{
    for (CSubject* subject : GetSubjects())
        subject->Detach(this);
}

// --- preparation -------------------------------------------------------------------------------

int CSequentialOrder::Assign(bool, bool, int, bool)
{
    // The arguments are ignored. A sequence already prepared returns here with its cursor and
    // repeat counter untouched, so a repeated call does not disturb a running pass.
    if (m_bPrepared && m_pElements)
        return kPrepared;
    m_iCursor = 0;
    m_iLastDrawn = 0;
    m_iRepeatCounter = 0;
    m_bCompleted = 0;
    ClearLastError();
    // Ends the attachments of the previous preparation; the loop below attaches to whatever the
    // names lead to now.
    StopObservingAll();
    // Every failure leaves the sequence unprepared, so the next Assign tries again.
    m_bPrepared = 0;
    if (!m_pNames) {
        SetError(kClassName, kNoData);
        return kFailed;
    }
    m_pElements = std::make_unique<std::vector<POrder*>>();
    m_pElements->reserve(kElementCapacity);
    // An empty list is a valid sequence without elements, whereas a missing list was refused
    // above.
    if (m_pNames->empty())
        return Finish(kPrepared);
    int firstResult = kPrepared;
    for (int i = 0; i < GetOrderCount(); ++i) {
        const char* name = GetOrderName(i);
        // Only a COrder is accepted. Another sequence derives from POrder alone and is reported as
        // missing, so sequences cannot be nested or contain themselves.
        auto* order = dynamic_cast<COrder*>(FindListed(i));
        if (order == nullptr) {
            SetError(kClassName, kOrderMissing, name);
            return kFailed;
        }
        const int result = order->Assign(false, false, 0, true);
        if (result == kFailed) {
            std::string error;
            // The element's own error text goes into the sequence's error, as in "Label (reason)",
            // so the caller learns which order failed and why.
            order->GetAttribute("LastError", error);
            if (error.empty()) {
                SetError(kClassName, kElementFailed);
            } else {
                const std::string data = std::string(name) + " (" + error + ")";
                SetError(kClassName, kElementFailed, data.c_str());
            }
            return kFailed;
        }
        if (i == 0)
            firstResult = result;
        // Observed only after its own preparation has succeeded. An order listed twice yields two
        // elements with the same pointer.
        order->Attach(this);
        m_pElements->push_back(order);
    }
    // A sequence of one order passes on that order's own result; with several the result is
    // plainly kPrepared.
    return Finish(GetOrderCount() == 1 ? firstResult : kPrepared);
}

int CSequentialOrder::Finish(int result)
{
    m_bPrepared = 1;
    return result;
}

void CSequentialOrder::Update(CSubject*)
{
    // Must be cleared first, or Assign would return at once. If an observer already prepares the
    // sequence during Notify, the Assign below finds it prepared and does nothing.
    m_bPrepared = 0;
    Notify();
    Assign(false, false, 0, true);
}

void CSequentialOrder::SubjectRemoved(CSubject* subject)
{
    // Only the pointer is compared. All elements are dropped, not just this one, because element
    // and name indexes have to match.
    if (m_pElements && std::find(m_pElements->begin(), m_pElements->end(), subject) != m_pElements->end()) {
        m_pElements.reset();
        m_bPrepared = 0;
    }
    POrder::SubjectRemoved(subject);
}

// --- drawing -----------------------------------------------------------------------------------

void CSequentialOrder::Advance(bool markCompleted)
{
    // With repeat counts 2 and 1 the draws take elements 0, 0 and 1, then the cursor is back at 0
    // and the pass is complete. A count of 0 still gives one draw, as the test is made after
    // drawing.
    if (m_iRepeatCounter < GetRepeat(m_iCursor) - 1) {
        ++m_iRepeatCounter;
        return;
    }
    ++m_iCursor;
    m_iRepeatCounter = 0;
    if (m_iCursor >= GetElementCount()) {
        m_iCursor = 0;
        if (markCompleted)
            m_bCompleted = 1;
    }
}

bool CSequentialOrder::Draw(PDC* device)
{
    // Kept for MarkingDone, which in single-step mode needs the drawn element after Advance has
    // moved the cursor.
    m_iLastDrawn = m_iCursor;
    if (!m_pElements)
        return true;
    if (POrder* element = GetCurrentElement()) {
        PrimeDevice(device);
        const bool drawn = element->Draw(device);
        // In single-step mode a failed draw leaves the cursor in place, so the next Draw tries the
        // same element again. In the other mode the result is ignored and the sequence moves on.
        if (m_bSingleStep && !drawn)
            return false;
    }
    Advance(!m_bSingleStep);
    return true;
}

void CSequentialOrder::SetupDevice(PDC* device)
{
    if (m_pElements)
        for (POrder* element : *m_pElements)
            element->SetupDevice(device);
    if (device)
        m_InfoDevice.SetRotation(device->GetRotation());
}

bool CSequentialOrder::GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device)
{
    m_bStopRequested = 0;
    if (m_bSingleStep) {
        POrder* element = GetCurrentElement();
        return element ? element->GetTimeAndSize(time, width, height, device) : false;
    }
    // Starts a new pass. Draw sets m_bCompleted but does not clear it, so without this
    // IsRenderComplete would still report the previous pass.
    m_bCompleted = 0;
    m_iCursor = 0;
    m_iRepeatCounter = 0;
    std::int64_t sum = 0;
    if (m_pElements)
        for (POrder* element : *m_pElements) {
            std::int32_t elementTime = 0;
            element->GetTimeAndSize(elementTime, width, height, device);
            sum += elementTime;
        }
    time = static_cast<std::int32_t>(sum);
    return true;
}

void CSequentialOrder::MarkingDone(bool countJob)
{
    if (!m_pElements)
        return;
    if (m_bSingleStep) {
        if (m_iLastDrawn >= 0 && m_iLastDrawn < GetElementCount()) {
            POrder* element = (*m_pElements)[static_cast<std::size_t>(m_iLastDrawn)];
            element->MarkingDone(countJob);
            // The request is only ever set here; it holds until the next GetTimeAndSize clears it.
            if (element->IsStopRequested())
                m_bStopRequested = 1;
        }
        return;
    }
    for (POrder* element : *m_pElements) {
        element->MarkingDone(countJob);
        if (element->IsStopRequested())
            m_bStopRequested = 1;
    }
}

void CSequentialOrder::PrimeDevice(PDC* device)
{
    // Draw calls this just before drawing, while the cursor still points to the element to be
    // drawn.
    if (POrder* order = ListedAtCursor())
        order->PrimeDevice(device);
}

void CSequentialOrder::CheckConfig()
{
    if (POrder* order = FindListed(0))
        order->CheckConfig();
}

void CSequentialOrder::RecalculateHead()
{
    // Needs resolved elements and does nothing before preparation, while CheckConfig finds the
    // first order by name at any time.
    if (GetElementCount() > 0)
        (*m_pElements)[0]->RecalculateHead();
}

void CSequentialOrder::NotifyHead()
{
    if (GetElementCount() > 0)
        (*m_pElements)[0]->NotifyHead();
}

const char* CSequentialOrder::GetConfigName() const
{
    const POrder* order = FindListed(0);
    return order ? order->GetConfigName() : nullptr;
}

int CSequentialOrder::GetCount() const
{
    const POrder* element = GetCurrentElement();
    return element ? element->GetCount() : 0;
}

bool CSequentialOrder::IsRenderComplete() const
{
    if (m_bSingleStep)
        return true;
    // Without elements there is nothing to wait for, so the sequence counts as complete.
    return GetElementCount() == 0 || m_bCompleted != 0;
}

bool CSequentialOrder::GetReferencePoint(std::int32_t& x, std::int32_t& y) const
{
    // The same choice as in MeasureReferencePoint, so the point is read from the element that was
    // measured, as long as the cursor has not moved in between.
    const POrder* element = m_bSingleStep ? GetCurrentElement() : (GetElementCount() ? (*m_pElements)[0] : nullptr);
    return element ? element->GetReferencePoint(x, y) : false;
}

void CSequentialOrder::SetRunOption(int value)
{
    if (POrder* order = ListedAtCursor())
        order->SetRunOption(value);
}

const char* CSequentialOrder::GetParameterName() const
{
    const POrder* order = ListedAtCursor();
    return order ? order->GetParameterName() : nullptr;
}

const char* CSequentialOrder::GetTemplateName() const
{
    // Prepares on demand, hence the const_cast; this getter can therefore reset the cursor and set
    // an error. If preparation fails, the answer comes from the elements resolved so far, or is
    // "".
    if (!m_bPrepared)
        const_cast<CSequentialOrder*>(this)->Assign(false, false, 0, true);
    const POrder* element = GetCurrentElement();
    const char* name = element ? element->GetTemplateName() : nullptr;
    return name ? name : "";
}

// Goes by the parameter name of the order under the cursor. The result is null without a name or a
// database, or when the entry is not a parameter set.
CParameterSet* CSequentialOrder::GetParameterSet()
{
    const char* name = GetParameterName();
    if (name == nullptr || GetDatabase() == nullptr)
        return nullptr;
    return dynamic_cast<CParameterSet*>(GetDatabase()->GetEntry(qx::db::kPSet, name));
}

CProductConf* CSequentialOrder::GetProductConf() const
{
    const char* name = GetConfigName();
    if (name == nullptr || GetDatabase() == nullptr)
        return nullptr;
    return dynamic_cast<CProductConf*>(GetDatabase()->GetEntry(qx::db::kProduct, name));
}

void CSequentialOrder::ForceUnlock()
{
    if (POrder* element = GetCurrentElement())
        element->ForceUnlock();
}

std::unique_ptr<std::vector<CPromptCheckResult>> CSequentialOrder::GetPromptResults() const
{
    if (m_bSingleStep) {
        const POrder* element = GetCurrentElement();
        return element ? element->GetPromptResults() : nullptr;
    }
    // Rebuilt on each call, in element order. The caller gets a copy, empty but not null when
    // there are no results; the single-step branch above can return null.
    m_CollectedPrompts.clear();
    if (m_pElements)
        for (const POrder* element : *m_pElements)
            if (auto results = element->GetPromptResults())
                for (CPromptCheckResult& result : *results)
                    m_CollectedPrompts.push_back(std::move(result));
    return std::make_unique<std::vector<CPromptCheckResult>>(m_CollectedPrompts);
}

void CSequentialOrder::MeasureReferencePoint()
{
    POrder* element = m_bSingleStep ? GetCurrentElement() : (GetElementCount() ? (*m_pElements)[0] : nullptr);
    if (element)
        element->MeasureReferencePoint();
}

bool CSequentialOrder::CheckDynamics(int mode)
{
    if (m_bSingleStep) {
        POrder* element = GetCurrentElement();
        return element ? element->CheckDynamics(mode) : true;
    }
    // There is no early exit: the remaining elements are checked even after one has failed.
    bool all = true;
    if (m_pElements)
        for (POrder* element : *m_pElements)
            if (!element->CheckDynamics(mode))
                all = false;
    return all;
}

void CSequentialOrder::UpdatePaths(int mode, float value, void* data)
{
    // Single-step mode updates only the element under the cursor; otherwise each element gets the
    // same mode, value and data pointer.
    if (m_bSingleStep) {
        if (POrder* element = GetCurrentElement())
            element->UpdatePaths(mode, value, data);
        return;
    }
    if (m_pElements)
        for (POrder* element : *m_pElements)
            element->UpdatePaths(mode, value, data);
}

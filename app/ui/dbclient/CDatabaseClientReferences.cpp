// The parameter references in the template texts of jobs, kept in step with the indices
// of their parameter sets.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/internal/LocalEntries.h"
#include "app/ui/dbclient/internal/ParameterReferences.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/NumberText.h"

using qx::dbclient::LocalEntryAs;

namespace {

// The model's modes.
constexpr int kShiftReferences = 0;
constexpr int kResetReferences = 1;

// The names after the first ':' of "<...>:a:b:c", empty ones left out.
std::vector<std::string> SplitJobNames(const std::string& names)
{
    std::vector<std::string> jobs;
    // The part before the first ':' is dropped: "x:a::b" gives "a" and "b", and a text without ':'
    // gives no names.
    const std::size_t first = names.find(':');
    if (first == std::string::npos)
        return jobs;
    std::size_t start = first + 1;
    // A trailing ':' makes start equal to names.size(). That last round finds an empty name, adds
    // nothing and moves start past the end, which stops the loop.
    while (start <= names.size()) {
        std::size_t end = names.find(':', start);
        if (end == std::string::npos)
            end = names.size();
        if (end > start)
            jobs.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return jobs;
}

}  // namespace

// Adds shift to the number in the given field if it is above threshold, and returns the text
// otherwise unchanged. For "P[ 7]" with position 2, length 2, threshold 5 and shift 3, the field "
// 7" becomes "10" and the result is "P[10]". The whole field is replaced, blanks included, so the
// text may change its length.
std::string CDatabaseClient::ShiftNumberAbove(std::string text, int threshold, int shift, std::size_t position,
                                              std::size_t length)
{
    if (position > text.size())
        return text;
    // The check of position above keeps this subtraction from wrapping; a length past the end is
    // cut to what is there.
    length = std::min(length, text.size() - position);
    std::size_t digits = position;
    const std::size_t end = position + length;
    while (digits < end && (text[digits] == ' ' || text[digits] == '\t'))
        ++digits;
    std::size_t stop = digits;
    while (stop < end && text[stop] >= '0' && text[stop] <= '9')
        ++stop;
    // A field without digits counts as 0, so it stays as it is for a threshold of 0 or more.
    // Sixty-four bits also leave room for adding shift to the largest index.
    std::int64_t number = 0;
    if (stop > digits) {
        const auto [ptr, error] = std::from_chars(text.data() + digits, text.data() + stop, number);
        // A number no index can be is left as it is.
        if (error != std::errc() || number > std::numeric_limits<int>::max())
            return text;
    }
    if (number <= threshold)
        return text;
    text.replace(position, length, qx::FormatInt(number + shift));
    return text;
}

void CDatabaseClient::ResetParameterReferences(const std::string& job, const POrder* order)
{
    if (!order)
        return;
    // The actual job may be open in the graph model as well, so the model is reset in addition to
    // the stored text.
    if (!job.empty() && job == m_strActualJobName)
        if (qx::IGraphModel* model = qx::GetGraphModel(m_hooks))
            model->ShiftParameterReferences(kResetReferences, 0, 0);
    const std::string text = GetJobTemplateText(job);
    const std::string reset = qx::dbclient::ResetParameterReferenceText(text);
    // Only a changed text is written: a text that could not be read is never replaced.
    if (reset != text)
        SetJobTemplateText(reset, job);
}

// Goes through the local database's multi-set orders that use parameterSet and shifts the
// references in their jobs. The shift is toIndex - fromIndex, so a copy of level 2 added as level
// 5 moves them by 3.
void CDatabaseClient::ShiftParameterReferences(const std::string& parameterSet, int fromIndex, int toIndex)
{
    if (!m_pFileManager)
        return;
    std::string names;
    m_pFileManager->GetEntryNames("actual", "Job", names);
    const int shift = toIndex - fromIndex;
    for (const std::string& job : SplitJobNames(names)) {
        const auto* order = LocalEntryAs<COrder>(m_pDatabase, "Order", job);
        const std::vector<std::string>* sets =
            order && order->IsMultiParameterSetMode() ? order->GetParameterSetNames() : nullptr;
        if (!sets)
            continue;
        // Finds the first place of the set in the order; a second occurrence of the same name is
        // not considered.
        std::size_t position = 0;
        while (position < sets->size() && (*sets)[position] != parameterSet)
            ++position;
        if (position == sets->size())
            continue;
        // The set's indices follow those of the sets before it in the combination.
        int offset = fromIndex;
        // With a set of 3 levels before it, fromIndex 2 becomes offset 5, while shift stays the
        // same. A set that the local database lacks adds nothing.
        for (std::size_t i = 0; i < position; ++i)
            if (const auto* before = LocalEntryAs<CParameterSet>(m_pDatabase, "PSet", (*sets)[i]))
                offset += before->GetCount();
        if (job == m_strActualJobName)
            if (qx::IGraphModel* model = qx::GetGraphModel(m_hooks))
                model->ShiftParameterReferences(kShiftReferences, offset, shift);
        const std::string text = GetJobTemplateText(job);
        const std::string shifted = qx::dbclient::ShiftParameterReferenceText(text, offset, shift);
        if (shifted != text)
            SetJobTemplateText(shifted, job);
    }
}

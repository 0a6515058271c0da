/*
 * Gives a path record its set of labels and moves it to another set when one value changes, since
 * a filled block is not written again. A setter looks for a matching recent step; on a miss
 * StepLabels reads the current set into a view, has one value changed and passes the view to
 * ShareLabels, which gets the common part from ShareCommon first. That view points into the old
 * block, which must stay held until the new one is filled. Lookups are thread-local, while the
 * atomic holder counts let a block be held across threads.
 */
#include "core/graphics/paths/PPath.h"

#include "core/geometry/FloatBits.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// How path records share their labels: a set of values is one block, held
// through a count by every record (and component part) with those values; an
// equal set made lately on this thread is taken before a new one is made.

namespace {

// Numbers are shared only when their bits are equal: 0 and -0 move a sum apart.
using qx::SameBits;

// Comparing bits also makes a NaN match itself, so a stored NaN does not look like a new value
// each time.
bool SameBits(const CPointF& a, const CPointF& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

bool SameBits(const std::array<float, 4>& a, const std::array<float, 4>& b)
{
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]) && SameBits(a[3], b[3]);
}

// The sets of labels made last on this thread: a record is labelled in steps
// (layer, then fill, then component), and the next record of the run takes the
// same steps, so an equal set is nearly always among the last few.
template <class Ref>
class RecentSets {
public:
    // A set for which `same` holds, or null.
    template <class Same>
    const Ref* Find(Same same) const
    {
        // Slots not yet filled are null and are skipped before the predicate reads them.
        for (const Ref& made : m_Sets) {
            if (made && same(*made.get()))
                return &made;
        }
        return nullptr;
    }
    void Remember(const Ref& made)
    {
        // Overwrites the slot filled longest ago. Dropping its share frees that set if nothing
        // else holds it; the sets still here stay alive even after their last record is gone.
        m_Sets[m_Next] = made;
        m_Next = (m_Next + 1) % m_Sets.size();
    }

private:
    std::array<Ref, 4> m_Sets;
    std::size_t m_Next = 0;
};

}  // namespace

template <class Has, class Change>
void PPath::StepLabels(LabelsSteps& steps, Has has, Change change)
{
    for (const LabelsStep& step : steps.steps) {
        // The test on `to` skips unused slots, whose null `from` would otherwise match a record
        // without labels. It also skips steps that ended in no labels at all; those take the slow
        // way, where ShareLabels returns null early.
        if (step.to && step.from.get() == m_pLabels.get() && has(*step.to.get())) {
            m_pLabels = step.to;
            return;
        }
    }
    // The first record of a run makes the step; out of line, so that the
    // records after it take theirs without this part's frame.
    [&]() __attribute__((noinline)) {
        // The view refers to text inside the current block, and `change` may add views of the
        // caller's text, so both must outlive SetLabels.
        LabelsView labels = CurrentLabels();
        change(labels);
        // Holding the old set keeps its address from being reused while the step remembers it. The
        // step is written after SetLabels returns, so an exception there leaves the steps as they
        // were.
        LabelsRef from = m_pLabels;
        SetLabels(labels);
        LabelsStep& step = steps.steps[steps.next];
        // With two slots a value that alternates settles: going from A to B fills one, going back
        // from B to A fills the other, and the third change finds the first again.
        steps.next = (steps.next + 1) % steps.steps.size();
        step.from = std::move(from);
        step.to = m_pLabels;
    }();
}

void PPath::StepLinear(const Linear& linear)
{
    // A record without labels counts as having the identity, the same value LinearPart gives for a
    // set that stores none.
    if (SameBits(linear, m_pLabels ? m_pLabels->LinearPart() : kIdentity))
        return;
    thread_local LabelsSteps step;
    StepLabels(
        step, [&](const Labels& set) { return SameBits(set.LinearPart(), linear); },
        [&](LabelsView& view) { view.linear = linear; });
}

void PPath::SetOffset(float x, float y)
{
    const CPointF now = GetOffset();
    // The drawing is marked changed by value, the labels are moved by bits: going from 0 to -0
    // leaves the changed flag alone but still takes another set.
    if (x != now.x || y != now.y)
        SetChanged(true);
    const CPointF offset(x, y);
    if (SameBits(now, offset))
        return;
    thread_local LabelsSteps step;
    StepLabels(
        step, [&](const Labels& set) { return SameBits(set.Offset(), offset); },
        [&](LabelsView& view) { view.offset = offset; });
}

void PPath::SetComponentName(const char* name)
{
    // Null and an empty string are different: both have empty text, but the empty string sets
    // kHasName, so GetComponentName returns a pointer to "" rather than null.
    const bool has = name != nullptr;
    const std::string_view text = has ? std::string_view(name) : std::string_view();
    thread_local LabelsSteps step;
    StepLabels(
        step, [&](const Labels& set) { return set.Has(Labels::kHasName) == has && set.Name() == text; },
        [&](LabelsView& view) {
            view.hasComponentName = has;
            view.componentName = text;
        });
}

PPath::LabelsView PPath::CurrentLabels() const
{
    LabelsView view;
    // With no labels the view keeps its defaults, which are the same values that ShareLabels turns
    // back into null.
    if (const Labels* now = m_pLabels.get()) {
        view.componentName = now->Name();
        view.hasComponentName = now->Has(Labels::kHasName);
        view.texts = now->TextsPart();
        view.offset = now->Offset();
        view.linear = now->LinearPart();
    }
    if (const CommonLabels* common = Common()) {
        view.layerUid = std::string_view(common->LayerUid(), common->layerUidLength);
        view.layer = common->layer;
        view.drawOptions = common->drawOptions;
        view.parameter = common->parameter;
        view.hasLayerUid = common->hasLayerUid;
    }
    return view;
}

template <class Part>
PPath::SharedRef<Part>::SharedRef(const Part* part) : m_p(part)
{
    // A new block starts with a count of zero, so wrapping it here makes the first share. Relaxed
    // order is enough because whoever passes the pointer already keeps the block alive.
    if (m_p != nullptr)
        m_p->holders.fetch_add(1, std::memory_order_relaxed);
}

template <class Part>
PPath::SharedRef<Part>& PPath::SharedRef<Part>::operator=(const SharedRef& other)
{
    // The new share is counted before the old one is dropped; otherwise assigning a reference to
    // itself could free the block it is about to keep.
    if (other.m_p != nullptr)
        other.m_p->holders.fetch_add(1, std::memory_order_relaxed);
    reset();
    m_p = other.m_p;
    return *this;
}

template <class Part>
PPath::SharedRef<Part>& PPath::SharedRef<Part>::operator=(SharedRef&& other) noexcept
{
    // Moving onto itself must do nothing, as reset would give up the share and leave the reference
    // null.
    if (&other != this) {
        reset();
        m_p = other.m_p;
        other.m_p = nullptr;
    }
    return *this;
}

template <class Part>
void PPath::SharedRef<Part>::reset()
{
    // The last holder frees the set.
    if (m_p != nullptr && m_p->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block came from a plain operator new with room for its tail, so it is destroyed and
        // released in two steps. Destroying a Labels also drops its share of the common part.
        m_p->~Part();
        ::operator delete(const_cast<Part*>(m_p));
    }
    m_p = nullptr;
}

std::size_t PPath::Labels::TailSize(std::uint32_t flags)
{
    // Adds up the fixed-size parts in their order in the block: text lengths, offset, linear part.
    // Texts with a linear part take 8 + 16 = 24 bytes. The name flag adds nothing, and the name
    // length in the higher bits is ignored.
    return ((flags & kHasTexts) != 0 ? sizeof(TextLengths) : 0) + ((flags & kHasOffset) != 0 ? sizeof(CPointF) : 0) +
           ((flags & kHasLinear) != 0 ? sizeof(Linear) : 0);
}

PPath::Labels::Texts PPath::Labels::TextsPart() const
{
    if (!Has(kHasTexts))
        return {};
    TextLengths lengths;
    // The tail is raw bytes behind the fields, so its values are copied out rather than read
    // through a typed pointer.
    std::memcpy(&lengths, this + 1, sizeof(lengths));
    // After the name's NUL, which a block without a name has too.
    const char* first = ComponentName() + Name().size() + 1;
    // The two texts lie back to back without a NUL, so the lengths alone separate them: with
    // lengths 2 and 3 the second begins 2 bytes after the first.
    return {std::string_view(first, lengths[0]), std::string_view(first + lengths[0], lengths[1])};
}

CPointF PPath::Labels::Offset() const
{
    CPointF offset;
    // Only the text lengths can precede the offset, so the mask leaves just that flag; LinearPart
    // masks in the offset as well.
    if (Has(kHasOffset))
        std::memcpy(&offset, reinterpret_cast<const char*>(this + 1) + TailSize(parts & kHasTexts), sizeof(offset));
    return offset;
}

PPath::Linear PPath::Labels::LinearPart() const
{
    Linear linear = kIdentity;
    if (Has(kHasLinear))
        std::memcpy(linear.data(), reinterpret_cast<const char*>(this + 1) + TailSize(parts & (kHasTexts | kHasOffset)),
                    sizeof(linear));
    return linear;
}

const char* PPath::Labels::ComponentName() const
{
    // Without a name this points at the lone NUL, which TextsPart relies on to find the texts.
    return reinterpret_cast<const char*>(this + 1) + TailSize(parts);
}

std::string_view PPath::Labels::Name() const
{
    if (!Has(kHasName))
        return {};
    const std::uint32_t length = parts >> kFlagBits;
    // A name of the longest kept length or more: counted (a name holds no NUL).
    return length < kLongName ? std::string_view(ComponentName(), length) : std::string_view(ComponentName());
}

// The member templates are defined in this source, not in the header, so code elsewhere that
// copies or drops a reference links to these instantiations.
template class PPath::SharedRef<PPath::CommonLabels>;
template class PPath::SharedRef<PPath::Labels>;

PPath::SharedRef<PPath::CommonLabels> PPath::ShareCommon(const LabelsView& wanted)
{
    // All defaults are stored as null, which spares a block and matches what Common() callers take
    // for unset.
    if (!wanted.hasLayerUid && wanted.layer == LayerNumbers() && wanted.drawOptions == nullptr &&
        wanted.parameter.IsNone())
        return {};
    thread_local RecentSets<SharedRef<CommonLabels>> recent;
    // Fill parameters are compared by address, so equal ones held in separate objects do not share
    // a set. The uid text comes last, after the cheaper tests.
    if (const SharedRef<CommonLabels>* made = recent.Find([&](const CommonLabels& m) {
            return m.hasLayerUid == wanted.hasLayerUid && m.layer == wanted.layer &&
                   m.drawOptions == wanted.drawOptions && m.parameter == wanted.parameter &&
                   std::string_view(m.LayerUid(), m.layerUidLength) == wanted.layerUid;
        }))
        return *made;
    const std::string_view layerUid = wanted.layerUid;
    // One extra byte holds the NUL, since GetLayerUid hands the text out as a C string.
    void* block = ::operator new(sizeof(CommonLabels) + layerUid.size() + 1);
    auto* common = new (block) CommonLabels;
    char* name = reinterpret_cast<char*>(common + 1);
    layerUid.copy(name, layerUid.size());
    name[layerUid.size()] = '\0';
    common->layerUidLength = static_cast<std::uint32_t>(layerUid.size());
    common->layer = wanted.layer;
    common->drawOptions = wanted.drawOptions;
    common->parameter = wanted.parameter;
    common->hasLayerUid = wanted.hasLayerUid;
    SharedRef<CommonLabels> shared(common);
    recent.Remember(shared);
    return shared;
}

PPath::LabelsRef PPath::ShareLabels(const LabelsView& wanted)
{
    // Copied while the record still holds its old labels, which `wanted` may view;
    // a copy that fails frees what it made and leaves the record as it was.
    SharedRef<CommonLabels> common = ShareCommon(wanted);
    // A component name that is set but empty still needs a block, because null would lose the
    // difference.
    if (!common && !wanted.hasComponentName && wanted.texts[0].empty() && wanted.texts[1].empty() &&
        SameBits(wanted.offset, CPointF()) && SameBits(wanted.linear, kIdentity))
        return LabelsRef();
    thread_local RecentSets<LabelsRef> recent;
    // The common parts are compared by address. Equal parts in separate blocks, such as one made
    // again after leaving the recent four, merely give another set; sharing saves room and no
    // result depends on it.
    if (const LabelsRef* made = recent.Find([&](const Labels& m) {
            return m.common.get() == common.get() && m.Has(Labels::kHasName) == wanted.hasComponentName &&
                   SameBits(m.Offset(), wanted.offset) && SameBits(m.LinearPart(), wanted.linear) &&
                   m.Name() == wanted.componentName && m.TextsPart() == wanted.texts;
        }))
        return *made;
    const std::string_view componentName = wanted.hasComponentName ? wanted.componentName : std::string_view();
    const bool hasTexts = !wanted.texts[0].empty() || !wanted.texts[1].empty();
    // Lengths are kept in 32 bits. The check comes before the allocation, so throwing leaves no
    // block behind, and `common` gives up its share by itself.
    if (wanted.texts[0].size() > UINT32_MAX || wanted.texts[1].size() > UINT32_MAX)
        throw std::length_error("component text too long");
    const Labels::TextLengths lengths{static_cast<std::uint32_t>(wanted.texts[0].size()),
                                      static_cast<std::uint32_t>(wanted.texts[1].size())};
    std::uint32_t flags = 0;
    if (wanted.hasComponentName)
        flags |= Labels::kHasName;
    if (hasTexts)
        flags |= Labels::kHasTexts;
    if (!SameBits(wanted.offset, CPointF()))
        flags |= Labels::kHasOffset;
    if (!SameBits(wanted.linear, kIdentity))
        flags |= Labels::kHasLinear;
    // A geometry object's own labels: its uid and these.
    static_assert(sizeof(void*) != 8 || sizeof(Labels) == 16);
    // For a name "N" and texts "ab" and "cde", with default offset and linear part, the tail is 8
    // bytes, the name with its NUL 2 and the texts 5: 15 bytes after the fields.
    const std::size_t tail = Labels::TailSize(flags);
    const std::size_t textRoom = hasTexts ? wanted.texts[0].size() + wanted.texts[1].size() : 0;
    void* block = ::operator new(sizeof(Labels) + tail + componentName.size() + 1 + textRoom);
    auto* labels = new (block) Labels;
    char* bytes = reinterpret_cast<char*>(labels + 1);
    // The write order here must match TailSize and the readers, which find each part by adding up
    // those before it.
    if (hasTexts) {
        std::memcpy(bytes, &lengths, sizeof(lengths));
        bytes += sizeof(lengths);
    }
    if ((flags & Labels::kHasOffset) != 0) {
        std::memcpy(bytes, &wanted.offset, sizeof(CPointF));
        bytes += sizeof(CPointF);
    }
    if ((flags & Labels::kHasLinear) != 0) {
        std::memcpy(bytes, wanted.linear.data(), sizeof(Linear));
        bytes += sizeof(Linear);
    }
    componentName.copy(bytes, componentName.size());
    bytes += componentName.size();
    *bytes++ = '\0';
    if (hasTexts) {
        bytes += wanted.texts[0].copy(bytes, wanted.texts[0].size());
        wanted.texts[1].copy(bytes, wanted.texts[1].size());
    }
    // The length is capped so that the shift below cannot push bits out of the 32-bit field;
    // Name() counts again when it finds the cap.
    const std::uint32_t nameLength =
        static_cast<std::uint32_t>(std::min<std::size_t>(componentName.size(), Labels::kLongName));
    // A 5-character name with texts gives flags 1 + 2 = 3 and parts 3 + 5 * 16 = 83; shifting 83
    // right by 4 returns 5. Until this is set, the accessors would see an empty set.
    labels->parts = flags | (nameLength << Labels::kFlagBits);
    labels->common = std::move(common);
    LabelsRef shared(labels);
    recent.Remember(shared);
    return shared;
}

void PPath::SetTexts(std::string_view uid, std::string_view name)
{
    thread_local LabelsSteps step;
    StepLabels(
        step,
        [&](const Labels& set) {
            // A set without texts yields two empty views, so clearing the texts can match a set
            // that stores none.
            const Labels::Texts texts = set.TextsPart();
            return texts[0] == uid && texts[1] == name;
        },
        [&](LabelsView& view) {
            view.texts = {uid, name};
        });
}

std::array<std::string_view, 2> PPath::GetTexts() const
{
    // The views point into the shared block, and a record without labels gives two empty ones.
    return m_pLabels ? m_pLabels->TextsPart() : Labels::Texts();
}

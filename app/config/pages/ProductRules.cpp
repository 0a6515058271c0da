/*
 * Translates a product's trigger and movement settings between what the page's lists show and what
 * is stored as text. One table ties each trigger entry to its label, picture and stored texts;
 * reading the texts back is written out separately, so the two must be changed together. For
 * movement, the mode is mapped to a list entry on reading, and on storing PrepareForStore resets
 * the values the chosen entry does not use before NumberAttributes writes them out. Product names
 * and attribute values are checked here as well.
 */
#include "app/config/pages/ProductRules.h"

#include "core/model/CProductConf.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"

#include <charconv>

namespace qx::config {

namespace {

// One trigger choice: its text id, its cell in the trigger picture strip, and the three texts
// stored for it.
struct TriggerRow {
    TriggerEntry entry;
    unsigned textId;
    int picture;
    const char* mode;
    const char* input;
    const char* slope;
};

// Trigger 1 has a mode of its own, "5", while triggers 2 and 3 share mode "1" and are told apart
// by the input text.
constexpr TriggerRow kTriggers[] = {
    {TriggerEntry::Auto, 6312, 2, "0", "0", "0"},
    {TriggerEntry::None, 6311, 3, "2", "0", "0"},
    {TriggerEntry::Program, 6327, 4, "3", "0", "0"},
    {TriggerEntry::Trigger1Rising, 6313, 1, "5", "0", "1"},
    {TriggerEntry::Trigger1Falling, 6314, 0, "5", "0", "0"},
    {TriggerEntry::Trigger2Rising, 6317, 1, "1", "1", "1"},
    {TriggerEntry::Trigger2Falling, 6315, 0, "1", "1", "0"},
    {TriggerEntry::Trigger3Rising, 6318, 1, "1", "2", "1"},
    {TriggerEntry::Trigger3Falling, 6316, 0, "1", "2", "0"},
};

const TriggerRow& Row(TriggerEntry entry)
{
    for (const TriggerRow& row : kTriggers)
        if (row.entry == entry)
            return row;
    // An entry missing from the table is treated as automatic.
    return kTriggers[0];
}

// atoi's reading: blanks, a sign, digits; 0 without digits.
long long LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Digits followed by other text still count, "12abc" giving 12. A number too large for long
    // long gives 0.
    return error == std::errc() ? value : 0;
}

}  // namespace

unsigned TriggerTextId(TriggerEntry entry)
{
    return Row(entry).textId;
}

int TriggerPicture(TriggerEntry entry)
{
    return Row(entry).picture;
}

std::vector<TriggerEntry> TriggerListEntries(TriggerList list, bool inputs2And3)
{
    using E = TriggerEntry;
    std::vector<E> entries;
    // The start list leaves out "none", the stop list leaves out automatic and program. The order
    // of insertion is the order of the entries: a start list without inputs 2 and 3 holds Auto,
    // Trigger1Rising, Trigger1Falling and Program.
    if (list != TriggerList::Start)
        entries.push_back(E::None);
    if (list != TriggerList::Stop)
        entries.push_back(E::Auto);
    entries.insert(entries.end(), {E::Trigger1Rising, E::Trigger1Falling});
    if (inputs2And3)
        entries.insert(entries.end(), {E::Trigger2Rising, E::Trigger2Falling, E::Trigger3Rising, E::Trigger3Falling});
    if (list != TriggerList::Stop)
        entries.push_back(E::Program);
    return entries;
}

TriggerTexts TriggerToTexts(std::optional<TriggerEntry> entry)
{
    // No choice is written like the automatic trigger and therefore reads back as automatic.
    if (!entry)
        return {"0", "0", "0"};
    const TriggerRow& row = Row(*entry);
    return {row.mode, row.input, row.slope};
}

TriggerChoice TriggerFromTexts(const TriggerTexts& texts)
{
    // Any slope text other than "0" counts as rising.
    const bool falling = texts.slope == "0";
    using E = TriggerEntry;
    if (texts.mode == "0")
        return {TriggerChoice::Entry, E::Auto};
    if (texts.mode == "2")
        return {TriggerChoice::Entry, E::None};
    if (texts.mode == "3")
        return {TriggerChoice::Entry, E::Program};
    if (texts.mode == "5")
        return {TriggerChoice::Entry, falling ? E::Trigger1Falling : E::Trigger1Rising};
    if (texts.mode == "1") {
        if (texts.input == "1")
            return {TriggerChoice::Entry, falling ? E::Trigger2Falling : E::Trigger2Rising};
        // In mode "1" each input other than "1" is taken as trigger 3.
        return {TriggerChoice::Entry, falling ? E::Trigger3Falling : E::Trigger3Rising};
    }
    // Mode "4" has no list entry. The caller is told to keep the present choice, and the Auto
    // beside it is just a filler, as it is for a bad mode.
    if (texts.mode == "4")
        return {TriggerChoice::KeepChoice, E::Auto};
    return {TriggerChoice::BadMode, E::Auto};
}

int MovementEntryForMode(int mode)
{
    switch (mode) {
    case 4:
        return 1;
    case 1:
        return 2;
    case 8:
        return kNoMovementEntry;
    default:
        // Unknown modes show as entry 0 and are stored as mode 0 later.
        return 0;
    }
}

int ModeForMovementEntry(int entry)
{
    switch (entry) {
    case 1:
        return 4;
    case 2:
        return 1;
    default:
        return 0;
    }
}

void PrepareForStore(ProductValues& v, int movementEntry, int rotation)
{
    // The early return also skips slip, vmax and rotation, so the rotation passed in is not taken
    // over here.
    if (movementEntry == kNoMovementEntry && v.mode == 8)
        return;  // an entry the list cannot show is stored back as it was read
    // Entries 1 and 2 work with distances and the others with delays, so the unused kind is
    // zeroed.
    if (movementEntry == 1 || movementEntry == 2) {
        v.startDelay = v.lockDelay = v.stopDelay = 0;
    } else {
        v.startDist = v.lockDist = v.stopDist = 0;
    }
    switch (movementEntry) {
    case 0:
        v.mode = 0;
        v.marksU = 1;
        v.distU = 1.0;
        v.speed = 1.0;
        v.angle = 0;
        break;
    case 1:
        v.mode = 4;
        v.marksU = 1;
        v.distU = 1.0;
        break;
    case 2:
        // This entry keeps marksU, distU, speed and angle as entered, whereas entry 1 resets the
        // first two.
        v.mode = 1;
        break;
    default:
        v.mode = 0;
        v.marksU = 1;
        v.distU = 1.0;
        v.speed = 1.0;
        v.angle = 0;
        // For an entry outside 0 to 2 the lock delay is dropped as well, leaving the start and
        // stop delays.
        v.startDist = v.lockDelay = v.lockDist = 0;
        break;
    }
    v.slip = 1.0;
    v.vmax = 10.0;
    v.rotation = rotation;
}

std::vector<std::pair<std::string, std::string>> NumberAttributes(const ProductValues& v)
{
    // Delays, distances and speed are stored as thousandths, so a speed of 1.0 becomes
    // "1000.000000". Angle, slip and vmax are written unscaled.
    const auto scaled = [](double value) { return qx::FormatFixed(value * 1000.0, 6); };
    return {
        {"StartDelay", scaled(v.startDelay)}, {"StartDist", scaled(v.startDist)},
        {"LockDelay", scaled(v.lockDelay)},   {"LockDist", scaled(v.lockDist)},
        {"StopDelay", scaled(v.stopDelay)},   {"StopDist", scaled(v.stopDist)},
        {"Angle", qx::FormatFixed(v.angle, 6)}, {"Speed", scaled(v.speed)},
        {"Mode", qx::FormatInt(v.mode)},      {"MarksU", qx::FormatInt(v.marksU)},
        {"DistU", scaled(v.distU)},           {"Rotation", qx::FormatInt(v.rotation)},
        {"Slip", qx::FormatFixed(v.slip, 6)}, {"VMax", qx::FormatFixed(v.vmax, 6)},
    };
}

std::string ProposeProductName(std::string_view prefix, const std::vector<std::string>& names)
{
    // The lowest free number wins, so gaps are filled: with "P 1" and "P 3" present, the prefix
    // "P" gives "P 2". The comparison is exact, including case, and the loop ends because the list
    // is finite.
    for (long long n = 1;; ++n) {
        std::string name = std::string(prefix) + " " + qx::FormatInt(n);
        bool taken = false;
        for (const std::string& present : names)
            taken = taken || present == name;
        if (!taken)
            return name;
    }
}

int CheckProductAttributeValue(const CQxConfig& config, std::string_view name, const std::string& value,
                               const CProductConf* conf)
{
    // MarksU is checked against the configuration's limit, which itself is still allowed, and
    // needs no conf. For other attributes a missing conf gives 1, otherwise conf's own result is
    // passed on.
    if (name == "MarksU")
        return LeadingInteger(value) > config.GetMaxPulsesPerRotation() ? 2 : 0;
    if (!conf)
        return 1;
    return conf->CheckAttribute(name, value.c_str());
}

}  // namespace qx::config

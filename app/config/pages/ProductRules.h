#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CProductConf;

// The product configuration page's rules without its window: the trigger entries and the
// texts stored for them, the movement entries and their modes, the working copy with the
// texts it is stored as, and the proposal of a new name.

class CQxConfig;

namespace qx::config {

// The entries of the three trigger lists.
enum class TriggerEntry {
    Auto,
    None,
    Program,
    Trigger1Rising,
    Trigger1Falling,
    Trigger2Rising,
    Trigger2Falling,
    Trigger3Rising,
    Trigger3Falling,
};

// Which of the three lists.
enum class TriggerList { Start, Follow, Stop };

// Mode, input channel and slope as the configuration keeps them.
struct TriggerTexts {
    std::string mode, input, slope;
    bool operator==(const TriggerTexts&) const = default;
};

// The catalogue text of the entry (" Auto" 6312, ...) and its picture in the image list
// (0 falling, 1 rising, 2 automatic, 3 none, 4 program).
unsigned TriggerTextId(TriggerEntry entry);
int TriggerPicture(TriggerEntry entry);

// The entries of a list in their order; the entries of triggers 2 and 3 only on a
// board that has those inputs.
std::vector<TriggerEntry> TriggerListEntries(TriggerList list, bool inputs2And3);

// The stored texts of an entry; no entry chosen stores "0", "0", "0".
TriggerTexts TriggerToTexts(std::optional<TriggerEntry> entry);

// What stored texts show in a list.
struct TriggerChoice {
    enum Kind { Entry, KeepChoice, BadMode } kind = Entry;
    TriggerEntry entry = TriggerEntry::Auto;  // for Entry
};
// Mode "4" keeps the list's choice; a mode outside 0 to 5 is BadMode.
TriggerChoice TriggerFromTexts(const TriggerTexts& texts);

// The movement list: 0 none, 1 constant speed, 2 encoder. A stored mode 8 has no entry.
inline constexpr int kNoMovementEntry = -1;
int MovementEntryForMode(int mode);
int ModeForMovementEntry(int entry);

// The page's working copy of one configuration; lengths in mm, speeds in mm/s, delays in
// ms (the defaults are those a load starts from).
struct ProductValues {
    TriggerTexts start{"1", "0", "0"};
    TriggerTexts follow{"2", "1", "1"};
    TriggerTexts stop{"2", "1", "1"};
    double startDelay = 0, startDist = 0;
    double lockDelay = 5.0, lockDist = 5.0;
    double stopDelay = 5.0, stopDist = 5.0;
    double angle = 0;
    double speed = 1.0;
    int mode = 0;
    int marksU = 1;
    double distU = 1.0;
    int rotation = 0;
    double slip = 1.0;
    double vmax = 10.0;
};

// Applies the rules of storing for the chosen movement entry (kNoMovementEntry: none):
// with movement the delays become 0, without it the distances; the mode and the values
// the entry fixes follow; slip and maximum speed get their constants. A stored mode 8
// (no entry) keeps its mode and the values it was read with.
void PrepareForStore(ProductValues& values, int movementEntry, int rotation);

// The fourteen number attributes in their order of storing, as stored texts.
std::vector<std::pair<std::string, std::string>> NumberAttributes(const ProductValues& values);

// "<prefix> <n>" with the first n from 1 that the names do not hold.
std::string ProposeProductName(std::string_view prefix, const std::vector<std::string>& names);

// The check before a remote command changes an attribute: "MarksU" 2 above the
// configuration file's MaxPulsesPerRotation (config), else 0; another name the
// configuration's own check, or 1 without a configuration.
int CheckProductAttributeValue(const CQxConfig& config, std::string_view name, const std::string& value,
                               const CProductConf* conf);

}  // namespace qx::config

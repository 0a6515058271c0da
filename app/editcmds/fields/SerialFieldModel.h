#pragma once
#include <memory>
#include <string>

class CSerial;

// The widget-free side of the serial-number dialog: its checks, the statement its test
// writes, the steps of a cycle and how the field is built and read back.
namespace qx::editcmds {

struct SerialChoice {
    std::string name;
    int increment = 1;
    int repeat = 1;
    int fill = 1;  // leading fill characters ("zero")
    int stop = 0;  // stop at the end value
    std::string start = "0";
    std::string end = "999";
    std::string lowest = "0";
    std::string highest = "9";
};

// The field a refusal points at.
enum class SerialField { None, Start, End, Lowest, Highest, Increment };
struct SerialRefusal {
    int textId = 0;  // 0: accepted
    SerialField field = SerialField::None;
};
// The checks in their order: empty texts (end, start, lowest, highest), characters outside
// the range (start, then end), the direction of the increment, the range itself.
SerialRefusal ValidateSerial(const SerialChoice& choice);
// Counters compared: the longer text is the greater; equal lengths compare from the left.
int CompareCounters(const std::string& a, const std::string& b);
// Counter values from start to end. With fill characters, or a range starting at '0', the
// texts are subtracted position by position in the range's base; otherwise the field's
// counter arithmetic is asked (the field is built first when its range differs). Sums past
// the int range give 2147483647.
int CountSteps(const SerialChoice& choice, std::unique_ptr<CSerial>& field);
// The test statement: Serial("start","end",increment,repeat,zero|nozero,lowest,highest,"name",ON|OFF).
std::string SerialStatement(const SerialChoice& choice);
// A new field from the choice; the old one's uid is kept (a fresh one without it).
void BuildSerial(std::unique_ptr<CSerial>& field, const SerialChoice& choice);
// Whether two choices count alike (everything but the name); the starts compare as the
// counter values they are (leading blanks and zeros aside).
bool SameCounter(const SerialChoice& a, const SerialChoice& b);
// The choice a field shows; the start loses leading blanks and zeros (nothing left: the
// lowest character as the choice holds it).
void ReadSerial(const CSerial& field, SerialChoice& choice);

}  // namespace qx::editcmds

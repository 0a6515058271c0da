#pragma once
// The check of a text the editor is about to store: the controller's reader must read it
// to its end, or the job would be refused at its next build and the editor could not open
// it again.
#include <cstddef>
#include <string>

class CParameterSet;
class CPerDatabase;
class CSysFontPool;

namespace qx::editorpanel {

// Why the last store was refused (empty when it was not).
struct StoreRefusal {
    enum class Reason { None, Unreadable, TooLong };
    Reason reason = Reason::None;
    int line = 0;             // where the reader stopped, from 1
    int code = 0;             // the reader's error code
    std::string lineText;     // that line of the text, as written
    std::string component;    // the component that wrote it (its kind's name), when known
    std::size_t size = 0;     // a text too long: its size and the limit
    std::size_t limit = 0;
};

enum class ReadCheck { Reads, Stops, Interrupted };

// Reads the text as the controller reads it, on the database, fonts and parameter set the
// editor read with. On Stops, refusal holds the line, its text and the reader's code.
ReadCheck CheckReads(const std::string& text, CPerDatabase* database, CSysFontPool* fonts,
                     const CParameterSet* owner, StoreRefusal& refusal);

// Where line `line` (from 1) of the text begins; npos past its end.
std::size_t LineStart(const std::string& text, int line);

// The message the user sees for a refusal.
std::u16string RefusalMessage(const StoreRefusal& refusal);

}  // namespace qx::editorpanel

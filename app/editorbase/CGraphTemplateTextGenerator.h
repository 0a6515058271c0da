#pragma once
#include <memory>
#include <string>
#include <vector>

class CDate;
class CDynamicFieldRef;
class CGraphFillProperties;
class CGraphTextProperties;
class CSerial;
class CShift;
class PDynamic;

// The writers of the template statements several components share: the fill line and
// the text items (font, alignment, field, height and one statement per dynamic field).
// Every text the reader un-doubles is written with its quotes doubled, so a quote in a
// name, uid or text cannot end the string early. Numbers in the C locale's form.
class CGraphTemplateTextGenerator {
public:
    virtual ~CGraphTemplateTextGenerator() = default;

    // The FillParam line of the fill set.
    void WriteFillParam(const CGraphFillProperties& fill, std::string& text) const;
    // The statements of the items (text is replaced); always true. A run with laser
    // parameters of its own is written after them, and the text's own (`ownParameters`, in
    // force before the first run) are in force again at the end.
    bool WriteTextItems(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items, std::string& text, bool ring,
                        float fieldWidth, bool fixedWidth, const std::string& ownParameters = {}) const;
    // Appends the statement of one field by its kind letter; always true.
    bool WriteDynamic(const CGraphFillProperties* fill, const PDynamic* field, std::string& text) const;
    // The same for a field of a code's content (the text set does not change it).
    bool WriteDynamicField(const CGraphTextProperties* text, const PDynamic* field, std::string& out) const
    {
        (void)text;
        return WriteDynamic(nullptr, field, out);
    }
    void WriteDate(const CDate& date, std::string& text) const;
    void WriteTime(const CDate& time, std::string& text) const;
    void WriteSerial(const CSerial& serial, std::string& text) const;
    void WriteShift(const CShift& shift, std::string& text) const;

    // A constant without text (its text began with a NUL byte) or a date or time without
    // items: its statement reads back as no field at all, and an empty string after a code's
    // line end is refused. Such a field is not written, and the layout editor takes none.
    static bool IsEmptyField(const PDynamic& field);
    // A date, time or shift: its statement names its uid only when it has one, so an empty
    // uid (one that began with a NUL byte) is a new one when the statement is read again.
    static bool WritesUidOnlyWhenSet(const PDynamic& field);

    // Every double quote doubled.
    static std::string DoubleQuotes(std::string_view text);
};

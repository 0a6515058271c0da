// Text fields, ring texts, text blocks and lines, and the dynamic fields a text
// refers to, written back as template text statements.
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/graphics/fields/SerialCounter.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

using W = CXmlDom2TemplateText;

namespace {

// A format item of DATE or TIME as the reader takes it: separators and the
// format words, longest first.
bool IsFormatItem(std::string_view text, bool date)
{
    // Order matters because the first match is taken with no way back: with "y" ahead of "yn", the
    // text "yn" would lose its y and then fail on the lone n. A longer word must stay in front of
    // the words it begins with.
    static constexpr std::string_view kDate[] = {"yyyy", "yyy", "jul", "dd", "dn", "ww", "xn", "mm",
                                                 "mn",   "yy",  "yn",  "d",  "w",  "x",  "m",  "y"};
    static constexpr std::string_view kTime[] = {"hh", "ha", "mm", "ss", "h", "m", "s", "a"};
    // Each turn removes a separator or one format word from the front, so the loop ends.
    // "dd.mm.yyyy" is used up as dd, dot, mm, dot, yyyy and passes; an empty text passes without a
    // turn. The comparison is case-sensitive, so "DD" is refused.
    while (!text.empty()) {
        const char c = text.front();
        if (c == '.' || c == ' ' || c == '-' || c == '/' || c == ':' || c == '|') {
            text.remove_prefix(1);
            continue;
        }
        bool found = false;
        const std::string_view* first = date ? std::begin(kDate) : std::begin(kTime);
        const std::string_view* last = date ? std::end(kDate) : std::end(kTime);
        for (const std::string_view* token = first; token != last; ++token) {
            // substr cuts off at the end of the text, so a token longer than the rest simply does
            // not match.
            if (text.substr(0, token->size()) == *token) {
                text.remove_prefix(token->size());
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// hh or hh:mm with one or two digits each, as a SHIFT row reads its time.
bool IsHourMinute(std::string_view text)
{
    // Takes at most two digits off the front of the captured text and tells whether there was at
    // least one. A third digit stays behind and fails the checks below: "123" leaves "3", which is
    // no colon. "7", "07" and "7:5" pass, "7:" does not.
    auto digits = [&text] {
        std::size_t n = 0;
        while (n < text.size() && n < 2 && text[n] >= '0' && text[n] <= '9')
            ++n;
        text.remove_prefix(n);
        return n > 0;
    };
    if (!digits())
        return false;
    if (text.empty())
        return true;
    if (text.front() != ':')
        return false;
    text.remove_prefix(1);
    return digits() && text.empty();
}

}  // namespace

// Collects width, anchors and the fixed-width flag from the shape and leaves all writing to
// WriteTextBlock, as a text component. FixedWidth and FieldWidth must be the first two children;
// anchors and text block are looked up by name.
bool CXmlDom2TemplateText::WriteTextField(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                          const std::string& name, const qx::ITemplateTree* tree)
{
    xmlNodePtr fixedNode = ElementAt(shape, 0, "FixedWidth");
    xmlNodePtr widthNode = ElementAt(shape, 1, "FieldWidth");
    if (fixedNode == nullptr || widthNode == nullptr)
        return false;
    const bool fixedWidth = TextOf(fixedNode) == "true";
    std::optional<std::string> width;
    float value = 0.0f;
    // The text of the node is kept, not the parsed float, so the number is written with the digits
    // it had. Zero, a negative number or no number leaves the width unset, and then no Field
    // statement with a width is written.
    if (const std::string text = TextOf(widthNode); ParseNumber(text, value) && value > 0.0f)
        width = text;

    CAlignment anchors;
    const std::string h = TextOf(FindElement(shape, "TextAnchorH"));
    const std::string v = TextOf(FindElement(shape, "TextAnchorV"));
    // Anchor codes count from left to right and from bottom to top, 1 to 3; any other text gives
    // 0. RIGHT with TOP becomes 3, 3. The vertical order is the reverse of reading order, so TOP
    // is 3 and not 1.
    anchors.Set(h == "LEFT" ? 1 : h == "MIDDLE" ? 2 : h == "RIGHT" ? 3 : 0,
                v == "BOTTOM" ? 1 : v == "MIDDLE" ? 2 : v == "TOP" ? 3 : 0);

    xmlNodePtr block = FindElement(shape, "TextFieldText");
    if (block == nullptr)
        return false;
    return WriteTextBlock(block, out, layer, uid, name, tree, width, true, anchors, fixedWidth);
}

// Writes the Ring, Mid and Radius statements and then the text block, which comes without width
// and with default anchors. After a false return out may already hold some of these statements, so
// its content must not be used as a finished text.
bool CXmlDom2TemplateText::WriteRingText(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                         const std::string& name, const qx::ITemplateTree* tree)
{
    if (FirstElement(shape) == nullptr)
        return false;
    std::string x, y, radius, start, end;
    float startValue = 0.0f, endValue = 0.0f;
    // Both position and name of each child have to fit, so a shape with the same children in
    // another order is refused.
    if (!NumberText(ElementAt(shape, 0, "RingX"), x) || !NumberText(ElementAt(shape, 1, "RingY"), y) ||
        !NumberText(ElementAt(shape, 2, "Radius"), radius) || !NumberText(ElementAt(shape, 3, "StartAngle"), start) ||
        !NumberText(ElementAt(shape, 4, "EndAngle"), end) || ElementAt(shape, 5, "RingInscribtion") == nullptr)
        return false;
    // RING refuses angles beyond a full turn.
    ParseNumber(start, startValue);
    ParseNumber(end, endValue);
    // The limits themselves are allowed: 360 and -360 pass, 360.5 does not. The parsed values
    // serve for this check only; the statement gets the original number texts.
    if (startValue < -360.0f || startValue > 360.0f || endValue < -360.0f || endValue > 360.0f)
        return false;
    // Only the exact text "inside" selects the inner side; any other content counts as outside.
    const char* side = TextOf(ElementAt(shape, 5)) == "inside" ? "in" : "out";
    out += "Ring(" + std::string(side) + "," + start + "," + end + ")\n";
    out += "Mid(" + x + "," + y + ")\n";
    out += "Radius(" + radius + ")\n";
    xmlNodePtr block = ElementAt(shape, 6, "RingText");
    if (block == nullptr)
        return false;
    return WriteTextBlock(block, out, layer, uid, name, tree, std::nullopt, true, false);
}

// For callers without anchors: passes a default CAlignment on to the full version below.
bool CXmlDom2TemplateText::WriteTextBlock(xmlNodePtr block, std::string& out, int layer, const std::string& uid,
                                          const std::string& name, const qx::ITemplateTree* tree,
                                          const std::optional<std::string>& fieldWidth, bool component,
                                          bool fixedWidth)
{
    return WriteTextBlock(block, out, layer, uid, name, tree, fieldWidth, component, CAlignment{}, fixedWidth);
}

// Builds the header statements in a separate string, puts them into out and then adds the lines.
// With component false there is no Abs, BEG_TEXTCOMP or END_TEXTCOMP, and the lines come without
// Align, Font and Height. TextX and TextY must be valid numbers even then.
bool CXmlDom2TemplateText::WriteTextBlock(xmlNodePtr block, std::string& out, int layer, const std::string& uid,
                                          const std::string& name, const qx::ITemplateTree* tree,
                                          const std::optional<std::string>& fieldWidth, bool component,
                                          const CAlignment& anchors, bool fixedWidth)
{
    if (block == nullptr)
        return false;
    std::string x, y, spacing, feed;
    if (!NumberText(ElementAt(block, 0), x) || !NumberText(ElementAt(block, 1), y) || !IsNamed(ElementAt(block, 0), "TextX") ||
        !IsNamed(ElementAt(block, 1), "TextY") || !IsNamed(ElementAt(block, 2), "TextFill"))
        return false;
    std::string text;
    if (!WriteFillParam(ElementAt(block, 2), text, true, false))
        return false;
    if (!NumberText(ElementAt(block, 3, "Spacing"), spacing) || !NumberText(ElementAt(block, 4, "LineSpace"), feed))
        return false;
    // The width goes into Field as raw text, so it is checked here for every caller, not only for
    // WriteTextField, which has already parsed it.
    if (fieldWidth && !IsNumber(*fieldWidth))
        return false;
    if (component)
        text += "Abs(" + x + "," + y + ")\n";
    text += "Spacing(d" + spacing + ")\n";
    text += "Feed(" + feed + ")\n";
    // Nothing is put between the formatted anchors and the layer number, so a separator there has
    // to come from CAlignment::Format. Changing that format changes this statement too.
    if (component)
        text += "BEG_TEXTCOMP(uid=" + Quoted(uid) + ",name=" + Quoted(name) + "," + anchors.Format() +
                std::to_string(layer) + ")\n";
    // Without a width the reader keeps the text at its own size; a made-up
    // Field(1) would squeeze it into one millimetre.
    if (fixedWidth)
        text += "FIXED_WIDTH\n";
    if (fieldWidth)
        text += "Field(" + *fieldWidth + ")\n";
    // A component follows what is already in out. Otherwise the header goes in front of everything
    // there, while the lines are still appended at the end; this is why the header is complete
    // before out is touched.
    if (component)
        out += text;
    else
        out.insert(0, text);

    // Children 0 to 4 are position, fill, spacing and line feed; from child 5 on there are only
    // lines. A block without a line is refused.
    xmlNodePtr firstLine = ElementAt(block, 5);
    if (firstLine == nullptr || !WriteTextLines(firstLine, out, tree, component))
        return false;
    // Written in every case, even when no Field with a width came before.
    out += "Field(0)\n";
    if (component)
        out += "END_TEXTCOMP\n";
    return true;
}

// Walks from firstLine through all its following sibling elements, each of which must be a
// TextLine. Inside a line the first child is Align and the rest are fragments. Output goes
// straight to out, so a refusal in a later line leaves the earlier ones there.
bool CXmlDom2TemplateText::WriteTextLines(xmlNodePtr firstLine, std::string& out, const qx::ITemplateTree* tree,
                                          bool component)
{
    for (xmlNodePtr line = firstLine; line != nullptr; line = NextElement(line)) {
        if (!IsNamed(line, "TextLine"))
            return false;
        bool empty = true;
        xmlNodePtr align = ElementAt(line, 0, "Align");
        if (align == nullptr)
            return false;
        // Align must be present in each line, but its word is checked and written for components
        // only.
        if (component) {
            const std::string word = TextOf(align);
            if (!IsLeadingWord(word, {"LEFT", "RIGHT", "CENTER", "BLOCK", "FIT"}))
                return false;
            out += "Align(" + word + ")\n";
        }
        for (xmlNodePtr fragment = NextElement(align); fragment != nullptr; fragment = NextElement(fragment)) {
            // Each fragment of a component brings its own font and height, which must stand before
            // its text. They are repeated even if the previous fragment had the same ones.
            if (component) {
                xmlNodePtr format = ElementAt(fragment, 0, "TextFormat");
                xmlNodePtr font = ElementAt(format, 0, "TextFont");
                std::string size;
                if (font == nullptr || !NumberText(ElementAt(format, 1, "Size"), size))
                    return false;
                out += "Font(" + Quoted(TextOf(font)) + ", 0)\n";
                out += "Height(" + size + ")\n";
            }
            // The token has to be the last child of the fragment, behind any format. Its first
            // child decides what follows: a TextToken is literal text, anything else is taken as a
            // reference to a variable.
            if (!IsNamed(fragment, "TextFragment") || !IsNamed(LastElement(fragment), "Token"))
                return false;
            xmlNodePtr token = FirstElement(LastElement(fragment));
            if (token == nullptr)
                return false;
            if (IsNamed(token, "TextToken")) {
                // An empty literal writes no string, but in a component the Font and Height of its
                // fragment are already out.
                if (const std::string text = TextOf(token); !text.empty()) {
                    out += Quoted(text) + "\n";
                    empty = false;
                }
            } else {
                if (!WriteVariable(token, out, tree))
                    return false;
                empty = false;
            }
        }
        // Lines are separated by EOL. An empty last line stands for the EOL
        // before END_TEXTCOMP, which the reader turns into that line again; one
        // more EOL here would add a line at every save.
        (void)empty;
        // Three lines give two EOL statements: the loop leaves before writing one behind the last
        // line.
        if (NextElement(line) == nullptr)
            break;
        out += "EOL\n";
    }
    return true;
}

// The node holds only the ID of a variable. The definition is searched under Variables of the
// enclosing Template, and the name of its first child element selects the method that writes the
// statement.
bool CXmlDom2TemplateText::WriteVariable(xmlNodePtr node, std::string& out, const qx::ITemplateTree* /*tree*/)
{
    // A dynamic logo's field, for one, has no ID nor Variable in the tree and no
    // statement of its own here: say why the template cannot be written.
    std::string id;
    xmlNodePtr variable = nullptr;
    if (GetText(node, id))
        variable = FindElementByAttribute(FindElement(FindAncestor(node, "Template"), "Variables"), "ID", id);
    if (variable == nullptr) {
        // Records the cause for this case, which is otherwise just one more false. A variable of a
        // kind not listed below also returns false, but leaves m_Refusal as it was.
        m_Refusal = kRefuseNoVariable;
        std::fputs(("A text refers to the field \"" + id +
                    "\", which is no variable of the template: its field cannot be written\n")
                       .c_str(),
                   stderr);
        return false;
    }
    std::string name;
    GetAttribute(variable, "Name", name);
    xmlNodePtr field = FirstElement(variable);
    if (IsNamed(field, "Prompt"))
        return WritePrompt(field, out, id, name);
    if (IsNamed(field, "SerialNumber"))
        return WriteSerial(field, out, id, name);
    if (IsNamed(field, "Date"))
        return WriteDate(field, out, id, name);
    if (IsNamed(field, "Time"))
        return WriteTime(field, out, id, name);
    if (IsNamed(field, "ShiftCodes"))
        return WriteShift(field, out, id, name);
    return false;
}

// Children are read by position, starting at 1. The statement is added to out before the final
// check, so out has grown even when the result is false.
bool CXmlDom2TemplateText::WritePrompt(xmlNodePtr variable, std::string& out, const std::string& uid,
                                       const std::string& name)
{
    xmlNodePtr maxNode = ElementAt(variable, 1, "MaxLength");
    xmlNodePtr defaultNode = ElementAt(variable, 2, "Default");
    xmlNodePtr onceNode = ElementAt(variable, 3, "PromptOnce");
    std::string maxLength;
    if (!NumberText(maxNode, maxLength) || defaultNode == nullptr || onceNode == nullptr)
        return false;
    const std::string once = TextOf(onceNode);
    // Two vocabularies map to the same digit: "Standard" and "false" give 0, "Once-Error" and
    // "true" give 2, and 1 exists only as "Once-Warning". The comma belongs to the digit, so an
    // unknown word leaves no gap in the list, only the empty string tested at the end.
    const char* digit = once == "Standard" || once == "false"     ? "0,"
                        : once == "Once-Warning"                 ? "1,"
                        : once == "Once-Error" || once == "true" ? "2,"
                                                                 : "";
    out += "Prompt(" + maxLength + "," + Quoted(TextOf(defaultNode)) + "," + Quoted(name) + "," + digit +
           "uid=" + Quoted(uid);
    // Binary is optional. Without readable text there the statement ends after the uid; with it,
    // only "true" gives ON.
    xmlNodePtr binary = ElementAt(variable, 4, "Binary");
    std::string binaryText;
    if (GetText(binary, binaryText))
        out += binaryText == "true" ? ",ON" : ",OFF";
    out += ")\n";
    // Without the once digit the reader refuses the uid after the name.
    return *digit != '\0';
}

// Reads the fields by position from child 1 on, writes the statement and checks the limits last.
// Missing or wrong fields up to EndRange return before out is touched; the later refusals leave
// the statement in out.
bool CXmlDom2TemplateText::WriteSerial(xmlNodePtr variable, std::string& out, const std::string& uid,
                                       const std::string& name)
{
    std::string start, end, increment, repeat, rangeStart, rangeEnd;
    xmlNodePtr visible = ElementAt(variable, 5, "StartCharVisible");
    if (!GetText(ElementAt(variable, 1, "StartValue"), start) || !GetText(ElementAt(variable, 2, "EndValue"), end) ||
        !NumberText(ElementAt(variable, 3, "Increment"), increment) || !NumberText(ElementAt(variable, 4, "Repeat"), repeat) ||
        visible == nullptr || !GetText(ElementAt(variable, 6, "StartRange"), rangeStart) ||
        !GetText(ElementAt(variable, 7, "EndRange"), rangeEnd))
        return false;
    // The reader takes one character each for the range.
    if (rangeStart.size() != 1 || rangeEnd.size() != 1 || rangeStart == " " || rangeEnd == " ")
        return false;
    out += "Serial(" + Quoted(start) + "," + Quoted(end) + "," + increment + "," + repeat + "," +
           (TextOf(visible) == "false" ? "nozero" : "zero") + "," + rangeStart + "," + rangeEnd + "," +
           Quoted(name);
    // RepeatValue only has to exist, its content is not written. If it or StopOnEnd is missing,
    // the ON or OFF is left out and the serial is refused once the statement is closed.
    xmlNodePtr stop = ElementAt(variable, 9, "StopOnEnd");
    const bool complete = ElementAt(variable, 8, "RepeatValue") != nullptr && stop != nullptr;
    if (complete)
        out += std::string(",") + (TextOf(stop) == "false" ? "OFF" : "ON");
    out += ",uid=" + Quoted(uid) + ")\n";
    if (!complete)
        return false;
    float step = 0.0f;
    // The limit check takes a whole number, so the increment text is parsed as float and cut to
    // int: "5" becomes 5.0 and is checked as 5.
    ParseNumber(increment, step);
    // The two range characters can be indexed here because their length was checked to be 1 above.
    // The special refusal code sets this case apart from the plain false of a missing field.
    if (!ValidateSerialLimits(start.c_str(), end.c_str(), static_cast<int>(step), rangeStart[0], rangeEnd[0])) {
        m_Refusal = kRefuseSerialLimits;
        return false;
    }
    return true;
}

// Collects the whole statement in a local string, so out is unchanged on every false return. The
// tree is not: a missing Value node is added to the variable and stays there even if a row is
// refused later.
bool CXmlDom2TemplateText::WriteShift(xmlNodePtr variable, std::string& out, const std::string& uid,
                                      const std::string& name)
{
    (void)name;  // a shift has no name in the text
    // The first text of the statement comes from the first child of the variable's last element,
    // so the order of the children matters here.
    xmlNodePtr last = LastElement(variable);
    if (variable == nullptr || last == nullptr)
        return false;
    xmlNodePtr lastText = FirstElement(last);
    if (lastText == nullptr)
        return false;
    std::string text = "Shift(" + Quoted(TextOf(lastText)) + ",";
    // Makes sure the variable starts with a Value element, inserting an empty one if needed. A
    // second call finds it and adds no other. Once inserted, the node belongs to the tree; if
    // inserting fails, it is still owned here and has to be freed.
    if (!IsNamed(FirstElement(variable), "Value")) {
        xmlNodePtr value = CXmlLibWrapper::NewNode("Value");
        if (value == nullptr || CXmlLibWrapper::AddPrevSibling(FirstElement(variable), value) == nullptr) {
            CXmlLibWrapper::FreeNode(value);
            return false;
        }
    }
    // The position gives the number in the statement, index plus one: Monday is 1, Sunday 7.
    // Reordering the names would move shifts to other days.
    static constexpr const char* kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
    int codes = 0;
    // Starts at the first ShiftCode and visits all elements after it. Those without the three
    // expected children are skipped, while an unknown weekday or a malformed time refuses the
    // whole shift.
    for (xmlNodePtr code = FindElement(variable, "ShiftCode"); code != nullptr; code = NextElement(code)) {
        xmlNodePtr c = ElementAt(code, 0, "ShiftCodeString"), t = ElementAt(code, 1, "StartingTime"), d = ElementAt(code, 2, "Weekday");
        if (c == nullptr || t == nullptr || d == nullptr)
            continue;
        const std::string day = TextOf(d);
        std::string suffix;
        // "Everyday" gets no suffix. For Wednesday the search stops at k = 2, so a time of 06:00
        // is written as 06:00:3.
        if (day != "Everyday") {
            int k = 0;
            while (k < 7 && day != kDays[k])
                ++k;
            if (k == 7)
                return false;
            suffix = ":" + std::to_string(k + 1);
        }
        const std::string time = TextOf(t);
        if (!IsHourMinute(time))
            return false;
        text += time + suffix + "," + Quoted(TextOf(c)) + ",";
        ++codes;
    }
    // A shift needs at least one row after its first text.
    if (codes == 0)
        return false;
    // Each row ends with a comma, so the uid can follow directly.
    out += text + "uid=" + Quoted(uid) + ")\n";
    return true;
}

// Checks everything before it appends, so out is unchanged on a false return. An offset of 3 with
// unit Days and a change of 0 comes out as offset=3d,daychange=0.
bool CXmlDom2TemplateText::WriteDate(xmlNodePtr variable, std::string& out, const std::string& uid,
                                     const std::string& name)
{
    xmlNodePtr offset = ElementAt(variable, 0, "DateOffset");
    xmlNodePtr unitNode = ElementAt(offset, 0, "DateOffsetUnit");
    std::string value;
    if (variable == nullptr || unitNode == nullptr || !NumberText(ElementAt(offset, 1, "DateOffsetValue"), value))
        return false;
    const std::string unitText = TextOf(unitNode);
    // The letter is put directly behind the offset value. An unknown unit refuses the date, as no
    // letter would fit it.
    const char* unit = unitText == "Days"     ? "d"
                       : unitText == "Weeks"  ? "w"
                       : unitText == "Months" ? "m"
                       : unitText == "Years"  ? "y"
                                              : nullptr;
    if (unit == nullptr)
        return false;
    std::string change;
    if (!NumberText(ElementAt(variable, 1, "DateChangeOffset"), change))
        return false;
    xmlNodePtr format = ElementAt(variable, 2, "DateFormat");
    if (format == nullptr)
        return false;
    std::string formats;
    for (xmlNodePtr item = FirstElement(format); item != nullptr; item = NextElement(item)) {
        const std::string word = TextOf(item);
        // Each item is closed by a bar, and "none" keeps its place as an empty item: dd, none, mm
        // becomes "dd||mm|". Dropping it would shift the items behind it.
        if (word == "none") {
            formats += "|";
            continue;
        }
        if (!IsFormatItem(word, true))
            return false;
        formats += word + "|";
    }
    std::string lists;
    if (xmlNodePtr names = LastElement(variable); IsNamed(names, "DateFormats")) {
        static constexpr const char* kStatements[] = {"SetDay", "SetWday", "SetMonth", "SetYear"};
        // The lists are told apart by position alone: child 0 holds days, 1 weekdays, 2 months, 3
        // years. The first child of a list is its name, the second its sequence; name N with Mo:Tu
        // gives "N:Mo:Tu". A list without a readable second child is left out.
        for (int k = 0; k < 4; ++k) {
            xmlNodePtr list = ElementAt(names, k);
            // A list without name (SETDAY(":Mo:Tu")) is a list all the same.
            std::string sequence;
            if (FirstElement(list) != nullptr && GetText(NextElement(FirstElement(list)), sequence))
                lists += std::string(kStatements[k]) + "(" + Quoted(TextOf(FirstElement(list)) + ":" + sequence) + ")\n";
        }
    }
    // The list statements are put in front of the Date they belong to.
    out += lists + "Date(" + formats + ",offset=" + value + unit + ",daychange=" + change + "," + Quoted(name) +
           ",uid=" + Quoted(uid) + ")\n";
    return true;
}

// Built like WriteDate, but without change offset and name lists, so the format is child 1 instead
// of 2. Here too out is touched only after all checks.
bool CXmlDom2TemplateText::WriteTime(xmlNodePtr variable, std::string& out, const std::string& uid,
                                     const std::string& name)
{
    xmlNodePtr offset = ElementAt(variable, 0, "TimeOffset");
    xmlNodePtr unitNode = ElementAt(offset, 0, "TimeOffsetUnit");
    std::string value;
    if (variable == nullptr || unitNode == nullptr || !NumberText(ElementAt(offset, 1, "TimeOffsetValue"), value))
        return false;
    const std::string unitText = TextOf(unitNode);
    // The letters differ in meaning from those of a date: m stands for minutes here and for months
    // there.
    const char* unit = unitText == "Seconds"   ? "s"
                       : unitText == "Minutes" ? "m"
                       : unitText == "Hours"   ? "h"
                                               : nullptr;
    if (unit == nullptr)
        return false;
    xmlNodePtr format = ElementAt(variable, 1, "TimeFormat");
    if (format == nullptr)
        return false;
    std::string formats;
    for (xmlNodePtr item = FirstElement(format); item != nullptr; item = NextElement(item)) {
        const std::string word = TextOf(item);
        // Unlike in a date, "none" leaves no empty item, and the bar stands before each item: hh,
        // none, mm becomes "|hh|mm".
        if (word == "none")
            continue;
        if (!IsFormatItem(word, false))
            return false;
        formats += "|" + word;
    }
    out += "Time(" + formats + ",offset=" + value + unit + "," + Quoted(name) + ",uid=" + Quoted(uid) + ")\n";
    return true;
}

/*
 * Converts a job between an XML tree and the program's own form, the settings and the grid's job
 * columns. The tree has a TBR_Job root with JobDescription for the settings and Actions for the
 * job lines. Within a line the elements are named after the grid's column headers in row 0, so the
 * headers in use when reading must match those used when writing. Bad content is reported by
 * throwing JobFileError in both directions.
 */
#include "jobrix/internal/JobFileFormat.h"

#include <libxml/xmlstring.h>

#include <array>

#include "jobrix/CellNumbers.h"
#include "jobrix/GridColumns.h"
#include "jobrix/internal/Text.h"
#include "jobrix/internal/Xml.h"

namespace qx::jobrix {

namespace {

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

// False only for "0", blanks around it allowed.
bool ReadFlag(const std::string& text) { return TrimBlanks(text) != "0"; }

DateTime ReadDate(std::string_view element, const std::string& text) {
    // Blanks around the date are ignored, but the error message quotes the text as it stood in the
    // file.
    const auto date = ParseJobDate(TrimBlanks(text));
    if (!date) throw JobFileError(std::string(element) + ": \"" + text + "\" is no date");
    return *date;
}

int32_t ReadNumber(std::string_view element, const std::string& text) {
    const auto number = ParseCellNumber(text);
    if (!number) throw JobFileError(std::string(element) + ": \"" + text + "\" is no whole number");
    return *number;
}

// The element name of a job column: its header text without the blanks around it.
std::string ColumnName(const FlexGrid& grid, int col) {
    // An XML element needs a name, so a blank header falls back to the column's title in
    // kColumnTitles.
    std::string name(TrimBlanks(grid.TextMatrix(0, col)));
    return name.empty() ? std::string(kColumnTitles[static_cast<std::size_t>(col - kFirstJobCol)]) : name;
}

// Fills one setting per call. A setting without an element in the file keeps the value the caller
// passed in, and a repeated element overwrites the earlier one.
void ReadSetting(std::string_view name, const std::string& text, JobSettings& s) {
    if (name == "Name") s.Name = text;
    else if (name == "Author") s.Author = text;
    else if (name == "Comments") s.Comments = text;
    else if (name == "Created") s.Created = ReadDate(name, text);
    else if (name == "Modified") s.Modified = ReadDate(name, text);
    else if (name == "CommandTimeout") s.CommandTimeout = ReadNumber(name, text);
    else if (name == "Runs") s.Runs = ReadNumber(name, text);
    else if (name == "ContRun") s.ContRun = ReadFlag(text);
    else if (name == "HaltAllErrors") s.HaltAllErrors = ReadFlag(text);
    else if (name == "LogFileName") s.LogFileName = text;
    else if (name == "LogOverwrite") s.LogOverwrite = ReadFlag(text);
    else if (name == "Log") s.Log = ReadFlag(text);
    else if (name == "LogErrors") s.LogErrors = ReadFlag(text);
    else if (name == "LogActivity") s.LogActivity = ReadFlag(text);
    // Version and every other element: not read.
}

}  // namespace

void ReadJobDocument(xmlDoc* doc, JobSettings& settings, FlexGrid& grid) {
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // A missing document and a foreign root both become a null root, so they end in the same error
    // as a missing JobDescription. This relies on the node helpers accepting null.
    if (NodeName(root) != "TBR_Job") root = nullptr;
    xmlNode* description = FirstChildElement(root, "JobDescription");
    if (!description) throw JobFileError("the file holds no job description (TBR_Job/JobDescription)");
    for (xmlNode* child = description->children; child; child = child->next)
        if (IsElement(child)) ReadSetting(NodeName(child), NodeText(child), settings);

    xmlNode* actions = FirstChildElement(root, "Actions");
    if (!actions) throw JobFileError("the file holds no job lines (TBR_Job/Actions)");
    // The headers are read once, before any row is filled; index 0 stands for kFirstJobCol.
    std::array<std::string, kLastJobCol - kFirstJobCol + 1> names;
    for (int col = kFirstJobCol; col <= kLastJobCol; ++col)
        names[static_cast<std::size_t>(col - kFirstJobCol)] = std::string(TrimBlanks(grid.TextMatrix(0, col)));
    int row = 1;
    for (xmlNode* line = actions->children; line; line = line->next, ++row) {
        // Row 0 holds the headers, so a grid with Rows() of 101 takes 100 lines, and reaching row
        // 101 throws before anything is written there.
        if (row >= grid.Rows())
            throw JobFileError("the file holds more job lines than the grid's " + Decimal(grid.Rows() - 1) + " rows");
        for (xmlNode* field = line->children; field; field = field->next) {
            if (!IsElement(field)) continue;
            // Fields are matched by name, so their order within a line is free. The first matching
            // header wins, and a field that matches none is skipped.
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == NodeName(field)) {
                    grid.SetTextMatrix(row, kFirstJobCol + static_cast<int>(i), NodeText(field));
                    break;
                }
            }
        }
    }
}

std::string WriteJobDocument(const JobSettings& s, const FlexGrid& grid) {
    // The document owns each node attached to it, so a throw from the checks below still releases
    // the whole tree.
    XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("TBR_Job"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNode* description = AddElement(root, "JobDescription");
    const std::pair<std::string_view, std::string> fields[] = {
        {"Version", std::string(kJobrixVersion)},
        {"Name", s.Name},
        {"Author", s.Author},
        {"Comments", s.Comments},
        {"Created", FormatJobDate(s.Created)},
        {"Modified", FormatJobDate(s.Modified)},
        {"CommandTimeout", Decimal(s.CommandTimeout)},
        {"Runs", Decimal(s.Runs)},
        {"ContRun", FlagText(s.ContRun)},
        {"HaltAllErrors", FlagText(s.HaltAllErrors)},
        {"LogFileName", s.LogFileName},
        {"LogOverwrite", FlagText(s.LogOverwrite)},
        {"Log", FlagText(s.Log)},
        {"LogErrors", FlagText(s.LogErrors)},
        {"LogActivity", FlagText(s.LogActivity)},
    };
    // XML 1.0 holds no control characters but tab and line ends, and the texts must be UTF-8.
    const auto checked = [](std::string_view text) -> std::string_view {
        // The cast matters where char is signed: byte C3 would be -61 and count as a control
        // character, while as unsigned it is 195.
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                throw JobFileError("the text \"" + std::string(text) + "\" holds a control character");
        // xmlCheckUTF8 needs a terminated string, which a string_view does not promise, hence the
        // copy. A zero byte inside the text has already been refused by the loop above.
        if (!xmlCheckUTF8(reinterpret_cast<const xmlChar*>(std::string(text).c_str())))
            throw JobFileError("a text of the job is no valid UTF-8 text");
        return text;
    };
    for (const auto& [name, text] : fields) AddTextElement(description, name, checked(text));
    xmlNode* actions = AddElement(root, "Actions");
    // The first row with an empty action cell ends the job; rows below it are not written, even if
    // they hold text.
    for (int row = 1; row < grid.Rows() && !grid.TextMatrix(row, kColAction).empty(); ++row) {
        xmlNode* line = AddElement(actions, "ActionLine");
        for (int col = kFirstJobCol; col <= kLastJobCol; ++col)
            AddTextElement(line, ColumnName(grid, col), checked(grid.TextMatrix(row, col)));
    }
    std::string bytes;
    // The texts sit in the tree as UTF-8; the encoding named here concerns only the bytes
    // produced.
    if (!DumpXml(doc.get(), "iso-8859-1", false, bytes)) throw JobFileError("the job cannot be written as XML");
    return bytes;
}

}  // namespace qx::jobrix

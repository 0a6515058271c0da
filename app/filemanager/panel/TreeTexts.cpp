/*
 * Translates between the group captions, read from the string table, and the fixed category names
 * used in code, and takes the tree's selection text apart. ParseSelectedItem drives the parsing:
 * ReadQuoted reads each quoted field, then CategoryFromCaption turns the caption into a category.
 * No state is kept between calls; progress lives in the selection string itself, which gets
 * shorter with each successful call, so callers loop until the result is false.
 */
#include "app/filemanager/panel/TreeTexts.h"

#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"

namespace qx::filemanager {

using qx::appui::LoadText;

std::string CategoryFromCaption(const std::string& caption)
{
    struct Row {
        int id;
        const char* category;
    };
    static constexpr Row kRows[] = {
        {kCaptionTemplates, "Job"}, {kCaptionFonts, "Font"},         {kCaptionLogos, "Logo"},
        {kCaptionParameters, "PSet"}, {kCaptionProducts, "Product"},
    };
    for (const Row& row : kRows) {
        if (caption == LoadText(row.id))
            return row.category;
    }
    return caption;
}

// Knows "Template" but not "Job", so it is not the inverse of CategoryFromCaption: "Job" gives an
// empty string here.
std::string CaptionOfObjectCategory(std::string_view category)
{
    if (category == "Template")
        return LoadText(kCaptionTemplates);
    if (category == "PSet")
        return LoadText(kCaptionParameters);
    if (category == "Product")
        return LoadText(kCaptionProducts);
    if (category == "Font")
        return LoadText(kCaptionFonts);
    if (category == "Logo")
        return LoadText(kCaptionLogos);
    return {};
}

std::string ExpandedGroupOf(const std::string& text)
{
    struct Row {
        const char* word;
        int id;
    };
    static constexpr Row kRows[] = {
        {"PSet", kCaptionParameters}, {"Job", kCaptionTemplates}, {"Font", kCaptionFonts},
        {"Product", kCaptionProducts}, {"Logo", kCaptionLogos},
    };
    for (const Row& row : kRows) {
        if (text.find(row.word) != std::string::npos)
            return LoadText(row.id);
    }
    return text;
}

namespace {

// Reads a quoted field from pos (just after its opening quote) up to its closing quote;
// a backslash takes the next character as it is. False when the text ends first (a lone
// trailing backslash ends the parse too).
bool ReadQuoted(const std::string& text, std::size_t& pos, std::string& field)
{
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '\\') {
            if (pos >= text.size())
                return false;
            field.push_back(text[pos++]);
        } else if (c == '"') {
            return true;
        } else {
            field.push_back(c);
        }
    }
    return false;
}

}  // namespace

bool ParseSelectedItem(std::string& selection, std::string& category, std::string& name)
{
    category.clear();
    name.clear();
    if (selection.empty() || selection.front() != '"')
        return false;
    std::size_t pos = 1;
    std::string caption;
    // From "Logos":"A\"B","Logos":"C" the first call takes the name A"B and leaves "Logos":"C". If
    // no colon and quote follow the caption, name stays empty.
    if (ReadQuoted(selection, pos, caption) && selection.compare(pos, 2, ":\"") == 0) {
        pos += 2;
        if (ReadQuoted(selection, pos, name) && pos < selection.size() && selection[pos] == ',')
            ++pos;
    }
    // pos is at least 1 here, so each successful call shortens the text and a caller's loop ends
    // even on malformed input.
    selection.erase(0, std::min(pos, selection.size()));
    category = CategoryFromCaption(caption);
    if (category == "Font")
        StripParenthesisSuffix(name);
    return true;
}

}  // namespace qx::filemanager

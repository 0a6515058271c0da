/*
 * Builds the template texts for font and logo previews by joining a fixed fill statement with the
 * caller's name and sample, each passed through QuotedTemplateText first.
 */
#include "app/filemanager/import/PreviewTemplates.h"

namespace qx::filemanager {

std::string QuotedTemplateText(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // The character is copied first and a mark then repeated, so A"B comes out as "A""B".
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::string FontPreviewTemplate(std::string_view fontName, std::string_view sample)
{
    return "FillParam(DOT,NORMAL,NO,NO,100.0,1000.0,500.0,0.0,1,45.0,NO,YES,NO) Font(" + QuotedTemplateText(fontName) +
           ") " + QuotedTemplateText(sample);
}

std::string LogoPreviewTemplate(std::string_view logoName)
{
    return "FillParam(SQUARE,NORMAL,YES,NO,100,1000,500,0,1,45,YES,YES,NO)Logo(" + QuotedTemplateText(logoName) + ")";
}

}  // namespace qx::filemanager

// A template's graphic content, from its template text into its tree element.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <climits>
#include <cstring>

#include "core/templatetext/xml/CXmlTemplateTextParser.h"

using W = CXmlLibWrapper;

bool CObjectNodeBuilder::AddTemplateTextNodes(const char* templateText, xmlNodePtr element,
                                           CPerDatabase* database)
{
    if (!templateText || !element || !database)
        return false;
    qx::XmlText name(W::GetProp(element, "Name"));
    const std::size_t length = std::strlen(templateText);
    if (length > static_cast<std::size_t>(INT_MAX))
        return false;

    CXmlTemplateTextParser reader(database, templateText, static_cast<int>(length));
    reader.SetTarget(element, name.get());
    if (!reader.PrepareTemplateProperties())
        return false;
    // The model objects of the parse are never the result: they go in every case,
    // also when something other than a parse error leaves the parse.
    struct ListsGuard {
        CXmlTemplateTextParser& reader;
        ~ListsGuard() { reader.DestroyLists(); }
    } guard{reader};
    try {
        reader.Parse();
    } catch (const CParser::Exception&) {
        return false;
    }
    return true;
}

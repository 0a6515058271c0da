// Look-ups by attribute, node text and saving of the tree.
#include <cstdio>
#include <cstring>
#include <string>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/XPathFragments.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

namespace {

std::unique_ptr<char[]> CopyText(const std::string& text)
{
    // The extra character is the closing zero, which c_str() supplies and the copy below includes.
    auto out = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(out.get(), text.c_str(), text.size() + 1);
    return out;
}

// Works in one pass over the input, so the ampersands it inserts are not escaped again. Quotes
// stay as they are, because the text becomes element content and not an attribute value. A null
// value adds nothing.
void AppendEscaped(std::string& out, const char* value)
{
    for (const char* p = value; p && *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p; break;
        }
    }
}

}  // namespace

xmlNodePtr CXmlDomTreeCtrl::FindNodeByAttribute(const char* prefix, const char* value, int& error) const
{
    // Set first, so that the early returns below report it. After that the search sets the code.
    error = code::kNotFound;
    if (!prefix || !value)
        return nullptr;
    // A value with a double quote would end the literal early: it selects nothing.
    auto location = qx::ByAttributePath(prefix, value);
    if (!location)
        return nullptr;
    return FindNode(location->c_str(), error);
}

// With lockHeld the caller has already taken the mutex. In both cases this method releases it, so
// a caller must not unlock it again.
std::unique_ptr<char[]> CXmlDomTreeCtrl::NodesToText(const xmlXPathObject* nodeSet, int& error,
                                                     bool lockHeld) const
{
    if (!lockHeld)
        m_pDBMutex->Lock();
    std::string text;
    const int count = qx::GetNodeCount(nodeSet);
    for (int i = 0; i < count; ++i) {
        xmlNodePtr node = qx::GetNodeAt(nodeSet, i);
        // An attribute is written as if it were an element: a "Name" attribute with the value A
        // becomes an element "Name" with the content A.
        if (node->type == XML_ATTRIBUTE_NODE) {
            const char* name = W::GetName(node);
            if (!name)
                name = "attribute";
            qx::XmlText value(W::GetContent(node));
            text += "<" + std::string(name) + ">";
            // Escaped like the element lines around it, so the text stays XML.
            AppendEscaped(text, value.get());
            text += "</" + std::string(name) + ">\n";
        } else {
            qx::XmlText dump(W::DumpNode(node, 1, true));
            if (dump)
                text += dump.get();
            text += "\n";
        }
    }
    // The text is complete and independent of the tree here, so the rest needs no lock.
    m_pDBMutex->Unlock();
    if (text.empty())
        return nullptr;
    return CopyText(text);
}

std::unique_ptr<char[]> CXmlDomTreeCtrl::GetNodesText(const char* location, int& error) const
{
    m_pDBMutex->Lock();
    error = code::kOk;
    qx::XPathResult result = EvalNodeSet(location, error);
    if (!result) {
        // Only this failing path unlocks here. On success the held mutex is passed on to
        // NodesToText, which releases it.
        m_pDBMutex->Unlock();
        return nullptr;
    }
    return NodesToText(result.get(), error, true);
}

bool CXmlDomTreeCtrl::GetParentName(const char* location, std::string& name) const
{
    int result = code::kOk;
    // A location without a match runs through the same chain as a node without a parent. Both end
    // in a null name, and the caller's text stays untouched.
    const char* parentName = W::GetName(W::GetParent(FindNode(location, result)));
    if (!parentName)
        return false;
    name = parentName;
    return true;
}

int CXmlDomTreeCtrl::SaveDocument(const char* fileName) const
{
    if (!fileName || !*fileName)
        return code::kCannotCreate;
    // The text is produced before a file is opened, so a failure here leaves no temporary file
    // behind.
    qx::XmlText dump(W::DumpDocument(GetDocument(), false));
    if (!dump)
        return code::kCannotCreate;
    // Written beside the target and renamed over it, so a failed write leaves the
    // old file whole.
    const std::string temporary = std::string(fileName) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return code::kCannotCreate;
    const std::size_t size = std::strlen(dump.get());
    bool ok = std::fwrite(dump.get(), 1, size, file) == size && std::fputc('\n', file) != EOF;
    // The file is closed first, even after a failed write. Closing also flushes the buffer, so a
    // full disk may show up only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), fileName) != 0) {
        std::remove(temporary.c_str());
        return code::kCannotCreate;
    }
    return code::kOk;
}

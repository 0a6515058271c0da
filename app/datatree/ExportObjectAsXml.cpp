#include "app/datatree/ExportObjectAsXml.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The element is built completely before the file is opened, so a missing object
// or a failed build leaves an existing file alone.
qx::XmlText BuildText(CPerDatabase& database, const char* category, const char* name)
{
    PPersistent* object = database.GetEntry(category, name);
    if (!object)
        return nullptr;
    // The builders need no document; no connection list, as nothing is sent.
    CXmlDomTreeCtrl tree(nullptr);
    qx::builders::OwnedElement element;
    try {
        element.reset(tree.ObjectNodes().CreateObjectNode(name, object, &database, false));
    } catch (const PPersistent::Exception&) {
        return nullptr;  // the job's template cannot be built
    }
    if (!element)
        return nullptr;
    return qx::XmlText(W::DumpNode(element.get(), 1, true));
}

}  // namespace

bool ExportObjectAsXml(CPerDatabase* database, const char* category, const char* name, const char* fileName)
{
    if (!database || !category || !name || !fileName || !*fileName)
        return false;
    qx::XmlText text = BuildText(*database, category, name);
    if (!text)
        return false;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(fileName, "wb"));
    if (!file)
        return false;
    const std::size_t length = std::strlen(text.get());
    bool written = std::fwrite(text.get(), 1, length, file.get()) == length && std::fputc('\n', file.get()) != EOF;
    written = std::fclose(file.release()) == 0 && written;
    return written;
}

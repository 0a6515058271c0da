/*
 * Writes the held object to disk as its class name, record, category and name, in the layout that
 * the import of object files reads back. The whole content is built in memory first, so an object
 * that fails to store leaves the disk untouched. The extension comes from a table of classes and
 * categories.
 */
#include "server/dbobject/CDbObjectHolder.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/COStream.h"
#include "core/persist/GzFile.h"
#include "core/persist/PPersistent.h"

namespace {

struct ExtensionRow {
    std::initializer_list<std::string_view> classes;
    std::string_view category;
    std::string_view extension;
};

}  // namespace

std::string CDbObjectHolder::ExportExtension(std::string_view className, std::string_view category)
{
    // Rows are tried in order and either class or category decides a row, so an earlier category
    // beats a later class: "CFont" with category "Logo" gives "lgo", not "fn".
    static const ExtensionRow kRows[] = {
        {{"COrder", "CDirectJob", "CSequentialOrder", "COrderMap"}, "", "tpl"},
        {{"CTemplate"}, "", "tem"},
        {{"CLogo", "CDynamicLogo", "CScaleBitmap", "CG"}, "Logo", "lgo"},
        {{"CParameterSet"}, "PSet", "par"},
        {{"CFont"}, "Font", "fn"},
        {{"CProductConf"}, "Product", "prd"},
        {{"CHead", "CParallelHead"}, "Heads", "hd"},
        {{"CTextString", "CInternalTime", "CDatabaseinfo"}, "Config", "cf"},
    };
    for (const ExtensionRow& row : kRows) {
        for (std::string_view name : row.classes)
            if (name == className)
                return std::string(row.extension);
        if (!row.category.empty() && row.category == category)
            return std::string(row.extension);
    }
    return "dbf";
}

bool CDbObjectHolder::Export(const std::string& fileName) const
{
    if (!m_pObject)
        return false;
    std::string path = fileName;
    const std::size_t dot = path.rfind('.');
    // Only a known extension is cut off: for a CLogo, "a.TPL" becomes "a.lgo" while "a.v2" becomes
    // "a.v2.lgo".
    if (dot != std::string::npos) {
        const std::string extension = qx::LowerAscii(std::string_view(path).substr(dot + 1));
        for (std::string_view known : {"tpl", "tem", "lgo", "par", "prd", "dbf", "fn", "hd", "cf"}) {
            if (extension == known) {
                path.erase(dot);
                break;
            }
        }
    }
    const std::string className = m_pObject->GetClassName();
    path += "." + ExportExtension(className, m_sCategory);

    std::string bytes = className + ":";
    try {
        COStream os;
        m_pObject->Store(os);
        if (os.fail())
            return false;
        bytes += os.GetText();
    } catch (const PPersistent::Exception&) {
        return false;
    }
    // The import turns "Order" back into "Job" and needs the ':' that ends each field.
    bytes += (m_sCategory == "Job" ? std::string("Order") : m_sCategory) + ":";
    bytes += m_sName + ":";
    // The old file stays until the new one is complete.
    return qx::WriteBytesAtomically(path, false, bytes);
}

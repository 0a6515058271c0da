// The controller's stored tree file of any content merged into a mirror with two
// templates: whatever the file holds, the merges answer a code, never read outside
// the nodes, leave a document that serialises and leak nothing. The input is the
// file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/StoredTreeMerge.h"
#include "app/datatree/ControllerRoot.h"
#include "core/persist/CXmlLibWrapper.h"
#include "fuzz/support/ScratchPath.h"

namespace {

using W = CXmlLibWrapper;

constexpr char kMirror[] =
    "<Root><Databases><Database ID=\"1\"><Templates>"
    "<Template Name=\"A\" ID=\"tA\"><Variables><Variable ID=\"s1\"><SerialNumber><Value>1</Value>"
    "</SerialNumber></Variable></Variables><ContainerID/><GraphObjectPool><GraphObject ID=\"g1\"/>"
    "</GraphObjectPool></Template>"
    "<Template Name=\"B\" ID=\"tB\"><Variables/></Template>"
    "</Templates><Containers/><LineSetups/><FillingsPool/></Database></Databases><Lasers/></Root>";

// The controller root in a folder of its own, made once.
std::string StoredTreeFile()
{
    static const qx::fuzz::ScratchPath folder(qx::fuzz::ScratchPath::Kind::Folder, "qx-fuzz-storedtree");
    static const std::string file = [] {
        qx::SetControllerRoot(folder.path());
        const std::string path = qx::ControllerPath("/Vornalis/Database/db.xml");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return path;
    }();
    return file;
}

void LoadMirror(CXmlDomTreeCtrl& tree)
{
    tree.CreateDocument();
    xmlDocPtr source = W::ParseMemory(kMirror, sizeof kMirror - 1);
    xmlNodePtr root = W::GetRootElement(tree.GetDocument());
    while (xmlNodePtr child = W::GetChildren(root))
        W::FreeNode(child);
    for (xmlNodePtr child = W::GetChildren(W::GetRootElement(source)); child; child = W::GetNext(child))
        W::AddChild(root, W::CopyNode(child, 1));
    W::FreeDoc(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = StoredTreeFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CXmlDomTreeCtrl tree(nullptr);
    LoadMirror(tree);
    tree.StoredTree().MergeStoredTree(nullptr);
    tree.StoredTree().MergeStoredVariables();
    if (xmlDocPtr stored = W::ParseMemory(reinterpret_cast<const char*>(data), size)) {
        tree.StoredTree().CopyPartitionIds(stored);
        tree.StoredTree().CopyContainerIds(stored);
        W::FreeDoc(stored);
    }
    qx::XmlText dump(W::DumpDocument(tree.GetDocument(), false));
    if (!dump)
        std::abort();
    return 0;
}

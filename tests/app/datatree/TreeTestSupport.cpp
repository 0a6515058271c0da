#include "TreeTestSupport.h"

#include <gtest/gtest.h>

namespace qx::test {

using W = CXmlLibWrapper;

const char kOperationTree[] =
    "<Root><Databases/><Lasers><Laser><Operation>"
    "<SystemState>LaserStatusInitialize</SystemState><Clock/><DST>false</DST>"
    "<GlobalPrintCounter>0</GlobalPrintCounter>"
    "<PrintCounter><PrintCounterValue>0</PrintCounterValue><PrintCounterOffset>0</PrintCounterOffset></PrintCounter>"
    "<ProductCounter><ProductCounterValue>0</ProductCounterValue></ProductCounter>"
    "<Lot><LotCounterValue>0</LotCounterValue><LotSize>0</LotSize></Lot>"
    "<GalvoOperation Move=\"Inhibit\"/><ErrorMessages/>"
    "</Operation></Laser></Lasers><TestNode/></Root>";

void LoadTree(CXmlDomTreeCtrl& tree, const std::string& rootXml)
{
    // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
    // with whatever the tree holds.
    xmlDocPtr source = W::ParseMemory(rootXml.data(), rootXml.size());
    ASSERT_NE(source, nullptr) << rootXml;
    ASSERT_EQ(tree.CreateDocument(), 0);
    xmlNodePtr root = W::GetRootElement(tree.GetDocument());
    while (xmlNodePtr child = W::GetChildren(root))
        W::FreeNode(child);
    // Deep copies are added, so the source keeps its own chain for GetNext and can be freed
    // afterwards. Only the children are taken over; attributes on the given root element are not.
    for (xmlNodePtr child = W::GetChildren(W::GetRootElement(source)); child; child = W::GetNext(child))
        ASSERT_NE(W::AddChild(root, W::CopyNode(child, 1)), nullptr);
    W::FreeDoc(source);
}

std::string DumpTree(const CXmlDomTreeCtrl& tree)
{
    qx::XmlText text(W::DumpDocument(tree.GetDocument(), false));
    return text ? text.get() : "<null>";
}

std::string DumpNode(xmlNodePtr node)
{
    qx::XmlText text(W::DumpNode(node, 0, false));
    return text ? text.get() : "<null>";
}

std::string TextAt(const CXmlDomTreeCtrl& tree, const char* location)
{
    qx::XmlText text(W::GetContent(tree.FindNodeAt(location)));
    return text ? text.get() : "<none>";
}

}  // namespace qx::test

/*
 * Writes the tree's XML document to a file under /tmp for reading by eye; it checks nothing.
 */
#include <cstdio>

#include "ProcessorTestSupport.h"

namespace qx::test {

TEST_F(ProcessorTest, DumpForDevelopment)
{
    char* text = CXmlLibWrapper::DumpDocument(tree->GetDocument(), true);
    std::FILE* f = std::fopen("/tmp/w337-tree.xml", "w");
    std::fputs(text, f);
    std::fclose(f);
    CXmlLibWrapper::Free(text);
}

}  // namespace qx::test

// The fuzz seeds of the template reader and of the element writer, converted
// once each: every text converts or fails with a parse error, and the document
// stays well-formed (the fixture checks each with xmllint).
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class XmlReaderCorpusTest : public qx::test::XmlReaderFixture {};

TEST_F(XmlReaderCorpusTest, SeedsConvertOrFailCleanly)
{
    int files = 0;
    for (const char* folder : {QX_PARSER_CORPUS, QX_XMLREADER_CORPUS}) {
        for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(folder))) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            const int code = Convert(content.str());
            EXPECT_GE(code, -1);
            EXPECT_LE(code, 20);
            ++files;
        }
    }
    EXPECT_GT(files, 5);
}

}  // namespace

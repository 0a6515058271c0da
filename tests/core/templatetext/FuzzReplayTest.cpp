// Replays every input of the parser's fuzz corpus (seeds and what the fuzzer
// found) in the normal build: each parses or fails with a parse error.
#include "core/templatetext/CParser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FuzzReplayTest, CorpusInputsParseOrFailCleanly)
{
    const std::filesystem::path folder(qx::test::SourcePath(QX_PARSER_CORPUS));
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = qx::test::ReadAll(entry.path().string());
        CParser reader(nullptr, text.c_str(), static_cast<int>(text.size()));
        ::testing::internal::CaptureStdout();
        try {
            reader.Parse();
        } catch (const CParser::Exception& e) {
            EXPECT_GE(e.code, 0);
            EXPECT_LE(e.code, 20);
        }
        ::testing::internal::GetCapturedStdout();
        ++count;
    }
    EXPECT_GT(count, 10);
}

}  // namespace

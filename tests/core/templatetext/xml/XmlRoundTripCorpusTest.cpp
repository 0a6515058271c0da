// Every template the repository holds (the template corpus, the seeds of the
// template reader's, the element reader's and the round trip's fuzzers, which
// hold the benchmark shapes and the fuzzers' findings) through the data tree
// and back, as a client writes it and with the uids the rewriting reader
// adds: each text the plain reader reads comes back as the same model or is
// refused for a reason docs/datatree.md lists.
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/RoundTrip.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using qx::test::RoundTrip;

class XmlRoundTripCorpusTest : public qx::test::XmlReaderFixture {
protected:
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    }
};

TEST_F(XmlRoundTripCorpusTest, EveryTemplateComesBackTheSameOrIsRefusedForAListedReason)
{
    const std::string doc = qx::test::ReadAll(qx::test::SourcePath("docs/datatree.md"));
    std::vector<std::filesystem::path> files;
    for (const char* folder : {QX_TEMPLATE_CORPUS, QX_PARSER_CORPUS, QX_XMLREADER_CORPUS, QX_ROUNDTRIP_CORPUS})
        for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(folder)))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, int> counts;
    std::map<std::string, int> reasons;
    std::set<std::string> seen;  // the round trip's seeds repeat others
    for (const auto& file : files) {
        const std::string text = qx::test::ReadAll(file.string());
        if (!seen.insert(text).second)
            continue;
        for (const bool uids : {false, true}) {
            SCOPED_TRACE(file.string() + (uids ? ", uids" : ", plain"));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const RoundTrip result = qx::test::CheckRoundTrip(db, text, uids);
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            ++counts[result.Name()];
            EXPECT_NE(result.outcome, RoundTrip::Outcome::Different)
                << result.reason << "\nin\n" << text << "\nwritten\n" << result.written;
            if (result.outcome == RoundTrip::Outcome::Refused) {
                ++reasons[result.reason];
                EXPECT_NE(doc.find(result.reason), std::string::npos)
                    << "docs/datatree.md does not list the reason \"" << result.reason << "\"";
            }
        }
    }
    std::cout << seen.size() << " texts, each as written and with uids:";
    for (const auto& [outcome, count] : counts)
        std::cout << " " << outcome << " " << count << ";";
    std::cout << "\n";
    for (const auto& [reason, count] : reasons)
        std::cout << "  refused " << count << "x: " << reason << "\n";
    EXPECT_GT(counts["equal"], 100);
}

}  // namespace

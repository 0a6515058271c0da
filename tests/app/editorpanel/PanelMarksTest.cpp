// A template opened in the editor and stored unchanged marks what it marked: every text of
// the project's corpora (and, in PanelGeneratedMarksTest.cpp, generated templates) through
// the editor's two stores, compared record by record (tests/support/marks/MarkRecords.h).
// The texts known to change today are listed with the categories of their change in
// tests/data/editor/store-known-changes.txt; a text that changes otherwise than listed fails.
#include "tests/app/editorpanel/PanelMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/persist/CIStream.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

// The corpora, each split into parts that CTest runs side by side.
struct CorpusPart {
    const char* name;
    const char* folder;
    int part;
    int parts;
    bool records;  // template records (the text is the record's): the fuzz corpus of the record reader
};

void PrintTo(const CorpusPart& part, std::ostream* out)
{
    *out << part.folder;
}

std::string PartName(const CorpusPart& part)
{
    return std::string(part.name) +
           (part.parts > 1 ? std::to_string(part.part + 1) + "of" + std::to_string(part.parts) : "");
}

std::string PartTestName(const ::testing::TestParamInfo<CorpusPart>& info)
{
    return PartName(info.param);
}

// The text of a corpus file: its bytes, or the text of the template record it holds (none
// when the record does not read).
std::string CorpusText(const std::filesystem::path& file, bool records)
{
    std::string bytes = ReadAll(file.string());
    if (!records)
        return bytes;
    CIStream in(bytes);
    CTemplate layout(nullptr);
    try {
        layout.Restore(in);
    } catch (const PPersistent::Exception&) {
        return std::string();
    }
    return in.GetFailures() == 0 && layout.GetTemplateString() != nullptr ? std::string(layout.GetTemplateString())
                                                                          : std::string();
}

class PanelCorpusMarksTest : public PanelMarksTest, public ::testing::WithParamInterface<CorpusPart> {};

// Every text of the part that the core reader builds is opened, stored unchanged and
// stored again; what it marks afterwards is compared with what it marked, and a second
// store must write the same bytes. A text the core reader refuses has nothing to keep.
TEST_P(PanelCorpusMarksTest, EveryTextMarksAfterAStoreWhatItMarkedBefore)
{
    const CorpusPart& part = GetParam();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(part.folder)))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << part.folder;
    const std::size_t begin = files.size() * part.part / part.parts, end = files.size() * (part.part + 1) / part.parts;
    StoreTally tally;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string key = std::string(part.folder) + "/" + files[i].filename().string();
        SCOPED_TRACE(key);
        CheckStores(key, CorpusText(files[i], part.records), tally);
    }
    const std::string folder = std::string(part.folder) + "/";
    ExpectAllChecked([&](const std::string& key) {
        if (key.compare(0, folder.size(), folder) != 0)
            return false;
        const auto at = std::find(files.begin(), files.end(), SourcePath(key));
        const std::size_t index = static_cast<std::size_t>(at - files.begin());
        return at == files.end() ? part.part == 0 : index >= begin && index < end;
    });
    tally.Print(std::cout, PartName(part));
}

INSTANTIATE_TEST_SUITE_P(
    Corpora, PanelCorpusMarksTest,
    ::testing::Values(CorpusPart{"Parser", "fuzz/corpus/qx_fuzz_templatetext_parser", 0, 4, false},
                      CorpusPart{"Parser", "fuzz/corpus/qx_fuzz_templatetext_parser", 1, 4, false},
                      CorpusPart{"Parser", "fuzz/corpus/qx_fuzz_templatetext_parser", 2, 4, false},
                      CorpusPart{"Parser", "fuzz/corpus/qx_fuzz_templatetext_parser", 3, 4, false},
                      CorpusPart{"RoundTrip", "fuzz/corpus/qx_fuzz_templatetext_roundtrip", 0, 1, false},
                      CorpusPart{"TemplateRecords", "fuzz/corpus/qx_fuzz_graphics_template", 0, 1, true},
                      CorpusPart{"EditorReader", "fuzz/corpus/qx_fuzz_editor_reader", 0, 1, false},
                      CorpusPart{"TemplateTexts", "tests/data/templatetext/corpus", 0, 1, false}),
    PartTestName);

}  // namespace
}  // namespace qx::test

// A template opened in the editor and stored unchanged marks what it marked: every text of
// the project's corpora (and, in PanelGeneratedMarksTest.cpp, generated templates) through
// the editor's two stores, compared record by record (tests/support/marks/MarkRecords.h).
// The texts known to change today are listed with the categories of their change in
// tests/data/editor/store-known-changes.txt; a text that changes otherwise than listed fails.
#include "tests/app/editorpanel/PanelMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/persist/CIStream.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestSupport.h"
#include "tests/support/templategen/TemplateGenerator.h"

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

// Generated templates by ranges of seeds, which CTest runs side by side.
struct SeedRange {
    std::uint64_t first;
    std::uint64_t count;
};

void PrintTo(const SeedRange& range, std::ostream* out)
{
    *out << "seeds " << range.first << "+" << range.count;
}

std::string RangeName(const ::testing::TestParamInfo<SeedRange>& info)
{
    return "Seeds" + std::to_string(info.param.first) + "to" + std::to_string(info.param.first + info.param.count - 1);
}

constexpr std::uint64_t kSeedsPerTest = 500;
constexpr std::uint64_t kSeedTests = 20;

class PanelGeneratedMarksTest : public PanelMarksTest, public ::testing::WithParamInterface<SeedRange> {};

// Each generated template of the range (every one builds, TemplateGeneratorTest) stored
// unchanged through both stores, as the corpus texts.
TEST_P(PanelGeneratedMarksTest, EveryTemplateMarksAfterAStoreWhatItMarkedBefore)
{
    const SeedRange& range = GetParam();
    // QX_MARKS_TEXTS=folder: the first range stores each file of the folder instead and
    // prints what changed (to look at texts of one's own, or at a template cut down).
    if (const char* folder = std::getenv("QX_MARKS_TEXTS"); folder != nullptr && *folder != '\0') {
        if (range.first != 0)
            return;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const StoreOutcome outcome = Store(ReadAll(file.string()));
            std::cout << "text " << file.filename().string() << " "
                      << (outcome.read ? KnownChanges::Line("", outcome.categories) : std::string("not-read")) << "\n"
                      << outcome.report << "end of text\n";
        }
        return;
    }
    // QX_MARKS_SEEDS=first-last runs only those seeds of the range (to look at one).
    std::uint64_t first = range.first, end = range.first + range.count;
    const char* only = std::getenv("QX_MARKS_SEEDS");
    if (only != nullptr && *only != '\0') {
        const std::string bounds = only;
        const std::size_t dash = bounds.find('-');
        first = std::max<std::uint64_t>(first, std::stoull(bounds.substr(0, dash)));
        const std::uint64_t last =
            dash == std::string::npos ? std::stoull(bounds) : std::stoull(bounds.substr(dash + 1));
        end = std::min<std::uint64_t>(end, last + 1);
    }
    StoreTally tally;
    for (std::uint64_t seed = first; seed < end; ++seed) {
        const std::string key = "seed " + std::to_string(seed);
        SCOPED_TRACE(key);
        const std::string text = GenerateTemplate(seed);
        CheckStores(key, text, tally);
        EXPECT_EQ(tally.read, tally.texts) << "the generator wrote a text that does not build:\n" << text;
    }
    if (only != nullptr && *only != '\0')
        return;
    ExpectAllChecked([&](const std::string& key) {
        if (key.compare(0, 5, "seed ") != 0)
            return false;
        const std::uint64_t seed = std::stoull(key.substr(5));
        // Seeds past the last range belong to the last test.
        return (seed >= range.first && seed < range.first + range.count) ||
               (range.first + range.count == kSeedsPerTest * kSeedTests && seed >= range.first + range.count);
    });
    tally.Print(std::cout, RangeName(::testing::TestParamInfo<SeedRange>(range, 0)));
}

std::vector<SeedRange> SeedRanges()
{
    std::vector<SeedRange> ranges;
    for (std::uint64_t i = 0; i < kSeedTests; ++i)
        ranges.push_back(SeedRange{i * kSeedsPerTest, kSeedsPerTest});
    return ranges;
}

INSTANTIATE_TEST_SUITE_P(Generated, PanelGeneratedMarksTest, ::testing::ValuesIn(SeedRanges()), RangeName);

}  // namespace
}  // namespace qx::test

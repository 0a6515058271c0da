/*
 * Runs whole drawings through the importer into two converters, one that builds a logo and one
 * that writes template text, and compares results, error codes and what was drawn. Import reads
 * the source, hands its elements to the converter and lets the converter's Finish settle the
 * outcome. The same drawing often ends differently in the two, so most tests here feed both. The
 * wait cursor hook is static state of the importer, and the test that replaces it has to put the
 * old one back.
 */
#include "app/filemanager/svg/CSVGImporter.h"

#include <gtest/gtest.h>

#include "tests/app/filemanager/svg/SvgTestSupport.h"

namespace qx::test {
namespace {

// Holds nothing but rects, which the text converter takes and the logo converter does not. The
// same source therefore succeeds as text and fails as a logo.
const char* kPrettyRects = R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
  <rect x="1" y="2" width="10" height="5"/>
  <rect x="20" y="2" width="10" height="5"/>
</svg>
)";

// One source with the outcome expected from each converter. A success is paired with error 0.
struct ImportRow {
    const char* name;
    std::string svg;
    ImportOutcome logo;
    ImportOutcome text;
};

TEST(ImportTest, OutcomesOfBothConverters)
{
    // Broken XML gives 11387 and an unsuitable root 11388, whichever converter is used; the root
    // name is case-sensitive, so SVG is refused. After that the codes part: 11394 occurs only for
    // the logo and 11384 only for the text. Line breaks matter too, as the lone group gives the
    // logo 11320 on one line but 11394 when pretty-printed.
    const ImportRow rows[] = {
        {"not well-formed", "<svg><g></svg>", {false, 11387}, {false, 11387}},
        {"not XML", "plain text", {false, 11387}, {false, 11387}},
        {"root SVG", "<SVG><circle r=\"1\"/></SVG>", {false, 11388}, {false, 11388}},
        {"empty root", "<svg/>", {false, 11388}, {false, 11388}},
        {"another root", "<html><circle r=\"1\"/></html>", {false, 11388}, {false, 11388}},
        {"rects, pretty-printed", kPrettyRects, {false, 11394}, {true, 0}},
        // A drawing that converts to nothing is no logo and no template.
        {"a group alone, one line", "<svg><g transform=\"translate(1,1)\"/></svg>", {false, 11320}, {false, 11384}},
        {"a group alone, pretty-printed",
         "<svg>\n  <g transform=\"translate(1,1)\"/>\n</svg>\n",
         {false, 11394},
         {false, 11384}},
        {"empty shapes", Svg("<polyline points=\"\"/><path d=\"M1 1\"/>"), {false, 11394},
         {false, 11384}},
        {"a path of errors only", Svg("<path d=\"L1 1\"/>"), {false, 11394}, {false, 11384}},
        {"a comment only", "<svg><!-- nothing --></svg>", {false, 11320}, {false, 11320}},
        {"an unknown element", "<svg><foo/></svg>", {false, 11394}, {false, 11384}},
        {"a circle", Svg("<circle r=\"1\"/>"), {true, 0}, {true, 0}},
    };
    for (const ImportRow& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingLogo logo;
        const ImportOutcome logoOutcome = ImportSvg(row.svg, logo);
        EXPECT_EQ(logoOutcome.result, row.logo.result);
        EXPECT_EQ(logoOutcome.error, row.logo.error);
        // Finish is expected exactly once for a drawing that imports and not at all for one that
        // fails earlier.
        EXPECT_EQ(logo.finished, row.logo.result ? 1 : 0);
        RecordingLang lang;
        const ImportOutcome textOutcome = ImportSvg(row.svg, lang);
        EXPECT_EQ(textOutcome.result, row.text.result);
        EXPECT_EQ(textOutcome.error, row.text.error);
        EXPECT_EQ(lang.finished, row.text.result ? 1 : 0);
    }
}

// What a drawing holds that a conversion cannot read is named, by kind and count: drawing
// elements no handler takes, paths whose data has an error (what was read before it
// stays), transforms with a function none of the four. Containers, definitions and other
// vocabularies (an editor's metadata) are not.
TEST(ImportTest, WhatCannotBeReadIsNamed)
{
    // The path has one good line before the X, so it is both drawn and counted as unread. The
    // circle is also drawn although its skewX is counted. The foreignObject is found even inside a
    // symbol, while the gradient, the metadata and e:grid stay out of the list.
    const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:e="urn:editor">
  <defs><linearGradient id="g"><stop offset="0"/></linearGradient></defs>
  <metadata><e:work><e:title>t</e:title></e:work></metadata>
  <e:grid/>
  <rect width="2" height="2"/><rect width="3" height="3"/>
  <use href="#a"/><image href="x.png"/>
  <text>Hi</text>
  <path d="M0 0 L1 0 X"/>
  <circle r="1" transform="skewX(10)"/>
  <symbol><foreignObject/></symbol>
</svg>)svg";
    CapturedErrors errors;
    RecordingLogo logo;
    EXPECT_TRUE(ImportSvg(svg, logo).result);
    // The entries are sorted by name. Rect and text appear here but not in the text converter's
    // list below, because that converter has a use for them.
    EXPECT_EQ(logo.DescribeUnread(),
              "<foreignObject>: 1\n<image>: 1\n<path> d: 1\n<rect>: 2\n<text>: 1\n<use>: 1\ntransform: 1");
    EXPECT_EQ(DescribeLogo(logo).size(), 2u) << "the path up to its error and the circle";
    RecordingLang lang;
    EXPECT_TRUE(ImportSvg(svg, lang).result);
    EXPECT_EQ(lang.DescribeUnread(), "<foreignObject>: 1\n<image>: 1\n<path> d: 1\n<use>: 1\ntransform: 1");

    RecordingLogo clean;
    EXPECT_TRUE(ImportSvg(Svg("<circle r=\"1\"/>"), clean).result);
    EXPECT_EQ(clean.DescribeUnread(), "");
}

TEST(ImportTest, AMissingFileIsNotWellFormed)
{
    RecordingLogo logo;
    int error = 0;
    // A path that does not exist is no error at construction; it shows only when Import is called,
    // with the same code as malformed XML.
    CSVGImporter importer("/nonexistent/drawing.svg");
    EXPECT_FALSE(importer.Import(logo, error));
    EXPECT_EQ(error, 11387);
}

TEST(ImportTest, FinishDecidesAndTheErrorStaysAsItWas)
{
    // Everything before Finish works as usual, so a false result can only come from Finish itself.
    class FailingLogo : public RecordingLogo {
    public:
        bool Finish() override { return false; }
    };
    TempDir dir;
    WriteAll(dir.file("a.svg"), Svg("<circle r=\"1\"/>"));
    FailingLogo logo;
    // An arbitrary mark that has to survive the call: when Finish refuses, Import returns false
    // without writing an error code. Callers therefore need to set the variable beforehand.
    int error = 4711;
    CSVGImporter importer(dir.file("a.svg"));
    EXPECT_FALSE(importer.Import(logo, error));
    EXPECT_EQ(error, 4711);
    // The same importer reads the file again.
    RecordingLogo second;
    EXPECT_TRUE(importer.Import(second, error));
}

// Nested groups, a shape inside defs and one inside an unknown element, written compact and
// pretty-printed: the same primitives and the same text, each shape converted once.
TEST(ImportTest, CompactAndPrettyPrintedGiveTheSameResult)
{
    // The circle in defs and the polyline in the unknown foo element are expected in the output
    // too. The four nested groups check that each transform is taken back when its group closes.
    const std::string compact =
        Svg("<defs><circle cx=\"1\" cy=\"1\" r=\"1\"/></defs>"
            "<g transform=\"translate(1,0)\"><g transform=\"scale(2)\"><g transform=\"rotate(90)\">"
            "<g transform=\"translate(0,1)\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/>"
            "<path d=\"M0 0 L1 1 Z\"/><text x=\"1\" y=\"1\">A<tspan>B</tspan></text></g></g></g>"
            "<polygon points=\"0,0 1,0 1,1\"/></g>"
            "<foo><polyline points=\"5,5 6,6\"/></foo><ellipse rx=\"2\" ry=\"1\"/>");
    const std::string pretty = R"svg(<svg xmlns="http://www.w3.org/2000/svg">
  <defs>
    <circle cx="1" cy="1" r="1"/>
  </defs>
  <g transform="translate(1,0)">
    <g transform="scale(2)">
      <g transform="rotate(90)">
        <g transform="translate(0,1)">
          <line x1="0" y1="0" x2="1" y2="0"/>
          <path d="M0 0 L1 1 Z"/>
          <text x="1" y="1">A<tspan>B</tspan></text>
        </g>
      </g>
    </g>
    <polygon points="0,0 1,0 1,1"/>
  </g>
  <foo>
    <polyline points="5,5 6,6"/>
  </foo>
  <ellipse rx="2" ry="1"/>
</svg>
)svg";
    RecordingLogo compactLogo, prettyLogo;
    EXPECT_TRUE(ImportSvg(compact, compactLogo).result);
    EXPECT_TRUE(ImportSvg(pretty, prettyLogo).result);
    const std::vector<std::string> primitives = DescribeLogo(compactLogo);
    EXPECT_EQ(primitives.size(), 6u);  // circle, line, path, polygon, polyline, ellipse
    EXPECT_EQ(DescribeLogo(prettyLogo), primitives);
    EXPECT_EQ(prettyLogo.GetMinX(), compactLogo.GetMinX());
    EXPECT_EQ(prettyLogo.GetMaxY(), compactLogo.GetMaxY());
    // Every group was popped again: the last ellipse stands untransformed.
    EXPECT_EQ(primitives.back(), "closed A(2000,-1000,0,0)");

    RecordingLang compactLang, prettyLang;
    EXPECT_TRUE(ImportSvg(compact, compactLang).result);
    EXPECT_TRUE(ImportSvg(pretty, prettyLang).result);
    EXPECT_EQ(prettyLang.GetOutput(), compactLang.GetOutput());
    const std::string& text = compactLang.GetOutput();
    // Each search starts one character after the last hit, so the loop moves on and stops at npos.
    const auto count = [&text](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // line and polyline, path and polygon, circle and ellipse, the two text parts.
    EXPECT_EQ(count("Line("), 2);
    EXPECT_EQ(count("Polygon("), 2);
    EXPECT_EQ(count("Arc("), 2);
    // The quotes belong to the search text; a bare A would also be found in Arc.
    EXPECT_EQ(count("\"A\""), 1);
    EXPECT_EQ(count("\"B\""), 1);
}

TEST(ImportTest, TheWaitCursorIsShownForTheImportAndGoneAfter)
{
    int shown = 0;
    int gone = 0;
    bool shownDuringFinish = false;
    // Setting a hook returns the previous one, which is kept so it can be restored at the end.
    const auto saved = CSVGImporter::SetWaitCursorHook([&] {
        ++shown;
        // A shared pointer built from null with a deleter still runs that deleter when its last
        // owner lets go. That makes it a plain signal for the end of the import.
        return std::shared_ptr<void>(nullptr, [&](void*) { ++gone; });
    });
    class WatchingLogo : public RecordingLogo {
    public:
        explicit WatchingLogo(std::function<void()> watch) : m_watch(std::move(watch)) {}
        bool Finish() override
        {
            m_watch();
            return RecordingLogo::Finish();
        }

    private:
        std::function<void()> m_watch;
    };
    // Evaluated inside Finish of the first import: the cursor has been shown once and not yet
    // released.
    WatchingLogo logo([&] { shownDuringFinish = shown == 1 && gone == 0; });
    EXPECT_TRUE(ImportSvg(Svg("<circle r=\"1\"/>"), logo).result);
    // A failing import has to release the cursor as well, which brings both counts to 2.
    RecordingLogo failing;
    EXPECT_FALSE(ImportSvg("<svg/>", failing).result);
    // The hook refers to local variables of this test, so it must not stay installed after the
    // test returns.
    CSVGImporter::SetWaitCursorHook(saved);
    EXPECT_TRUE(shownDuringFinish);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(gone, 2);
}

}  // namespace
}  // namespace qx::test

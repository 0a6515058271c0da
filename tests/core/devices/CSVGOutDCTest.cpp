/*
 * Checks the SVG text of two drawing devices by letting them write to string streams and comparing
 * what arrives. Points go in through MoveTo and LineTo, and the polyline is written once the
 * announced number of points is reached. CSVGOutDC can first measure a drawing without output and
 * then fit it into a rectangle. After its Begin the text is held back until End, because the root
 * element depends on the extent of the drawing; without Begin the elements appear at once. One
 * document is parsed back with libxml2 to check its escaping.
 */
#include "core/devices/CSVGOutDC.h"

#include "core/model/CParameterSet.h"
#include "tests/core/devices/DeviceTestKit.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace {

// The width is in µm while the devices draw in units of 0.1 µm, so 100 here shows up as a stroke
// width of 1000.
ParameterValues Width(int32_t lineWidth)
{
    ParameterValues values;
    values.lineWidth = lineWidth;
    return values;
}

// A device drawing with line width 100 µm.
struct SvgFixture {
    // Index 1 is 100 µm wide and index 2 is 250 µm. The members are destroyed in reverse order, so
    // the device goes before the stream and the set it refers to; keep dc last.
    std::unique_ptr<CParameterSet> set = qx::test::MakeParameterSet({Width(100), Width(250)});
    std::ostringstream out;
    CSVGOutDC dc{out};
    SvgFixture()
    {
        dc.SetParameterSet(set.get());
        dc.SetParameter(ParamRef::Index(1));
    }
};

TEST(CSVGOutDCTest, PolylineElement)
{
    SvgFixture f;
    // The third argument is the total number of points including the start, so a single LineTo
    // completes this polyline.
    f.dc.MoveTo(0, 0, 2);
    f.dc.LineTo(2500, 1500);
    // SVG's y axis points down, so 1500 is written as -1500. The group's ow and oh stay 0 because
    // no object size was set.
    EXPECT_EQ(f.out.str(),
              "<g ow=\"0\" oh=\"0\"> \n <polyline stroke=\"black\" "
              "stroke-width=\"1000.0000\" fill=\"none\"\npoints=\"0 0\n2500 -1500\n\"/>\n</g>\n");
}

TEST(CSVGOutDCTest, PolylineCases)
{
    struct Case {
        const char* name;
        void (*draw)(CSVGOutDC&);
        const char* points;  // the points attribute's text, "" for no element
    } cases[] = {
        {"dot",
         [](CSVGOutDC& dc) {
             // A line of no length still has to leave a mark: the end point is shifted by 1000 in
             // file coordinates, from -200 to 800.
             dc.MoveTo(100, 200, 2);
             dc.LineTo(100, 200);
         },
         "100 -200\n100 800\n"},
        {"repeated points are written once",
         [](CSVGOutDC& dc) {
             // Repeats count towards the total of 5 although they are not written. A point is
             // compared with its predecessor only, so the final return to (0, 0) is kept.
             dc.MoveTo(0, 0, 5);
             dc.LineTo(0, 0);
             dc.LineTo(10, 0);
             dc.LineTo(10, 0);
             dc.LineTo(0, 0);
         },
         "0 0\n10 0\n0 0\n"},
        {"a total of 1 writes nothing", [](CSVGOutDC& dc) { dc.MoveTo(5, 5, 1); }, ""},
        {"an incomplete polyline writes nothing", [](CSVGOutDC& dc) {
             // Two of three announced points arrive. Output is triggered by the last one, so
             // nothing is written.
             dc.MoveTo(5, 5, 3);
             dc.LineTo(6, 6);
         },
         ""},
        {"AddPoints extends the polyline",
         [](CSVGOutDC& dc) {
             // The total grows from 2 to 3 before any line is drawn, so (3, 3) is now the point
             // that completes the polyline.
             dc.MoveTo(1, 1, 2);
             dc.AddPoints(1);
             dc.LineTo(2, 2);
             dc.LineTo(3, 3);
             dc.LineTo(4, 4);  // beyond the total: ignored
         },
         "1 -1\n2 -2\n3 -3\n"},
        {"an unfinished polyline does not leak into the next",
         [](CSVGOutDC& dc) {
             // The second MoveTo discards the pending points (9, 9) and (8, 8) and starts with a
             // new total.
             dc.MoveTo(9, 9, 3);
             dc.LineTo(8, 8);
             dc.MoveTo(1, 1, 2);
             dc.LineTo(2, 2);
         },
         "1 -1\n2 -2\n"},
        {"jumps write nothing",
         [](CSVGOutDC& dc) {
             dc.JumpTo(3, 3);
             dc.JumpTo3D(4, 4, 4);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgFixture f;
        c.draw(f.dc);
        const std::string text = f.out.str();
        // An empty expectation means no output at all, not an element with an empty points
        // attribute, so the whole text is compared.
        if (*c.points == '\0') {
            EXPECT_EQ(text, "");
            continue;
        }
        const auto start = text.find("points=\"");
        ASSERT_NE(start, std::string::npos);
        const auto end = text.find("\"/>", start);
        // The 8 skipped characters are the length of points=" itself; the text runs up to the
        // closing quote.
        EXPECT_EQ(text.substr(start + 8, end - start - 8), c.points);
    }
}

TEST(CSVGOutDCTest, LineWidthFromTheParameter)
{
    struct Case {
        const char* name;
        ParamRef ref;
        int32_t width;
    };
    // Declared outside the loop because the reference made from it points to this object and is
    // used while the cases run.
    qx::test::CTestParameter loose(Width(330));
    loose.SetIndex(1);  // an object brings its own width, whatever its position
    const Case cases[] = {
        {"index 2", ParamRef::Index(2), 250},
        {"index beyond the set keeps the width", ParamRef::Index(9), 100},
        {"none keeps the width", ParamRef(), 100},
        {"object", ParamRef::Object(&loose), 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgFixture f;
        f.dc.SetParameter(c.ref);
        EXPECT_EQ(f.dc.GetLineWidth(), c.width);
        // The reference becomes current even when it finds no parameter: index 9 is reported back
        // although the width is still that of index 1.
        EXPECT_EQ(f.dc.GetCurrentParameter(), c.ref);
    }
}

TEST(CSVGOutDCTest, HeaderAndTrailer)
{
    std::ostringstream out;
    CSVGOutDC dc(out);
    dc.Begin();
    dc.End();
    // With nothing drawn the root falls back to a square of 10000 units. At 0.1 µm per unit that
    // is 1 mm, which ties the size to the viewBox.
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n"
              "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n"
              "\"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n"
              "<svg width=\"1.0000mm\" height=\"1.0000mm\" viewBox=\"0 0 10000 10000\"\n"
              " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
              " stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
              "</svg>");
    std::ostringstream bare;
    CSVGOutDC second(bare);
    second.WriteHeader(false);
    // Searching backwards from position 0 can only match at the very start, so this proves that
    // the XML declaration and the doctype are left out.
    EXPECT_EQ(bare.str().rfind("<svg width", 0), 0u);
}

TEST(CSVGOutDCTest, FitToRect)
{
    SvgFixture f;
    // The order matters: measure the drawing, switch measuring off, compute the fit, then draw the
    // same points again for output.
    f.dc.m_bMeasureOnly = true;
    f.dc.MoveTo(0, 0, 2);
    f.dc.LineTo(2000, 2000);
    EXPECT_EQ(f.out.str(), "") << "measuring writes nothing";
    f.dc.m_bMeasureOnly = false;
    f.dc.FitToRect(0, 0, 400, 200);
    ASSERT_TRUE(f.dc.IsFitActive());
    // The measured square of 2000 would allow 400 / 2000 = 0.2 across but only 200 / 2000 = 0.1 in
    // height, and the smaller scale wins. The result is 200 wide, so half of the spare 200 becomes
    // the x offset. The y offset is the bottom edge because y is flipped: 200 - 0.1 * 2000 = 0.
    EXPECT_FLOAT_EQ(f.dc.GetFitScale(), 0.1f);
    EXPECT_FLOAT_EQ(f.dc.GetFitOffsetX(), 100.0f);
    EXPECT_FLOAT_EQ(f.dc.GetFitOffsetY(), 200.0f);
    f.dc.MoveTo(0, 0, 2);
    f.dc.LineTo(2000, 2000);
    // The drawing's top-left corner (0, 2000) lands at (100, 0).
    EXPECT_NE(f.out.str().find("stroke-width=\"100.0000\""), std::string::npos) << "scaled with the drawing";
    EXPECT_NE(f.out.str().find("points=\"100 200\n300 0\n\""), std::string::npos);
}

TEST(CSVGOutDCTest, FitToRectNeedsAnArea)
{
    struct Case {
        const char* name;
        int32_t x0, y0, x1, y1;  // measured line
        bool active;
    } cases[] = {
        {"nothing measured", 0, 0, 0, 0, false},
        {"horizontal line", 0, 0, 1000, 0, false},
        {"area", -500, -500, 500, 1500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgFixture f;
        f.dc.m_bMeasureOnly = true;
        // Equal end points stand for "nothing measured", so the drawing calls are skipped for that
        // case.
        if (c.x0 != c.x1 || c.y0 != c.y1) {
            f.dc.MoveTo(c.x0, c.y0, 2);
            f.dc.LineTo(c.x1, c.y1);
        }
        f.dc.m_bMeasureOnly = false;
        f.dc.FitToRect(0, 0, 400, 400);
        // The horizontal line has a width but no height, and a fit needs both extents to be
        // non-zero.
        EXPECT_EQ(f.dc.IsFitActive(), c.active);
    }
}

TEST(CSVGOutDCTest, FitToRectCentresTheTallerDirection)
{
    SvgFixture f;
    f.dc.m_bMeasureOnly = true;
    f.dc.MoveTo(0, 0, 2);
    f.dc.LineTo(1000, 4000);
    f.dc.m_bMeasureOnly = false;
    f.dc.FitToRect(0, 400, 400, 0);  // a target whose y runs the other way
    // The height decides here: 400 / 4000 = 0.1, while the width alone would have allowed 0.4.
    EXPECT_FLOAT_EQ(f.dc.GetFitScale(), 0.1f);
    EXPECT_FLOAT_EQ(f.dc.GetFitOffsetX(), 150.0f);  // 300 spare, split in half
    EXPECT_FLOAT_EQ(f.dc.GetFitOffsetY(), 800.0f);
}

// The root of a whole document: its viewBox and size hold everything drawn with the
// stroke around it, wherever it lies; the elements stand after it.
TEST(CSVGOutDCTest, RootCoversTheDrawingAndItsStrokes)
{
    struct Case {
        const char* name;
        bool fit;
        const char* root;  // the root's size and viewBox
    } cases[] = {
        // File coordinates (-5000, 2000) .. (3000, -4000), 500 of stroke around.
        {"own scale, left of and above the origin", false,
         "<svg width=\"0.9000mm\" height=\"0.7000mm\" viewBox=\"-5500 -4500 9000 7000\""},
        // Fitted into 0 0 400 400 at 0.05: x fills it, the strokes (50 wide) stand out
        // left and right.
        {"fitted", true, "<svg width=\"450\" height=\"400\" viewBox=\"-25 0 450 400\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SvgFixture f;
        // Shared by the measuring pass and the output pass, since the fit only holds for a drawing
        // with the measured extent.
        auto draw = [&f] {
            f.dc.MoveTo(-5000, -2000, 2);
            f.dc.LineTo(3000, 4000);
        };
        if (c.fit) {
            f.dc.m_bMeasureOnly = true;
            draw();
            f.dc.m_bMeasureOnly = false;
            f.dc.FitToRect(0, 0, 400, 400);
        }
        f.dc.Begin();
        draw();
        EXPECT_EQ(f.out.str(), "") << "kept until the root is known";
        f.dc.End();
        const std::string text = f.out.str();
        const std::size_t root = text.find("<svg");
        ASSERT_NE(root, std::string::npos);
        // Only the beginning of the root is compared, as further attributes follow. Own scale:
        // 8000 + 1000 of stroke gives 9000 units or 0.9 mm, starting at -5000 - 500. Fitted: 400 +
        // 50 gives 450 from -25, while the height of 300 plus strokes stays within the target's
        // 400.
        EXPECT_EQ(text.substr(root, std::string_view(c.root).size()), c.root) << text;
        EXPECT_GT(text.find("<polyline"), root);
        EXPECT_EQ(text.substr(text.size() - 6), "</svg>");
    }
}

// A buffer that refuses every write.
class FailingBuffer : public std::streambuf {
protected:
    // Single characters arrive here and blocks in xsputn, so both must report failure for the
    // stream to notice it whichever way the device writes.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CSVGOutDCTest, FailedStreamWritesNothingAndRaisesNothing)
{
    auto set = qx::test::MakeParameterSet({Width(100)});
    auto drawAll = [&set](CSVGOutDC& dc) {
        dc.SetParameterSet(set.get());
        dc.SetParameter(ParamRef::Index(1));
        dc.Begin();
        dc.MoveTo(0, 0, 2);
        dc.LineTo(10, 10);
        dc.WriteLineElement(0, 0, 1, 1);
        dc.End();
    };
    std::ostringstream failed;
    // The stream has failed before the device sees it, so insertions are dropped without reaching
    // the buffer.
    failed.setstate(std::ios::failbit);
    CSVGOutDC first(failed);
    EXPECT_NO_THROW(drawAll(first));
    EXPECT_EQ(failed.str(), "");

    // A stream that fails on its first write and throws on failure.
    FailingBuffer buffer;
    std::ostream throwing(&buffer);
    // Setting the mask does not throw while the stream is still good. The first refused write then
    // raises an exception inside the device, which must not reach the caller.
    throwing.exceptions(std::ios::badbit | std::ios::failbit);
    CSVGOutDC second(throwing);
    EXPECT_NO_THROW(drawAll(second));
    // Shows that a write was really attempted and that the error state remains visible to the
    // stream's owner.
    EXPECT_TRUE(throwing.bad());
}

xmlDocPtr Parse(const std::string& text)
{
    // Without a recovery option a malformed text yields null. A returned document belongs to the
    // caller, who frees it with xmlFreeDoc.
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "export.svg", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

std::string Attribute(xmlNodePtr node, const char* name)
{
    // libxml2 returns a copy that has to be freed here. A missing attribute gives an empty string
    // and so looks the same as an empty one.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

xmlNodePtr FirstElement(xmlNodePtr node)
{
    // Whitespace between elements is parsed into text nodes, which have to be stepped over.
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            return node;
    }
    return nullptr;
}

TEST(CSVGOutDCTest, DocumentWithAwkwardIdsIsWellFormed)
{
    const std::string groupId = "a<&\"\xC3\xA9'>b";
    // Mixes a tab, a character that takes four UTF-8 bytes, a control character that XML 1.0
    // forbids, and a byte that is never valid in UTF-8.
    const std::string variableId = "tab\there \xF0\x9F\x98\x80 ctl\x01 bad\xFF";
    SvgFixture f;
    f.dc.SetObjectSize(12000, 34000);
    f.dc.Begin();
    f.dc.SetObjectIds(groupId, variableId);
    f.dc.MoveTo(0, 0, 2);
    f.dc.LineTo(100, 100);
    f.dc.MoveTo(5, 5, 2);
    f.dc.LineTo(5, 5);
    f.dc.End();
    const std::string text = f.out.str();
    // The bytes are read as unsigned because plain char may be signed; bytes from 0x80 up would
    // then be negative and pass the comparison.
    for (const unsigned char c : text)
        ASSERT_LT(c, 0x80) << "the file is plain ASCII";

    xmlDocPtr doc = Parse(text);
    ASSERT_NE(doc, nullptr) << text;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
    xmlNodePtr group = FirstElement(root->children);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Attribute(group, "gid"), groupId);
    // The forbidden control character and the invalid byte each become U+FFFD. The tab survives
    // only if written as a character reference, since a parser turns a raw tab in an attribute
    // into a space.
    EXPECT_EQ(Attribute(group, "vid"), "tab\there \xF0\x9F\x98\x80 ctl\xEF\xBF\xBD bad\xEF\xBF\xBD");
    EXPECT_EQ(Attribute(group, "ow"), "12000");
    EXPECT_EQ(Attribute(group, "oh"), "34000");
    xmlNodePtr polyline = FirstElement(group->children);
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(Attribute(polyline, "stroke-width"), "1000.0000");
    // The nodes read above belong to the document, so it is freed only after the last check on
    // them.
    xmlFreeDoc(doc);
}

TEST(CSVGOutDCTest, LineElement)
{
    SvgFixture f;
    f.dc.WriteLineElement(1, 2, 3, -4);
    EXPECT_EQ(f.out.str(), "<line x1=\"1\" y1=\"-2\" x2=\"3\" y2=\"4\" stroke=\"black\" stroke-width=\"1000.0000\" "
                           "\t\t\t\t\t\t\tstroke-linecap=\"butt\" />\n");
}

TEST(CSVGOutExDCTest, OneGroupPerItem)
{
    auto set = qx::test::MakeParameterSet({Width(20)});
    std::ostringstream out;
    CSVGOutExDC dc(out);
    dc.SetParameterSet(set.get());
    dc.SetParameter(ParamRef::Index(1));
    EXPECT_EQ(dc.GetLineWidth(), 100) << "at least 100 µm";
    // The ids equal the initial empty ones, so no group is opened and the first polyline stands
    // outside any group.
    dc.SetObjectIds("", "");  // unchanged: nothing
    dc.MoveTo(0, 0, 2);
    dc.LineTo(1, 1);
    dc.SetObjectIds("item<1>", "v");
    dc.MoveTo(2, 2, 2);
    dc.LineTo(3, 3);
    dc.SetObjectIds("item<1>", "v");  // same item: same group
    dc.MoveTo(4, 4, 2);
    dc.LineTo(5, 5);
    // A change of ids closes the open group and opens the next at once, so an item that draws
    // nothing leaves an empty group. An empty second id leaves out the vid attribute.
    dc.SetObjectIds("skip", "");
    dc.SetObjectIds("item2", "");
    dc.End();
    EXPECT_EQ(out.str(),
              "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1000.0000\"\npoints=\"0 0\n1 -1\n\"/>\n"
              "<g id=\"item&lt;1&gt;\" vid=\"v\">"
              "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1000.0000\"\npoints=\"2 -2\n3 -3\n\"/>\n"
              "<polyline fill=\"none\" stroke=\"black\" stroke-width=\"1000.0000\"\npoints=\"4 -4\n5 -5\n\"/>\n"
              "</g><g id=\"skip\"></g><g id=\"item2\"></g></svg>");
}

TEST(CSVGOutExDCTest, SkipTextOpensNoGroup)
{
    std::ostringstream out;
    CSVGOutExDC dc(out);
    dc.SetSkipText("frame");
    // Only the first id is compared with the skip text, so "frame" is skipped with "x" as well as
    // with an empty second id.
    dc.SetObjectIds("frame", "x");
    dc.SetObjectIds("logo", "");
    dc.SetObjectIds("frame", "");
    dc.WriteTrailer();
    EXPECT_EQ(out.str(), "<g id=\"logo\"></g></svg>");
}

}  // namespace

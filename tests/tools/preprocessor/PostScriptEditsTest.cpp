/*
 * Checks the text edits that Form1 makes on PostScript files, and its reading of DXF extents,
 * mostly by calling one step at a time on a small file. The steps share state in the form:
 * ScanBoundingBox fills a slot of m_Boxes and the preprocessed flag, and ReplaceBoundingBox writes
 * slots out. Two tests go through a full run instead, to show where the edits land in the finished
 * file and that the program's own output is recognised.
 */
#include "tests/tools/preprocessor/Form1Fixture.h"

#include <filesystem>

#include "tools/common/ToolCommon.h"

namespace fs = std::filesystem;

namespace {
// run must be declared before form, because members are built in this order and form takes its
// setup and runner from run.
struct Edits {
    PreprocessorRun run;
    Form1 form{run.setup, run.runner};
    // A step called on its own needs the output name set here, because intermediate files such as
    // out4 are named after it.
    Edits() { form.m_sOutput = run.file("out"); }
    std::string file(const std::string& name) const { return run.file(name); }
};
}  // namespace

TEST(PostScriptEdits, ScanBoundingBox)
{
    struct Row {
        const char* what;
        std::string text;
        bool found;
        int box[4];
        double hi[4];
        bool preprocessed;
    };
    const std::string author = "%%Author: " + std::string(qx::tools::kAuthorText);
    // The last usable box counts, and without a high resolution line hiRes repeats the whole
    // numbers. Interpreter error text cancels a box already found. An all-zero box or a value past
    // 16 bits, such as 40000 above 32767, counts as none, and the slot then holds zeros. The
    // author line marks a file this program wrote.
    const Row rows[] = {
        {"plain", "%!PS\n%%BoundingBox: 1 2 30 40\n", true, {1, 2, 30, 40}, {1, 2, 30, 40}, false},
        {"high resolution", "%%BoundingBox: 1 2 30 40\r\n%%HiResBoundingBox: 1.5 2.25 29.5 39.75\r\n", true,
         {1, 2, 30, 40}, {1.5, 2.25, 29.5, 39.75}, false},
        {"later wins, atend skipped", "%%BoundingBox: (atend)\r%%BoundingBox: 1 1 2 2\r%%BoundingBox: -5 -6 7 8\r",
         true, {-5, -6, 7, 8}, {-5, -6, 7, 8}, false},
        {"zero box", "%%BoundingBox: 0 0 0 0\n", false, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"interpreter error", "%%BoundingBox: 1 2 3 4\nError: /undefined\nExecution stack:\n", false, {0, 0, 0, 0},
         {0, 0, 0, 0}, false},
        {"no box", "%!PS\nshowpage\n", false, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"not a number", "%%BoundingBox: a b c d\n", false, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"past 16 bits", "%%BoundingBox: 0 0 40000 10\n", false, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
        {"our own file", "%%BoundingBox: 0 0 5 5\n" + author + "\n", true, {0, 0, 5, 5}, {0, 0, 5, 5}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Edits e;
        qx::test::WriteAll(e.file("in.ps"), r.text);
        e.form.m_Boxes[2].found = true;  // an earlier value must not survive
        EXPECT_EQ(e.form.ScanBoundingBox(e.file("in.ps"), 2), r.found);
        const BoxSlot& s = e.form.m_Boxes[2];
        EXPECT_EQ(s.found, r.found);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.box[i], r.box[i]);
            EXPECT_EQ(s.hiRes[i], r.hi[i]);
        }
        EXPECT_EQ(e.form.m_bPreprocessed, r.preprocessed);
    }
    Edits missing;
    EXPECT_FALSE(missing.form.ScanBoundingBox(missing.file("none"), 1));
    EXPECT_TRUE(missing.run.logHas("CheckBBox('" + missing.file("none") + "') failed on open or read file"));
}

TEST(PostScriptEdits, ConvertToDosLineEnds)
{
    struct Row {
        std::string in, out;
    };
    // CR, LF and CR LF each count as one line end, so CR CR LF makes two. A last line without an
    // end gets one, but an empty file stays empty.
    const Row rows[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"a\rb", "a\r\nb\r\n"},
        {"", ""},                 {"\n\n", "\r\n\r\n"},        {"x\r\r\ny", "x\r\n\r\ny\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        Edits e;
        qx::test::WriteAll(e.file("f"), r.in);
        e.form.ConvertToDosLineEnds(e.file("f"));
        EXPECT_EQ(qx::test::ReadAll(e.file("f")), r.out);
        EXPECT_FALSE(fs::exists(e.file("out4")));
    }
    // A block boundary between CR and LF makes no empty line.
    Edits big;
    // The CR lands at index 65535, the last byte of the first 64 KB, and the LF starts the next.
    std::string text(65535, 'x');
    text += "\r\nend";
    qx::test::WriteAll(big.file("f"), text);
    big.form.ConvertToDosLineEnds(big.file("f"));
    EXPECT_EQ(qx::test::ReadAll(big.file("f")), std::string(65535, 'x') + "\r\nend\r\n");
}

TEST(PostScriptEdits, PlainModeDocumentsTheBox)
{
    PreprocessorRun run;
    qx::test::WriteAll(run.file("in.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 30 40\n"
                                           "%%HiResBoundingBox: 1.1 2.2 30 40\n%%EndComments\n%%BeginSetup\n"
                                           "%%EndSetup\n0 0 moveto\n%%EOF\n");
    EXPECT_EQ(run("-F PLAIN-AI", run.file("in.eps"), run.file("out.ai")), 0);
    const std::string out = qx::test::ReadAll(run.file("out.ai"));
    EXPECT_EQ(out.find("\n", 0), out.find("\r\n") + 1);
    EXPECT_EQ(out.find(std::string("\n")), std::string(out).find('\n'));
    // The input has bare LFs, so this shows that the copied lines were converted too, not just the
    // added block.
    for (size_t p = out.find('\n'); p != std::string::npos; p = out.find('\n', p + 1))
        ASSERT_EQ(out[p - 1], '\r');
    // The block follows %%EndSetup at once. The match stops at the time stamp, which changes from
    // run to run, and the next check takes up behind it.
    const size_t block = out.find("%%EndSetup\r\n%%BeginData 6 Lines\r\n%%Generator: Eposculp.exe Version: 1.10.3, "
                                  "October 16, 2006\r\n%%Author: " + std::string(qx::tools::kAuthorText) +
                                  "\r\n%%InputFile: " + run.file("in.eps") + "\r\n%%TimeStamp: ");
    ASSERT_NE(block, std::string::npos) << out;
    // Plain mode repeats the box as the input wrote it, 1.1 and not 1.1000 as the replacement step
    // would print it.
    EXPECT_NE(out.find("\r\n%%OriginalBoundingBox: 1 2 30 40\r\n%%OriginalHiResBoundingBox: 1.1 2.2 30 40\r\n"
                       "%%EndData\r\n0 0 moveto\r\n",
                       block),
              std::string::npos);
    EXPECT_TRUE(run.runner.calls.empty());
}

TEST(PostScriptEdits, OwnFilesAreOnlyMoved)
{
    PreprocessorRun run;
    // The author line is what marks the file as already processed, so even PLOT-AI starts no
    // program.
    const std::string text = "%!PS\r\n%%BoundingBox: 0 0 5 5\r\n%%Author: " + std::string(qx::tools::kAuthorText) + "\r\n";
    qx::test::WriteAll(run.file("in.ai"), text);
    EXPECT_EQ(run("-F PLOT-AI", run.file("in.ai"), run.file("out.ai")), 0);
    EXPECT_TRUE(run.logHas("AI file already preprocesed"));
    EXPECT_TRUE(run.runner.calls.empty());
    // substr(6) leaves out the first line, %!PS with its line end, and compares the rest.
    EXPECT_NE(qx::test::ReadAll(run.file("out.ai")).find(text.substr(6)), std::string::npos);
}

TEST(PostScriptEdits, WriteEpsTrailer)
{
    struct Row {
        const char* what;
        std::string body;
        std::string expected;  // between the prolog and the trailer
        std::string boxes;
    };
    // Drawing starts after %%EndSetup and ends before %%Trailer or %%PageTrailer, since the step
    // writes a trailer of its own. Without %%EndSetup the body is kept from its first line, so its
    // box appears twice, at the top and again in the body. The high resolution line is written
    // only when the body has one.
    const Row rows[] = {
        {"header dropped", "%!PS\n%%BoundingBox: 0 0 9 9\n%%HiResBoundingBox: 0 0 9 9\n%%EndSetup\ndraw\n%%Trailer\nend\n",
         "draw\r\n", "%%BoundingBox: 0 0 9 9\r\n%%HiResBoundingBox: 0 0 9 9\r\n"},
        {"no setup end: all drawn", "%!PS\n%%BoundingBox: 0 0 9 9\ndraw\n%%PageTrailer\n",
         "%!PS\r\n%%BoundingBox: 0 0 9 9\r\ndraw\r\n", "%%BoundingBox: 0 0 9 9\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Edits e;
        qx::test::WriteAll(e.file("prolog"), "PROLOG\n");
        qx::test::WriteAll(e.file("body"), r.body);
        e.form.WriteEpsTrailer(e.file("prolog"), e.file("body"), e.file("t"));
        EXPECT_EQ(qx::test::ReadAll(e.file("t")),
                  "%!PS-Adobe-3.0 EPSF-3.0\r\n" + r.boxes + "PROLOG\r\n" + r.expected +
                      "%%PageTrailer\r\ngsave annotatepage grestore showpage\r\n%%Trailer\r\n"
                      "Adobe_Illustrator_AI5 /terminate get exec\r\nAdobe_ColorImage_AI6 /terminate get exec\r\n"
                      "Adobe_cshow /terminate get exec\r\nAdobe_level2_AI5 /terminate get exec\r\n%%EOF\r\n");
    }
}

TEST(PostScriptEdits, ReplaceBoundingBox)
{
    Edits e;
    e.form.m_sInput = "in.png";
    // Slot 1 is the new box, which goes into the header; slot 2 is the original one, which is
    // documented in the data block.
    e.form.m_Boxes[1] = BoxSlot{true, {-1, 2, 30, 40}, {-0.5, 2.25, 29.5, 39.75}};
    e.form.m_Boxes[2] = BoxSlot{true, {0, 0, 72, 36}, {0, 0, 72, 36}};
    qx::test::WriteAll(e.file("src"), "%!PS-Adobe-2.0 EPSF-1.2\r\n%%Creator: gs\r\n%%BoundingBox: 0 0 1 1\r\n"
                                      "%%HiResBoundingBox: 0 0 1 1\r\n%%EndSetup\r\npath\r\n");
    e.form.ReplaceBoundingBox(e.file("src"), e.file("dst"));
    const std::string out = qx::test::ReadAll(e.file("dst"));
    // The Creator line of the source is dropped, and the high resolution values are printed with
    // four decimals.
    EXPECT_EQ(out.substr(0, out.find("%%BeginData")),
              "%!PS-Adobe-2.0 EPSF-1.2\r\n%%BoundingBox: -1   2   30   40 \r\n"
              "%%HiResBoundingBox: -0.5000 2.2500 29.5000 39.7500\r\n%%EndSetup\r\n");
    EXPECT_NE(out.find("%%OriginalBoundingBox:  0   0   72   36 \r\n"
                       "%%OriginalHiResBoundingBox: 0.0000 0.0000 72.0000 36.0000\r\n%%EndData\r\npath\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(e.run.log().find("CopyBBox: OK (BBox replacement) (execution time: "), std::string::npos);
}

TEST(PostScriptEdits, ReadDxfExtents)
{
    struct Row {
        const char* what;
        std::string text;
        bool ok;
        double extents[4];
    };
    // The extents are xmin, ymin, xmax, ymax in millimetres. $MEASUREMENT 0 means inches, so 4 *
    // 25.4 = 101.6 and 2 * 25.4 = 50.8, and it may come before the extents. Without it the result
    // is false, but the values stay as read, unscaled.
    const Row rows[] = {
        {"millimetres", "9\n$EXTMIN\n10\n1.5\n20\n-2\n9\n$EXTMAX\n10\n3\n20\n4\n9\n$MEASUREMENT\n70\n1\n", true, {1.5, -2, 3, 4}},
        {"inches", "9\r\n$MEASUREMENT\r\n70\r\n0\r\n9\r\n$EXTMAX\r\n10\r\n4\r\n20\r\n2\r\n9\r\n$EXTMIN\r\n10\r\n0\r\n20\r\n0\r\n",
         true, {0, 0, 101.6, 50.8}},
        {"no measurement", "9\n$EXTMIN\n10\n1\n20\n2\n9\n$EXTMAX\n10\n3\n20\n4\n", false, {1, 2, 3, 4}},
        {"cut short", "9\n$EXTMIN\n10\n1\n", false, {1, 0, 0, 0}},  // what was read stays
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Edits e;
        qx::test::WriteAll(e.file("d.dxf"), r.text);
        EXPECT_EQ(e.form.ReadDxfExtents(e.file("d.dxf")), r.ok);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(e.form.m_dDxfExtents[i], r.extents[i]);
    }
    Edits e;
    // Row 2 is the one without $MEASUREMENT; the log must name what was not found.
    qx::test::WriteAll(e.file("d.dxf"), rows[2].text);
    e.form.ReadDxfExtents(e.file("d.dxf"));
    EXPECT_TRUE(e.run.logHas("CheckDXFBBox('" + e.file("d.dxf") + "') !!! $MEASUREMENT not found !!!   ...failed"));
}

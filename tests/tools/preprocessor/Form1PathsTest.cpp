/*
 * Follows each kind of input through Form1 and checks the argument lists it builds for the
 * external programs. Bitmaps take their size from the faked identify, PostScript from its bounding
 * box and DXF from the extents in its header. Where a step needs what the one before wrote,
 * StubConverters leaves a file in place of the real program, so those runs can end with 0. MCL is
 * handed to Vecturn, and DWG first becomes DXF.
 */
#include "tests/tools/preprocessor/Form1Fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

TEST(Form1Paths, TraceSizes)
{
    struct Row {
        const char* options;
        const char* geo;
        const char* trc;  // children of "trc"
        const char* width;  // "" when left out
        const char* height;
    };
    // -SIZE fits the image into the box and keeps its proportions: the longer side gets 1.5625,
    // the other 1.5625 * 400 / 1000 = 0.6250. -DPI divides pixels by the resolution, 1000 / 100 =
    // 10. A child of trc replaces the computed value with its own text, but its name must be in
    // lower case: Width has no effect.
    const Row rows[] = {
        {"-F PIXELTRACE -SIZE 40 40", "1000 400 PNG", "", "1.5625", "0.6250"},
        {"-F PIXELTRACE -SIZE 40 40", "400 1000 PNG", "", "0.6250", "1.5625"},
        {"-F PIXELTRACE -DPI 100", "1000 400 PNG", "", "10.0000", "4.0000"},
        {"-F PIXELTRACE -DPI 100", "1000 400 PNG", "<width>3</width>", "3", "4.0000"},
        {"-F PIXELTRACE -DPI 100", "1000 400 PNG", "<height>2</height><Width>1</Width>", "10.0000", "2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.options) + " " + r.geo + " " + r.trc);
        PreprocessorRun run(std::string("<ImportParameter><trc>") + r.trc + "</trc></ImportParameter>");
        run.runner.fake = IdentifyAs(r.geo);
        qx::test::WriteAll(run.file("in.png"), "image");
        run(r.options, run.file("in.png"), run.file("out.ai"));
        const std::vector<std::string> potrace = run.runner.Of("/fake/potrace");
        EXPECT_EQ(After(potrace, "--width"), r.width);
        EXPECT_EQ(After(potrace, "--height"), r.height);
        // A value from the parameter file must take the place of the computed one, not follow it
        // as a second option.
        EXPECT_EQ(std::count(potrace.begin(), potrace.end(), "--width"), *r.width ? 1 : 0);
        const std::vector<std::string> convert = run.runner.Of("/fake/convert");
        ASSERT_EQ(convert.size(), 3u);
        // The [0] makes convert read the first frame only.
        EXPECT_EQ(convert[1], run.file("out.ai.ai") + "[0]");
    }
}

TEST(Form1Paths, VectorDensityStaysWithinThePixelBudget)
{
    struct Row {
        int density;
        const char* expected;
    };
    // A page of 595 by 842 points has about 2479 by 3508 pixels at 300 dpi, which is let through,
    // and 2727 by 3859 at 330, to which both 400 and 1200 are lowered.
    for (const Row& r : {Row{300, "-r300"}, Row{400, "-r330"}, Row{1200, "-r330"}}) {
        SCOPED_TRACE(r.density);
        PreprocessorRun run("<ImportParameter><cnv><Density>" + std::to_string(r.density) +
                            "</Density><quality>9</quality></cnv><trc/></ImportParameter>");
        qx::test::WriteAll(run.file("in.eps"),
                           "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 595 842\n%%EndSetup\nshowpage\n");
        run("-F PLOT-AI", run.file("in.eps"), run.file("out.ai"));
        const std::vector<std::string> gs = run.runner.Of("/fake/gs");
        ASSERT_FALSE(gs.empty());
        EXPECT_TRUE(Has(gs, r.expected)) << run.log();
        // With -dSAFER Ghostscript restricts the file access of the PostScript it runs.
        EXPECT_TRUE(Has(gs, "-dSAFER"));
        // The physical width is 595 / 72 = 8.2639 inches, whatever the density.
        EXPECT_EQ(After(run.runner.Of("/fake/potrace"), "--width"), "8.2639");
        EXPECT_TRUE(run.logHas("Raster option -quality 9 not used"));
    }
}

namespace {
// Builds a small DXF with extents, unit and one line between the two corners. min and max are
// given as "x,y" and split at the comma; measurement 1 means millimetres, 0 means inches.
std::string Dxf(const std::string& min, const std::string& max, int measurement)
{
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n" + min.substr(0, min.find(',')) + "\n20\n" +
           min.substr(min.find(',') + 1) + "\n9\n$EXTMAX\n10\n" + max.substr(0, max.find(',')) + "\n20\n" +
           max.substr(max.find(',') + 1) + "\n9\n$MEASUREMENT\n70\n" + std::to_string(measurement) +
           "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n" + min.substr(0, min.find(',')) + "\n20\n" +
           min.substr(min.find(',') + 1) + "\n11\n" + max.substr(0, max.find(',')) + "\n21\n" +
           max.substr(max.find(',') + 1) + "\n0\nENDSEC\n0\nEOF\n";
}

// The stub converter leaves "<base>.svg"; the stub Vecturn writes its "-o" file.
int StubConverters(const FakeRunner::Call& c)
{
    // Five characters are the length of .tsvg, so t.tsvg leaves t.svg.
    if (c.argv[0] == "/fake/dxf2svg")
        qx::test::WriteAll(c.argv.back().substr(0, c.argv.back().size() - 5) + ".svg", "<svg></svg>");
    if (c.argv[0] == "/fake/Vecturn")
        qx::test::WriteAll(After(c.argv, "-o"), "<svg/>");
    return 0;
}
}  // namespace

TEST(Form1Paths, DxfWithTheExternalConverter)
{
    struct Row {
        std::string dxf;
        const char* w;
        const char* h;
        std::vector<std::string> vecturn;  // -sx -sy -tx -ty
    };
    // The size is passed at 127 units per millimetre: 200 mm give 25400, and 4 inches are 101.6 mm
    // and give 12903.2. Vecturn scales back by 1 / 127 = 0.0078740, and its offsets are the low
    // corner in the same units, 10 * 127 = 1270 and 20 * 127 = 2540.
    const Row rows[] = {
        {Dxf("10,20", "210,120", 1), "25400.0000000", "12700.0000000",
         {"0.0078740", "0.0078740", "1270.0000000", "2540.0000000"}},
        {Dxf("0,0", "4,2", 0), "12903.2000000", "6451.6000000", {"0.0078740", "0.0078740", "0.0000000", "0.0000000"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        PreprocessorRun run("<ImportParameter><dxf2svg><layer>all</layer></dxf2svg></ImportParameter>");
        run.setup.dxfConverter = "/fake/dxf2svg";
        run.runner.fake = StubConverters;
        qx::test::WriteAll(run.file("in.DXF"), r.dxf);
        EXPECT_EQ(run("-F PLAIN-AI", run.file("in.DXF"), run.file("t.svg")), 0);
        const std::vector<std::string> conv = run.runner.Of("/fake/dxf2svg");
        // The children of the dxf2svg node come first as a /name and its value, then the computed
        // size and the two files.
        EXPECT_EQ(conv, (std::vector<std::string>{"/fake/dxf2svg", "/layer", "all", "/w", r.w, "/h", r.h,
                                                  run.file("t.dxf"), run.file("t.tsvg")}));
        const std::vector<std::string> v = run.runner.Of("/fake/Vecturn");
        EXPECT_EQ((std::vector<std::string>{After(v, "-sx"), After(v, "-sy"), After(v, "-tx"), After(v, "-ty")}),
                  r.vecturn);
        EXPECT_EQ(After(v, "-i"), run.file("t.tsvg"));
        EXPECT_TRUE(fs::exists(run.file("t.svg")));
        EXPECT_TRUE(run.logHas("DXF/DWG->SVG converter returned OK"));
    }
}

TEST(Form1Paths, DxfAndDwgFailures)
{
    struct Row {
        const char* what;
        const char* params;
        const char* program;
        const char* input;
        std::string dxf;
        const char* line;
    };
    const std::string dxf = Dxf("10,20", "210,120", 1);
    // Zero extents leave nothing to derive a scale from. A DWG needs the dwg2dxf node, since
    // dxf2svg alone does not cover it, and a node without a program path is an error.
    const Row rows[] = {
        {"zero extents", "<ImportParameter><dxf2svg/></ImportParameter>", "/fake/dxf2svg", "in.dxf",
         Dxf("0,0", "0,0", 1), "Drawing extents are zero: no scale for the converter"},
        {"dwg without node", "<ImportParameter><dxf2svg/></ImportParameter>", "/fake/dxf2svg", "in.dwg", dxf,
         "Internal DXF->SVG converter cannot handle DWG file format"},
        {"dwg without program", "<ImportParameter><dwg2dxf/></ImportParameter>", "", "in.DWG", dxf,
         "No external DWG/DXF converter program configured"},
        {"dxf node without program", "<ImportParameter><dxf2svg/></ImportParameter>", "", "in.dxf", dxf,
         "No external DWG/DXF converter program configured"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PreprocessorRun run(r.params);
        run.setup.dxfConverter = r.program;
        run.runner.fake = StubConverters;
        // The DWG rows hold DXF text as well: it is the extension that makes them DWG.
        qx::test::WriteAll(run.file(r.input), r.dxf);
        EXPECT_EQ(run("-F PLAIN-AI", run.file(r.input), run.file("t.svg")), 1);
        EXPECT_TRUE(run.logHas(r.line)) << run.log();
        EXPECT_TRUE(run.logHas("DXF/DWG->SVG converter returned FALSE!!!!!"));
        EXPECT_FALSE(fs::exists(run.file("t.svg")));
        EXPECT_TRUE(run.runner.Of("/fake/Vecturn").empty());
    }
}

TEST(Form1Paths, DwgThroughTheExternalConverter)
{
    PreprocessorRun run("<ImportParameter><dwg2dxf><v>12</v></dwg2dxf><dxf2svg/></ImportParameter>");
    run.setup.dxfConverter = "/fake/dxf2svg";
    run.runner.fake = [](const FakeRunner::Call& c) {
        // The DWG step is the call whose last argument ends in .dwg. It overwrites that copy with
        // DXF, and the size for the second call must be read from the new content: 100 * 127 =
        // 12700.
        if (c.argv[0] == "/fake/dxf2svg" && c.argv.back().ends_with(".dwg"))
            qx::test::WriteAll(c.argv.back(), Dxf("0,0", "100,50", 1));  // converted in place
        return StubConverters(c);
    };
    qx::test::WriteAll(run.file("in.dwg"), "binary drawing");
    EXPECT_EQ(run("-F PLAIN-AI", run.file("in.dwg"), run.file("t.svg")), 0);
    EXPECT_EQ(run.runner.calls[0].argv,
              (std::vector<std::string>{"/fake/dxf2svg", "/v", "12", run.file("t.dwg")}));
    EXPECT_EQ(After(run.runner.calls[1].argv, "/w"), "12700.0000000");
}

TEST(Form1Paths, MclGoesToVecturn)
{
    PreprocessorRun run;
    run.runner.fake = StubConverters;
    qx::test::WriteAll(run.file("logo.MCL"), "mcl bytes");
    EXPECT_EQ(run("-F PLOT-AI", run.file("logo.MCL"), run.file("o.ai")), 0);
    // Vecturn gets a copy named after the output, not the path of the input itself.
    EXPECT_EQ(run.runner.Of("/fake/Vecturn"),
              (std::vector<std::string>{"/fake/Vecturn", "-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i",
                                        run.file("o.ai.mcl"), "-o", run.file("o.ai")}));
    EXPECT_EQ(qx::test::ReadAll(run.file("o.ai.mcl")), "mcl bytes");
}

TEST(Form1Paths, GeoErrorAndMissingSizeStopTheRun)
{
    // An error text, a zero size and a line without numbers give no usable size, so potrace must
    // not start.
    for (const char* geo : {"  Error: no decode delegate", "0 0 PNG", "garbage"}) {
        SCOPED_TRACE(geo);
        PreprocessorRun run;
        run.runner.fake = IdentifyAs(geo);
        qx::test::WriteAll(run.file("in.png"), "image");
        EXPECT_EQ(run("-F PIXELTRACE -DPI 100", run.file("in.png"), run.file("o.ai")), 1);
        EXPECT_TRUE(run.runner.Of("/fake/potrace").empty());
    }
}

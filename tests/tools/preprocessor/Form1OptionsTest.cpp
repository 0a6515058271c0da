/*
 * Runs Form1 on whole command lines while FakeRunner stands in for the external programs.
 * PreprocessorRun splits the options at blanks, adds the input and output names, and after the run
 * copies the mode and threshold out of the form. The tests compare these with the log and the
 * recorded calls; an empty record shows that a request ended before any program was started.
 * ParseGeometryLine, which takes a size line apart, is tested directly.
 */
#include "tests/tools/preprocessor/Form1Fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

// Every row returns 1, even the accepted ones, because the fake potrace leaves no output. What
// tells acceptance from refusal is the traced column.
TEST(Form1Options, ModesThresholdsAndSizes)
{
    struct Row {
        const char* options;
        const char* input;
        const char* logLine;  // expected in the log
        int rc;
        int mode;
        // Stays at -1 when no threshold was taken over, as in the PIXELTRACE row that passes
        // -THRESHOLD 50.
        double threshold;
        bool traced;  // potrace ran
    };
    // Options match in upper and lower case, a repeated -F lets the last one win, and -VERSION
    // next to other arguments is no version request.
    const Row rows[] = {
        {"", "a.png", "ERROR: No Operation Mode Specified", 1, -1, -1, false},
        {"-F PLOT-AI -THRESHOLD 50", "a.png", "Threshold:  0.5", 1, 0, 0.5, true},
        {"-f plot-ai -threshold 50", "a.png", "Threshold:  0.5", 1, 0, 0.5, true},
        {"-F PLOT-AI -THRESHOLD x5", "a.png", "ERROR: Non-\xC2\xB4numeric threshold value specified", 1, 0, -1, false},
        {"-F PIXELTRACE -DPI 100 -THRESHOLD 50", "a.png", "Operation Mode: PIXELTRACE (image resolution:  100dpi)", 1,
         1, -1, true},
        {"-F PIXELTRACE -SIZE 20 30", "a.png", "Operation Mode: PIXELTRACE (target size:  20 x  30 mm)", 1, 1, -1, true},
        {"-F PIXELTRACE -SIZE 20", "a.png", "ERROR: commandline error: can't size height value", 1, 1, -1, false},
        {"-F PIXELTRACE -SIZE 20 x", "a.png", "ERROR: Non-\xC2\xB4numeric size height value specified", 1, 1, -1, false},
        {"-F PIXELTRACE -DPI", "a.png", "ERROR: commandline error: can't parse dpi value", 1, 1, -1, false},
        {"-F PIXELTRACE", "a.png", "ERROR: neither -size nor -dpi specified", 1, 1, -1, false},
        {"-F PLOT-AI -F PLAIN-AI", "a.png", "Operation Mode: PLAIN-AI", 1, 2, -1, true},
        {"-VERSION", "a.png", "ERROR: No Operation Mode Specified", 1, -1, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.options);
        PreprocessorRun run;
        run.runner.fake = IdentifyAs("100 50 PNG\n");
        qx::test::WriteAll(run.file(r.input), "image");
        EXPECT_EQ(run(r.options, run.file(r.input), run.file("out.ai")), r.rc);
        EXPECT_TRUE(run.logHas(r.logLine)) << run.log();
        EXPECT_EQ(run.mode, r.mode);
        EXPECT_EQ(run.threshold, r.threshold);
        const std::vector<std::string> potrace = run.runner.Of("/fake/potrace");
        EXPECT_EQ(!potrace.empty(), r.traced);
        if (r.traced) {  // the threshold reaches potrace only through the "blacklevel" child
            // -THRESHOLD 50 becomes 0.5 and replaces the 0.4 of the parameter file, which
            // otherwise passes through as written.
            EXPECT_EQ(After(potrace, "--blacklevel"), r.threshold >= 0 ? "0.5000000" : "0.4");
        }
    }
}

TEST(Form1Options, VersionRequestIsTheWholeLine)
{
    PreprocessorRun run;
    const fs::path old = fs::current_path();
    // The version file goes to temp below the current folder, so the test moves into its own
    // folder for the run and back right after it.
    fs::current_path(run.dir.path());
    // Form1 is called directly because PreprocessorRun would append two file names, and the line
    // would then be no version request.
    Form1 form(run.setup, run.runner);
    const int rc = form.Run({"Eposculp", "-version"});
    fs::current_path(old);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(qx::test::ReadAll(run.file("temp/versions.xml")), "<Eposculp>1.10.3</Eposculp>\n");
    EXPECT_TRUE(run.runner.calls.empty());
    EXPECT_EQ(run.log().find("Eposculp ended"), std::string::npos);
    EXPECT_TRUE(run.logHas("Incoming Command Line: -version"));
}

TEST(Form1Options, FileNamesChangeNeitherModeNorWhatRuns)
{
    PreprocessorRun run;
    const fs::path old = fs::current_path();
    fs::current_path(run.dir.path());
    // A shell would run $(touch p) and leave a file p in the current folder. The options inside
    // both names must not be read as options either.
    const std::string input = run.file("My -F PLAIN-AI \"q\"&$(touch p);.eps");
    qx::test::WriteAll(input, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n%%EndSetup\n0 0 moveto\n");
    const std::string output = run.file("Out -F PIXELTRACE -DPI 5 Name.ai");
    const int rc = run("-F PLOT-AI", input, output);
    fs::current_path(old);
    EXPECT_EQ(rc, 1);  // the fake programs leave no result
    EXPECT_EQ(run.mode, Form1::kPlotAi);
    EXPECT_TRUE(run.logHas("Input File: " + input));
    EXPECT_FALSE(fs::exists(run.file("p")));
    const std::vector<std::string> potrace = run.runner.Of("/fake/potrace");
    ASSERT_FALSE(potrace.empty());
    EXPECT_EQ(potrace.back(), output + ".bmp");
    EXPECT_EQ(After(potrace, "-o"), output + "1");
    // The box of 72 by 36 points is 1 by 0.5 inch. The log shows each argument in quotes of its
    // own.
    EXPECT_TRUE(run.logHas("Batch file command: \"/fake/potrace\" \"--blacklevel\" \"0.4\" \"--width\" \"1.0000\" "
                           "\"--height\" \"0.5000\" \"-o\" \"" + output + "1\" \"" + output + ".bmp\""))
        << run.log();
}

TEST(Form1Options, AnInputNamedLikeAnIntermediateIsRefused)
{
    // These are the output itself and names of intermediate files beside it. Writing one of them
    // would destroy the input, so the run must stop before that.
    for (const char* suffix : {"", ".ai", "2", ".cpy"}) {
        SCOPED_TRACE(suffix);
        PreprocessorRun run;
        const std::string input = run.file("out.ai") + suffix;
        qx::test::WriteAll(input, "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n");
        EXPECT_EQ(run("-F PLOT-AI", input, run.file("out.ai")), 1);
        EXPECT_EQ(qx::test::ReadAll(input), "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n");
        EXPECT_TRUE(run.runner.calls.empty());
        EXPECT_NE(run.log().find("ERROR: the input file is also the file"), std::string::npos);
    }
}

TEST(Form1Options, BrokenParameterFileStopsTheRun)
{
    for (const char* text : {"<ImportParameter><cnv>", ""}) {
        SCOPED_TRACE(text);
        PreprocessorRun run(text);
        // The constructor has already written the file; the empty text stands for a missing one,
        // which must be reported like broken XML.
        if (!*text)
            fs::remove(run.file("ImportParameter.xml"));
        qx::test::WriteAll(run.file("a.png"), "image");
        EXPECT_EQ(run("-F PLOT-AI", run.file("a.png"), run.file("o.ai")), 1);
        EXPECT_NE(run.log().find("XML parameter file (" + run.file("ImportParameter.xml") + "): parser error: "),
                  std::string::npos);
        EXPECT_TRUE(run.runner.calls.empty());
    }
}

TEST(Form1Options, GeometryLines)
{
    struct Row {
        const char* line;
        bool ok;
        double w, h;
        const char* format;
    };
    // Two numbers are required and the format is optional; leading blanks and a trailing CR do not
    // matter.
    const Row rows[] = {
        {"1000 400 PNG", true, 1000, 400, "PNG"},
        {"  595.5 842 PS\r", true, 595.5, 842, "PS"},
        {"12 34", true, 12, 34, ""},
        {"12", false, 0, 0, ""},
        {"a b c", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        double w = 0, h = 0;
        std::string format;
        EXPECT_EQ(ParseGeometryLine(r.line, w, h, format), r.ok);
        if (r.ok) {
            EXPECT_EQ(w, r.w);
            EXPECT_EQ(h, r.h);
            EXPECT_EQ(format, r.format);
        }
    }
}

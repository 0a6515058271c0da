/*
 * Runs the built pre-processor as a separate process and judges it by its exit code, its log and
 * the files it leaves. The fixture points the program's state and data folders into a temporary
 * directory, Make draws input images with convert, and Run starts the program and waits for it.
 * The last test reaches the program through RunImportConverter instead and follows the result into
 * the folder of the importing side.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The installed pre-processor with Debian's programs, its log and data under a folder of its own.
class EposculpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a machine without these
        // programs reports a skip, not a failure.
        for (const char* p : {"/usr/bin/gs", "/usr/bin/identify", "/usr/bin/convert", "/usr/bin/potrace"})
            if (!fs::exists(p))
                GTEST_SKIP() << p << " is not installed";
        m_env.Set("XDG_STATE_HOME", dir.file("state"));
        m_env.Set("XDG_DATA_HOME", dir.file("data"));
    }
    // Returns -1 when the program could not be started, so that this cannot pass for the program's
    // own failure status 1.
    int Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), qx::test::BuiltProgram(QX_EPOSCULP_PROGRAM));
        qx::platform::StartOptions options;
        options.stderrFile = dir.file("stderr");
        qx::platform::RunResult r = qx::platform::RunAndWait(args, options, 120s);
        return r.started ? r.exitCode : -1;
    }
    void Make(const std::vector<std::string>& convertArgs)
    {
        std::vector<std::string> argv = {"/usr/bin/convert"};
        argv.insert(argv.end(), convertArgs.begin(), convertArgs.end());
        ASSERT_EQ(qx::platform::RunAndWait(argv, 60s).exitCode, 0);
    }
    std::string Log() const { return qx::test::ReadAll(dir.file("state/quorvantix/Eposculp.log")); }

    qx::test::TempDir dir;

private:
    qx::test::ScopedEnv m_env;
};

}  // namespace

// "--help" prints the command line on the standard output and runs nothing, logs nothing.
TEST(EposculpProgram, HelpGoesToStandardOutput)
{
    qx::test::TempDir dir;
    qx::test::ScopedEnv env;
    env.Set("XDG_STATE_HOME", dir.file("state"));
    qx::platform::StartOptions options;
    options.stdoutFile = dir.file("stdout");
    const qx::platform::RunResult r =
        qx::platform::RunAndWait({qx::test::BuiltProgram(QX_EPOSCULP_PROGRAM), "--help"}, options, 60s);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    // rfind with position 0 matches at the start only, so nothing may come before the usage line.
    EXPECT_EQ(qx::test::ReadAll(dir.file("stdout")).rfind("usage: Eposculp -Version\n", 0), 0u);
    EXPECT_FALSE(fs::exists(dir.file("state")));
}

TEST_F(EposculpEndToEnd, TracedBitmapGetsTheTracedBox)
{
    const std::string png = dir.file("rect.png");
    Make({"-size", "200x100", "xc:white", "-fill", "black", "-draw", "rectangle 30,20 169,79", png});
    const std::string out = dir.file("rect out.ai");
    ASSERT_EQ(Run({"-F", "PIXELTRACE", "-DPI", "100", png, out}), 0) << Log();
    const std::string ai = qx::test::ReadAll(out);
    const size_t box = ai.find("\r\n%%BoundingBox: ");
    ASSERT_NE(box, std::string::npos) << ai;
    // One pixel is 0.72 points at 100 dpi. Columns 30 to 169 reach from 21.6 to 122.4, and rows 20
    // to 79 from 14.4 to 57.6 counted from the bottom; the low corner is rounded down and the high
    // one up, giving 21 14 123 58.
    EXPECT_EQ(ai.substr(box, ai.find("\r\n", box + 2) - box), "\r\n%%BoundingBox:  21   14   123   58 ");
    const size_t data = ai.find("%%BeginData 6 Lines");
    ASSERT_NE(data, std::string::npos);
    EXPECT_NE(ai.find("%%OriginalBoundingBox:", data), std::string::npos);
    const std::string log = Log();
    // The search starts at size - 3 to step over the line end that closes the log; 2 further on is
    // where the last line begins.
    EXPECT_EQ(log.rfind("Eposculp ended (total execution time: "), log.rfind("\r\n", log.size() - 3) + 2);
}

TEST_F(EposculpEndToEnd, EpsPlotAndMultiFrameGif)
{
    const std::string eps = dir.file("box.eps");
    qx::test::WriteAll(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 110 60\n%%EndComments\n%%BeginSetup\n"
                            "%%EndSetup\nnewpath 20 20 moveto 100 20 lineto 100 50 lineto 20 50 lineto closepath fill\n"
                            "showpage\n%%Trailer\n%%EOF\n");
    ASSERT_EQ(Run({"-F", "PLOT-AI", "-THRESHOLD", "50", eps, dir.file("box.ai")}), 0) << Log();
    const std::string ai = qx::test::ReadAll(dir.file("box.ai"));
    // The box is counted from the low corner of the original one: 20 - 10 and 100 - 10 put the
    // shape at 10 to 90 across, and likewise 10 to 40 up. The trace lands within one point of
    // that.
    EXPECT_NE(ai.find("%%BoundingBox:  9   9   90   41 "), std::string::npos) << ai;
    EXPECT_NE(ai.find("%%OriginalBoundingBox:  10   10   110   60 "), std::string::npos);

    const std::string gif = dir.file("anim.gif");
    Make({"-size", "40x30", "xc:white", "-fill", "black", "-draw", "rectangle 5,5 20,20", "(", "-size", "60x50",
          "xc:black", ")", "(", "-size", "10x10", "xc:black", ")", gif});
    ASSERT_EQ(Run({"-F", "PIXELTRACE", "-DPI", "100", gif, dir.file("anim.ai")}), 0) << Log();
    // The size is that of the first frame, 40 by 30 pixels at 100 dpi, not of the larger second
    // one.
    EXPECT_NE(Log().find("\"--width\" \"0.4000\" \"--height\" \"0.3000\""), std::string::npos);
}

TEST_F(EposculpEndToEnd, MclAndStatus)
{
    const std::string mcl = dir.file("a.mcl");
    // The length is given because the records contain zero bytes. The line of 1000 units must come
    // out as 1000 * 0.0028125 = 2.8125.
    qx::test::WriteAll(mcl, std::string("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15));
    ASSERT_EQ(Run({"-F", "PLOT-AI", mcl, dir.file("m.ai")}), 0) << Log();
    EXPECT_NE(qx::test::ReadAll(dir.file("m.ai")).find("\n2.8125 0.0000 L\nS\n%%Trailer\n%%EOF\n"), std::string::npos);
    // A run that ends without its output fails.
    EXPECT_EQ(Run({"-F", "PLOT-AI", dir.file("missing.png"), dir.file("x.ai")}), 1);
    // -SIZE needs a width and a height; the file name cannot serve as the missing second number.
    EXPECT_EQ(Run({"-F", "PIXELTRACE", "-SIZE", "20", mcl, dir.file("y.ai")}), 1);
}

TEST_F(EposculpEndToEnd, DxfThroughTheImportConverter)
{
    // These settings outlive the call, so they are put back below before the first ASSERT, which
    // could leave the test early.
    qx::SetDataRoot(dir.file("data/quorvantix"));
    qx::SetConverterSetup({"", qx::test::BuiltProgram(QX_EPOSCULP_PROGRAM), 120s});
    const std::string dxf = dir.file("d.dxf");
    qx::test::WriteAll(dxf, "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n10.0\n20\n20.0\n9\n$EXTMAX\n10\n210.0\n20\n120.0\n"
                            "9\n$MEASUREMENT\n70\n1\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n10.0\n"
                            "20\n20.0\n11\n210.0\n21\n120.0\n0\nELLIPSE\n8\n0\n10\n5.0\n20\n5.0\n"
                            "0\nENDSEC\n0\nEOF\n");
    std::string path = dxf;
    // The call replaces path with the name of the file it produced.
    const int rc = RunImportConverter(path, "t.svg");
    qx::SetConverterSetup({});
    qx::SetDataRoot("");
    ASSERT_EQ(rc, 0) << Log();
    EXPECT_EQ(path, dir.file("data/quorvantix/temp/t.svg"));
    const std::string svg = qx::test::ReadAll(path);
    xmlDocPtr doc = CXmlLibWrapper::ParseMemory(svg.data(), svg.size());
    EXPECT_NE(doc, nullptr) << svg;
    CXmlLibWrapper::FreeDoc(doc);
    EXPECT_NE(svg.find("<line"), std::string::npos);
    // Coordinates that went wrong in the scaling would be printed as inf or nan.
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    // What the conversion left out waits beside the output for the window that imports it.
    EXPECT_EQ(qx::ReadImportSkippedReport(path), "ELLIPSE: 1");
}

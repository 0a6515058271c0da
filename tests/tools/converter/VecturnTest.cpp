/*
 * Runs the converter on small files made up on the spot and checks its return code, its output,
 * its messages and the logs it leaves. Most tests go through ConverterRun, which calls the
 * converter inside the test process with streams it can read back; one starts the built program to
 * see the real exit status. Inputs are put together from Record and kExample, and the expected
 * texts are compared exactly. Two tests depend on the current folder of the process: one switches
 * it for a while and one removes logs from it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/persist/CXmlLibWrapper.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tools/converter/Vecturn.h"

namespace fs = std::filesystem;

namespace {

// MOVE_ABS 0 0, LINE_REL 1000 0, EOMCL.
const std::string kExample("\x01\x00\x00\x00\x00\x04\xE8\x03\x00\x00\x4C\x00\x00\x00\x00", 15);

// Five bytes: the opcode, then both values as 16 bits with the low byte first. Record(4, 1000, 0)
// gives 04 E8 03 00 00, the second record of kExample, and a value of -10 becomes F6 FF.
std::string Record(int op, int a, int b)
{
    return {char(op), char(a & 0xFF), char((a >> 8) & 0xFF), char(b & 0xFF), char((b >> 8) & 0xFF)};
}

// One converter run in a folder of its own, with its three streams caught.
struct ConverterRun {
    // The folder lives as long as the object, so several calls on one object work on the same
    // files, while out, err and code hold the last call.
    qx::test::TempDir dir;
    std::string out, err;
    int code = 0;

    std::string file(const std::string& name) const { return dir.file(name); }
    std::string read(const std::string& name) const { return qx::test::ReadAll(file(name)); }

    // Takes the arguments without the program name and returns the converter's code, which is also
    // kept in code.
    int operator()(std::vector<std::string> args, const std::string& stdinBytes = {})
    {
        // The converter expects the program name first, as main gets it; it shows up again in its
        // "Command line:" message. The vector is a copy, so the caller's stays as it was.
        args.insert(args.begin(), "Vecturn");
        std::FILE* in = std::tmpfile();
        // Written by length, since the records contain zero bytes, and rewound so that the
        // converter reads from the start.
        std::fwrite(stdinBytes.data(), 1, stdinBytes.size(), in);
        std::rewind(in);
        char* outBuf = nullptr;
        char* errBuf = nullptr;
        size_t outSize = 0, errSize = 0;
        std::FILE* o = open_memstream(&outBuf, &outSize);
        std::FILE* e = open_memstream(&errBuf, &errSize);
        {
            // The inner block destroys the converter while the streams it was given are still
            // open.
            Vecturn v(in, o, e);
            code = v.Run(args);
        }
        // A memory stream sets its buffer and size for good only when it is flushed or closed, so
        // both must be closed before the texts are taken.
        std::fclose(o);
        std::fclose(e);
        std::fclose(in);
        out.assign(outBuf, outSize);
        err.assign(errBuf, errSize);
        // The C library allocated these buffers and leaves them to the caller to free.
        std::free(outBuf);
        std::free(errBuf);
        return code;
    }
};

// A German number locale for the run, as the product's process has after Qt's start-up.
struct GermanLocale {
    // Initialised before the constructor body switches the locale. It has to be a copy, because a
    // later setlocale may overwrite the string the call returned.
    std::string old = std::setlocale(LC_ALL, nullptr);
    GermanLocale() { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    ~GermanLocale() { std::setlocale(LC_ALL, old.c_str()); }
};

// A line break at the end adds no empty line, but one in between does: "a\n\nb\n" gives "a", ""
// and "b". An empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The tree is freed at once; only whether there was one matters.
bool ParsesAsXml(const std::string& text)
{
    xmlDocPtr doc = CXmlLibWrapper::ParseMemory(text.data(), text.size());
    CXmlLibWrapper::FreeDoc(doc);
    return doc != nullptr;
}

}  // namespace

// The locale writes decimal commas, so the points in all figures below show that the output does
// not follow it.
TEST(Vecturn, MclToAiOfTheExampleUnderAGermanLocale)
{
    GermanLocale german;
    ConverterRun run;
    qx::test::WriteAll(run.file("a.mcl"), kExample);
    ASSERT_EQ(run({"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", run.file("a.mcl"), "-o", run.file("a.ai")}), 0);
    const std::vector<std::string> ai = Lines(run.read("a.ai"));
    // Gives the index of a line, or the number of lines when it is missing; that is why "less than
    // size" below means found.
    auto at = [&](const std::string& line) {
        return std::find(ai.begin(), ai.end(), line) - ai.begin();
    };
    ASSERT_GE(ai.size(), 4u);
    EXPECT_EQ(ai[0], "%!PS-Adobe-3.0");
    // The plain box drops the fraction, 2.8125 becoming 2, while the next one keeps four digits.
    EXPECT_LT(at("%%BoundingBox: 0 0 2 0"), long(ai.size()));
    EXPECT_LT(at("%%HiResBoundingBox: 0.0000 0.0000 2.8125 0.0000"), long(ai.size()));
    const long move = at("0.0000 0.0000 m");
    ASSERT_LT(move, long(ai.size()));
    EXPECT_EQ(ai[move - 1], "0.01 w");  // no "S" before the first path
    EXPECT_EQ(ai[move + 1], "2.8125 0.0000 L");
    // Reaching back three lines is valid because at least four were asserted above.
    EXPECT_EQ(std::vector<std::string>(ai.end() - 3, ai.end()),
              (std::vector<std::string>{"S", "%%Trailer", "%%EOF"}));
    // The end record is counted too: one move, one line and EOMCL make 3.
    EXPECT_NE(run.err.find("\nTotal mcl commands   : 3\n"), std::string::npos) << run.err;
    // The size counts both end units: from 0 to 1000 are 1001 units, shown as 1.0010 mm, and a
    // height from 0 to 0 is still 0.0010.
    EXPECT_NE(run.err.find("\nLogo dimensions      : 1.0010 x 0.0010 mm (0.0391 x 0.0000 inches)\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(run.file("Vecturn.htm")));
    EXPECT_NE(run.read("Vecturn.htm").find("</body>\n</html>\n"), std::string::npos);
}

TEST(Vecturn, MclToSvgAndNamesThatNeedEscaping)
{
    ConverterRun run;
    const std::string in = run.file("a&b<c>.mcl");
    qx::test::WriteAll(in, kExample);
    ASSERT_EQ(run({"-m", "EXE", "-fi", "MCL", "-fo", "SVG", "-i", in, "-o", run.file("a.svg")}), 0);
    const std::string svg = run.read("a.svg");
    EXPECT_NE(svg.find("<polyline  points=\" 0.0000,0.0010 1.0000,0.0010 \"/>\n"), std::string::npos) << svg;
    // Searches on from behind the first match, so exactly one polyline is allowed.
    EXPECT_EQ(svg.find("<polyline", svg.find("<polyline") + 1), std::string::npos);
    ASSERT_TRUE(ParsesAsXml(svg));
    // Read back through the parser, which undoes the escaping: the title equals the raw path only
    // if '&', '<' and '>' were escaped properly.
    xmlDocPtr doc = CXmlLibWrapper::ParseMemory(svg.data(), svg.size());
    qx::XmlText title(CXmlLibWrapper::GetContent(CXmlLibWrapper::FindChild(CXmlLibWrapper::GetRootElement(doc), "title")));
    EXPECT_EQ(std::string(title.get()), " Logo " + in + " ");
    CXmlLibWrapper::FreeDoc(doc);
    // The SVG log is a file apart from the output and must be well formed for this name too.
    EXPECT_TRUE(ParsesAsXml(run.read("Vecturn.svg")));
}

TEST(Vecturn, SvgWrapper)
{
    struct Row {
        std::string input;
        std::string expectedBody;  // after the title line; empty: empty output
    };
    const std::string head = "<?xml version=\"1.0\"?>\n<svg width=\"5cm\">\n<desc>d</desc>";
    // The wrapper puts a scaled and shifted group around the content. Its closing tag goes
    // directly before "</svg>", so the second row has no line break in front of "</g>", and what
    // follows "</svg>" is kept. Input without either svg tag gives an empty file.
    const Row rows[] = {
        {head + "<line/>\n</svg>\n<!-- tail -->\n",
         "<g transform=\"scale(0.5000000,0.5000000), translate(10.0000000,20.0000000)\">\n<line/>\n</g>\n</svg>\n"
         "<!-- tail -->\n"},
        {"<svg><line/></svg>",
         "<g transform=\"scale(0.5000000,0.5000000), translate(10.0000000,20.0000000)\">\n<line/></g>\n</svg>"},
        {head + "<line/>\n", ""},  // no "</svg>"
        {"<line/></svg>", ""},     // no "<svg"
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        ConverterRun run;
        const std::string in = run.file("a&b<c>.svg");
        qx::test::WriteAll(in, rows[i].input);
        // The code is 0 for all rows, also for those whose output is empty, so a caller cannot
        // tell them apart by the code.
        ASSERT_EQ(run({"-m", "EXE", "-fi", "SVG", "-fo", "SVG", "-sx", "0.5", "-sy", "0.5", "-tx", "10", "-ty", "20",
                       "-i", in, "-o", run.file("o.svg")}),
                  0);
        const std::string out = run.read("o.svg");
        if (rows[i].expectedBody.empty()) {
            EXPECT_EQ(out, "");
            continue;
        }
        const std::string title = "<title> Logo " + run.file("a&amp;b&lt;c&gt;.svg") + " </title>\n";
        ASSERT_NE(out.find(title), std::string::npos) << out;
        // Compares everything behind the title to the end of the file; the input's desc element
        // must not show up there.
        EXPECT_EQ(out.substr(out.find(title) + title.size()), rows[i].expectedBody);
        EXPECT_TRUE(ParsesAsXml(out));
    }
}

TEST(Vecturn, Codes)
{
    struct Row {
        const char* what;
        std::string mcl;  // input bytes
        std::vector<std::string> args;  // "IN" and "OUT" stand for the files
        int code;
        bool emptyOutput;
        const char* inErr;
        bool htmlLog;
    };
    // Filled with the byte 5, so whatever starts a record reads as opcode 5. 33554430 is 6710886
    // records of five bytes and passes, whereas a file of exactly 33554432 bytes, the limit named
    // in the message, is already refused.
    const std::string maxValid(33554430, '\x05');  // PEN_SELECT records only
    const std::string tooLarge(33554432, '\x05');
    const std::vector<std::string> base = {"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", "IN", "-o", "OUT"};
    // Appends to the valid command line, which works because a repeated option overrides the
    // earlier one; the row with -fi twice shows that.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    // An unknown opcode empties the output wherever it stands, even behind valid records. The row
    // without -o is the only one that expects no HTML log.
    const Row rows[] = {
        {"largest file", maxValid, base, 0, false, "", true},
        {"too large", tooLarge, base, -31011, true, "Input file exceeds size limit of 33554432 bytes.", true},
        {"opcode 9 last", kExample + Record(9, 0, 0), base, -31015, true, "Unknown MCL commands detected.", true},
        {"opcode 9 first", Record(9, 1, 2) + kExample, base, -31015, true, "Unknown MCL commands detected.", true},
        {"no -o", kExample, {"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", "IN"}, -31006, true,
         "No output file specified.\nCommand line: ", false},
        {"unknown input format", kExample, with({"-fi", "XYZ"}), -31001, true,
         "Unknown input format specified.\nCommand line: Vecturn -m EXE", true},
        {"unknown output format", kExample, with({"-fo", "XYZ"}), -31002, true, "Unknown output format specified.", true},
        {"-sx without value", kExample, with({"-sx"}), -31020, true, "", true},
        {"-fi twice", kExample, {"-m", "EXE", "-fi", "AI", "-fi", "MCL", "-fo", "AI", "-i", "IN", "-o", "OUT"}, 0,
         false, "Total mcl commands", true},
        // the tail's missing bytes read as 0: LINE_REL 232 0
        {"seven bytes", kExample.substr(0, 7), base, 0, false, "Logo dimensions      : 0.2330 x 0.0010 mm", true},
        {"unknown argument", kExample, with({"-x"}), -31009, true, "Unknown command line parameter.", true},
        {"unknown mode", kExample, with({"-m", "WEB"}), -31008, true, "Unknown mode specified.", true},
        {"no mode", kExample, {"-fi", "MCL", "-fo", "AI", "-i", "IN", "-o", "OUT"}, -31007, true,
         "Missing mode parameter.", true},
        {"missing input", kExample, {"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", "NONE", "-o", "OUT"}, -31016, true,
         " Reason: errno=2 (", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ConverterRun run;
        qx::test::WriteAll(run.file("in.mcl"), r.mcl);
        std::vector<std::string> args = r.args;
        // Replaces the placeholders by paths in this run's folder. The file for NONE is not
        // created, so opening it fails with errno 2.
        for (std::string& a : args)
            a = a == "IN" ? run.file("in.mcl") : a == "OUT" ? run.file("out.ai") : a == "NONE" ? run.file("none") : a;
        EXPECT_EQ(run(args), r.code);
        if (r.emptyOutput) {
            EXPECT_EQ(run.read("out.ai"), "");
        } else {
            EXPECT_NE(run.read("out.ai").find("%%EOF"), std::string::npos);
        }
        // An empty inErr is found in any text, so such a row makes no demand on the messages.
        EXPECT_NE(run.err.find(r.inErr), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(run.file("Vecturn.htm")), r.htmlLog);
        // The row with -31020 names no message, so there is nothing to look for in its log.
        if (r.code != 0 && r.htmlLog && r.code != -31020) {
            // Only the first line of the message is sought, for example "Unknown input format
            // specified." without the command line that follows it on the error stream.
            const std::string first = std::string(r.inErr).substr(0, std::string(r.inErr).find('\n'));
            EXPECT_NE(run.read("Vecturn.htm").find(first), std::string::npos);
        }
    }
}

TEST(Vecturn, CommandLineErrorsShowTheHelp)
{
    ConverterRun run;
    // A command line error prints the help after its message, on the error stream.
    EXPECT_EQ(run({"-m", "EXE", "-fi", "XYZ"}), -31001);
    EXPECT_NE(run.err.find("SYNTAX:              : Vecturn [-Version]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nMCL                  : Drevka Laser Graphics\n"), std::string::npos);
    EXPECT_EQ(run.err.find("DXF"), std::string::npos);
    ConverterRun help;
    EXPECT_EQ(help({"-help"}), 0);
    // The gap of 25 blanks in the middle of a word belongs to the expected text; it is built apart
    // so that its length can be read.
    EXPECT_NE(help.err.find("-o <output file>     : Specifies the output vector file. Use '-' as output fil" +
                            std::string(25, ' ') + "e specification for pipe/filter mode\n"),
              std::string::npos)
        << help.err;
    ConverterRun dashes;
    EXPECT_EQ(dashes({"--help"}), 0);
    EXPECT_EQ(dashes.err, "");
    // One dash sends the help to the error stream and two dashes send it to standard output, with
    // the same wording.
    EXPECT_EQ(dashes.out, help.err);
}

TEST(Vecturn, VersionEntryIsAppended)
{
    qx::test::TempDir dir;
    const fs::path old = fs::current_path();
    // The version file goes to temp/ below the current folder, so the test moves into a folder of
    // its own first.
    fs::current_path(dir.path());
    ConverterRun run;
    EXPECT_EQ(run({"-Version"}), 0);
    EXPECT_EQ(run({"-Version"}), 0);
    // Read now, because the next step deletes the folder to provoke the failure.
    const std::string versions = qx::test::ReadAll(dir.file("temp/versions.xml"));
    fs::remove_all(dir.file("temp"));
    // A plain file with the folder's name makes it impossible to create temp/versions.xml, which
    // gives -31019.
    qx::test::WriteAll(dir.file("temp"), "a file where the folder belongs");
    ConverterRun failing;
    EXPECT_EQ(failing({"-Version"}), -31019);
    // Goes back before the temporary folder is removed and before the remaining checks.
    fs::current_path(old);
    // Two runs leave two entries, so the second did not overwrite the first.
    EXPECT_EQ(versions, "<Vecturn>1.3.0</Vecturn>\n<Vecturn>1.3.0</Vecturn>\n");
    EXPECT_NE(failing.err.find(" Reason: errno="), std::string::npos);
}

TEST(Vecturn, SvgLogTakesPolylinesOfAiRunsBelow5000Lines)
{
    for (int lines : {4999, 5000}) {
        SCOPED_TRACE(lines);
        ConverterRun run;
        std::string mcl = Record(1, 0, 0);
        // A zigzag: x goes 10 back and forth while y grows by 1, so no two lines coincide.
        for (int i = 0; i < lines; ++i)
            mcl += Record(4, i % 2 ? 10 : -10, 1);
        qx::test::WriteAll(run.file("in.mcl"), mcl);
        ASSERT_EQ(run({"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", run.file("in.mcl"), "-o", run.file("o.ai")}), 0);
        const std::string log = run.read("Vecturn.svg");
        // Compares two yes/no values and so tests both sides of the limit: polylines must be there
        // at 4999 lines and absent at 5000.
        EXPECT_EQ(log.find("<polyline") != std::string::npos, lines < 5000);
        EXPECT_TRUE(ParsesAsXml(log));
    }
}

TEST(Vecturn, FilesWithoutLinesOrWithoutAMoveStayWellFormed)
{
    struct Row {
        const char* what;
        std::string mcl;
        const char* aiPath;  // expected path lines of the AI output
    };
    // In the last row the pen draws to 100,0, moves by 0,100 to 100,100 and draws to the absolute
    // point 0,0. The "S" stands between the two paths, with none before the first. 100 units are
    // 0.28125, which is printed as 0.2812.
    const Row rows[] = {
        {"no lines", Record(1, 5, 5) + Record(76, 0, 0), ""},
        {"line before any move", Record(4, 100, 0) + Record(4, 0, 100), "0.0000 0.0000 m\n0.2812 0.0000 L\n0.2812 0.2812 L\n"},
        {"two paths", Record(4, 100, 0) + Record(2, 0, 100) + Record(3, 0, 0),
         "0.0000 0.0000 m\n0.2812 0.0000 L\nS\n0.2812 0.2812 m\n0.0000 0.0000 L\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ConverterRun run;
        qx::test::WriteAll(run.file("in.mcl"), r.mcl);
        ASSERT_EQ(run({"-m", "EXE", "-fi", "MCL", "-fo", "SVG", "-i", run.file("in.mcl"), "-o", run.file("o.svg")}), 0);
        EXPECT_TRUE(ParsesAsXml(run.read("o.svg"))) << run.read("o.svg");
        ConverterRun ai;
        qx::test::WriteAll(ai.file("in.mcl"), r.mcl);
        ASSERT_EQ(ai({"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", ai.file("in.mcl"), "-o", ai.file("o.ai")}), 0);
        const std::string text = ai.read("o.ai");
        // The 7 is the length of the line searched for, so the path text starts right behind it.
        const size_t start = text.find("0.01 w\n") + 7;
        // Cuts off the final "S" with the trailer, which is why no expected path ends in one;
        // without lines nothing is left between the two marks.
        EXPECT_EQ(text.substr(start, text.find("S\n%%Trailer") - start), r.aiPath);
    }
}

TEST(Vecturn, CgiModeWritesTablesIntoTheOutput)
{
    ConverterRun run;
    qx::test::WriteAll(run.file("in.mcl"), kExample);
    ASSERT_EQ(run({"-m", "CGI", "-fi", "MCL", "-fo", "SVG", "-i", run.file("in.mcl"), "-o", run.file("o.svg")}), 0);
    // In this mode the statistics are table rows inside the output file, and the error stream
    // stays empty.
    EXPECT_NE(run.read("o.svg").find("<tr><td>Total mcl commands</td><td>3</td></tr>"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(Vecturn, StandardInputAndOutput)
{
    ConverterRun run;
    ASSERT_EQ(run({"-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", "-", "-o", "-"}, kExample), 0);
    EXPECT_NE(run.out.find("2.8125 0.0000 L\n"), std::string::npos);
    // With "-" as output there is no output folder, so the logs would stay behind in the current
    // one. Removing a file that is not there is no error.
    fs::remove("Vecturn.htm");
    fs::remove("Vecturn.svg");
}

TEST(Vecturn, ExitStatusIsTheCodesLowByte)
{
    qx::test::TempDir dir;
    // As large as the limit, so the converter ends with -31011.
    qx::test::WriteAll(dir.file("in.mcl"), std::string(33554432, '\x05'));
    qx::platform::StartOptions options;
    // Keeps the program's messages out of the test's own output.
    options.stderrFile = dir.file("err");
    const qx::platform::RunResult r =
        qx::platform::RunAndWait({qx::test::BuiltProgram(QX_VECTURN_PROGRAM), "-m", "EXE", "-fi", "MCL", "-fo", "AI",
                                  "-i", dir.file("in.mcl"), "-o", dir.file("o.ai")},
                                 options, std::chrono::seconds(60));
    ASSERT_TRUE(r.started);
    // A process passes on only the low byte of its code: 31011 is 121 * 256 + 35, so -31011 leaves
    // 256 - 35 = 221.
    EXPECT_EQ(r.exitCode, 221);
}

TEST(Vecturn, VerboseReportsEveryRecord)
{
    ConverterRun run;
    // Two records follow the example's EOMCL and are still reported, so the end record does not
    // stop the reading. The -1 is stored as FF FF and must come back as a signed value, shown as
    // 0xffffffff.
    qx::test::WriteAll(run.file("in.mcl"), kExample + Record(5, 2, 3) + Record(9, 0, -1));
    EXPECT_EQ(run({"-v", "-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", run.file("in.mcl"), "-o", run.file("o.ai")}),
              -31015);
    // Everything before the closing error message is compared, so no other line may come in
    // between. "Unknown Command" does not end the part early, as the search is for "Unknown MCL".
    EXPECT_EQ(run.err.substr(0, run.err.find("Unknown MCL")),
              "MOVE_ABS 0 0\nLINE_REL 1000 0\nEOMCL 0 0\nPEN_SELECT 2 3\n"
              "Unknown Command: Opcode: 9 (0x9), Data 0 ( 0) -1 (0xffffffff)\n");
}

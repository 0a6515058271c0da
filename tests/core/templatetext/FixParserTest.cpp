#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CFixParser.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::regex kUid("a[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// Every generated uid shown as U, so that results compare as text.
std::string Masked(const std::string& text) { return std::regex_replace(text, kUid, "U"); }

// Outcome of one reader run over a text.
struct Outcome {
    std::optional<CParser::Exception> error;
    std::optional<std::string> result;  // rewriter only
    bool changed = false;
    int paths = 0, fields = 0, drawingPaths = 0;
    std::vector<std::string> componentNames;
    std::vector<std::string> known;
};

template <class List>
int Count(const List* list)
{
    return list ? static_cast<int>(list->size()) : 0;
}

// A database with the default font (a glyph for every printable ASCII code)
// and the vector logo "lg".
class FixParserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        ASSERT_TRUE(qx::test::AddTestLogo(db));
    }

    template <class Reader>
    void Fill(Reader& reader, Outcome& run)
    {
        ::testing::internal::CaptureStdout();
        try {
            reader.Parse();
        } catch (const CParser::Exception& e) {
            run.error = e;
        }
        ::testing::internal::GetCapturedStdout();
        run.paths = Count(reader.GetPathList());
        run.fields = Count(reader.GetDynamicList());
        run.drawingPaths = Count(reader.GetDrawingPathList());
        if (auto* list = reader.GetPathList())
            for (auto& path : *list)
                run.componentNames.push_back(path && path->GetComponentName() ? path->GetComponentName() : "");
    }
    // With the rewriter's flags: a 2-D code may grow as there.
    Outcome Plain(const std::string& text)
    {
        Outcome run;
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()), 1);
        Fill(reader, run);
        return run;
    }
    Outcome Rewrite(const std::string& text, bool ignoreUids = false)
    {
        Outcome run;
        CFixParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        if (ignoreUids)
            reader.ToggleIgnoreUids();
        Fill(reader, run);
        run.changed = reader.IsChanged();
        run.result = reader.TakeResult();
        run.known = reader.GetKnownUids();
        EXPECT_FALSE(reader.TakeResult()) << "the result is handed out once";
        return run;
    }

    // Check 8 on one text: the rewriter reads like the plain reader; its text
    // parses with the plain reader and is a fixed point of the rewriting.
    void CheckRoundTrip(const std::string& text)
    {
        const Outcome plain = Plain(text);
        const Outcome fixed = Rewrite(text);
        if (plain.error) {
            ASSERT_TRUE(fixed.error) << "the rewriter must end with the reader's error";
            EXPECT_EQ(fixed.error->code, plain.error->code);
            EXPECT_EQ(fixed.error->line, plain.error->line);
            EXPECT_EQ(fixed.error->column, plain.error->column);
            EXPECT_FALSE(fixed.result);
            return;
        }
        ASSERT_FALSE(fixed.error) << "code " << fixed.error->code << " line " << fixed.error->line;
        EXPECT_EQ(fixed.paths, plain.paths);
        EXPECT_EQ(fixed.fields, plain.fields);
        EXPECT_EQ(fixed.drawingPaths, plain.drawingPaths);
        EXPECT_EQ(fixed.changed, fixed.result.has_value());
        const std::string output = fixed.result.value_or(text);
        const Outcome again = Plain(output);
        ASSERT_FALSE(again.error) << "rewritten text does not parse: code " << again.error->code << " line "
                                  << again.error->line << " column " << again.error->column << "\n"
                                  << output;
        const Outcome second = Rewrite(output);
        EXPECT_FALSE(second.error);
        EXPECT_FALSE(second.changed) << output << "\nbecame\n" << second.result.value_or("");
        EXPECT_FALSE(second.result);
    }

    CPerDatabase db;
};

struct RewriteCase {
    const char* input;
    const char* output;  // null: unchanged (no result)
};

TEST_F(FixParserTest, InsertsUidsInTheStatementsForm)
{
    const RewriteCase cases[] = {
        {"LINE(0,0:10,10,1)", "LINE(uid=\"U\",0,0:10,10,1)"},
        {"POLYGON(0,0:10,0:10,10)", "POLYGON(uid=\"U\",0,0:10,0:10,10)"},
        {"RECT(0,0:10:20) ARC(10,10,0,90,ARC_OPEN)", "RECT(uid=\"U\",0,0:10:20) ARC(uid=\"U\",10,10,0,90,ARC_OPEN)"},
        {"LOGO(\"lg\",20,5)", "LOGO(uid=\"U\",\"lg\",20,5)"},
        {"BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
         "BC(uid=\"U\",EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\""},
        {"IDMATRIX(ECC200,ASCII,16,16,3) \"AB\"", "IDMATRIX(uid=\"U\",ECC200,ASCII,16,16,3) \"AB\""},
        // Free text, also empty and only a doubled quote, gets a block of its own.
        {"\"AB\"", "BEG_TEXTCOMP(uid=\"U\")\"AB\"END_TEXTCOMP\n"},
        {"\"\"", "BEG_TEXTCOMP(uid=\"U\")\"\"END_TEXTCOMP\n"},
        {"\"\"\"\"", "BEG_TEXTCOMP(uid=\"U\")\"\"\"\"END_TEXTCOMP\n"},
        // One block for a run of free text the reader lays out as one: its
        // lines keep their common alignment and the pen between pieces.
        {"\"AB\" \"C\"", "BEG_TEXTCOMP(uid=\"U\")\"AB\" \"C\"END_TEXTCOMP\n"},
        {"ALIGN(CENTER) \"P\" EOL \"50 HZ\" LINE(0,0:1,1) \"Q\"",
         "ALIGN(CENTER) BEG_TEXTCOMP(uid=\"U\")\"P\" EOL \"50 HZ\"END_TEXTCOMP\n LINE(uid=\"U\",0,0:1,1) "
         "BEG_TEXTCOMP(uid=\"U\")\"Q\"END_TEXTCOMP\n"},
        {"\"N \" Serial(\"1\",\"9\",1,1,zero,1,9) # end", "BEG_TEXTCOMP(uid=\"U\")\"N \" Serial(\"1\",\"9\",1,1,zero,1,9 uid=\"U\")END_TEXTCOMP\n # end"},
        // FIXED_WIDTH, which END_TEXTCOMP drops, stays in force behind the block.
        {"FIXED_WIDTH \"A\" MID(0,0) \"B\"",
         "FIXED_WIDTH BEG_TEXTCOMP(uid=\"U\")\"A\"END_TEXTCOMP\nFIXED_WIDTH\n MID(0,0) BEG_TEXTCOMP(uid=\"U\")\"B\"END_TEXTCOMP\n"},
        // A line end whose height still puts the next line back to the line
        // start, moved down by what it is taller: that run stays free (a block
        // forgets the height).
        {"\"A\" EOL MID(0,0) \"B\"", "BEG_TEXTCOMP(uid=\"U\")\"A\" EOL END_TEXTCOMP\n MID(0,0) BEG_TEXTCOMP(uid=\"U\")\"B\"END_TEXTCOMP\n"},
        {"\"A\" EOL MID(0,0) HEIGHT(20) \"B\"", "BEG_TEXTCOMP(uid=\"U\")\"A\" EOL END_TEXTCOMP\n MID(0,0) HEIGHT(20) \"B\""},
        {"\"A\" EOL RING(IN) \"R\" FIELD \"B\"", "BEG_TEXTCOMP(uid=\"U\")\"A\" EOL END_TEXTCOMP\n RING(IN) \"R\" FIELD \"B\""},
        // A run of lines that lay out alone: a block per place.
        {"ABS(1,1) \"A\" ABS(1,5) \"B\"", "ABS(1,1) BEG_TEXTCOMP(uid=\"U\")\"A\"END_TEXTCOMP\n ABS(1,5) BEG_TEXTCOMP(uid=\"U\")\"B\"END_TEXTCOMP\n"},
        {"ALIGN(RIGHT) ABS(1,1) \"A\" ABS(1,5) \"B\"", "ALIGN(RIGHT) ABS(1,1) BEG_TEXTCOMP(uid=\"U\")\"A\" ABS(1,5) \"B\"END_TEXTCOMP\n"},
        {"BEG_TEXTCOMP(uid=\"b\") \"AB\" END_TEXTCOMP", nullptr},
        {"BEG_TEXTCOMP(HL) \"AB\" END_TEXTCOMP", "BEG_TEXTCOMP(uid=\"U\",HL) \"AB\" END_TEXTCOMP"},
        {"BEG_TEXTCOMP \"AB\" END_TEXTCOMP", "BEG_TEXTCOMP(uid=\"U\") \"AB\" END_TEXTCOMP"},
        {"BEG_TEXTCOMP # c\n (HL) \"AB\" END_TEXTCOMP", "BEG_TEXTCOMP # c\n (uid=\"U\",HL) \"AB\" END_TEXTCOMP"},
        {"BEG_TEXTCOMP\n# note\n\"AB\" END_TEXTCOMP", "BEG_TEXTCOMP(uid=\"U\")\n# note\n\"AB\" END_TEXTCOMP"},
        // Anchor letters and a layer number after the bare keyword stay inside its reading.
        {"BEG_TEXTCOMP HL VB 2 \"Q\" END_TEXTCOMP", "BEG_TEXTCOMP uid=\"U\", HL VB 2 \"Q\" END_TEXTCOMP"},
        // Dynamic fields: ,uid before ')' and a block around them outside one.
        // SERIAL reads a comma after its range end as the start of a name.
        {"Serial(\"1\",\"9\",1,1,zero,1,9)",
         "BEG_TEXTCOMP(uid=\"U\")Serial(\"1\",\"9\",1,1,zero,1,9 uid=\"U\")END_TEXTCOMP\n"},
        {"Serial(\"1\",\"9\",1,1,zero,1,9,\"n\",)",
         "BEG_TEXTCOMP(uid=\"U\")Serial(\"1\",\"9\",1,1,zero,1,9,\"n\",uid=\"U\",)END_TEXTCOMP\n"},
        {"Serial(\"1\",\"9\",1,1,zero,1,9,\"n\",ON)",
         "BEG_TEXTCOMP(uid=\"U\")Serial(\"1\",\"9\",1,1,zero,1,9,\"n\",ON,uid=\"U\")END_TEXTCOMP\n"},
        {"BEG_TEXTCOMP(uid=\"b\") Date(dd.mm.yyyy) END_TEXTCOMP",
         "BEG_TEXTCOMP(uid=\"b\") Date(dd.mm.yyyy,uid=\"U\") END_TEXTCOMP"},
        {"BEG_TEXTCOMP(uid=\"b\") Prompt(10,\"4142\",\"n\",1,ON) Prompt(10,\"t\",\"m\",1) END_TEXTCOMP",
         "BEG_TEXTCOMP(uid=\"b\") Prompt(10,\"4142\",\"n\",1,uid=\"U\",ON) Prompt(10,\"t\",\"m\",1,uid=\"U\") END_TEXTCOMP"},
        {"BEG_TEXTCOMP(uid=\"b\") Prompt(5,\"ab\") Prompt(5,\"ab\",\"k\") END_TEXTCOMP",
         "BEG_TEXTCOMP(uid=\"b\") Prompt(5,\"ab\" uid=\"U\") Prompt(5,\"ab\",\"k\" uid=\"U\") END_TEXTCOMP"},
        {"BEG_TEXTCOMP(uid=\"b\") Shift(\"e\",6:00,\"A\") Time(hh:mm) END_TEXTCOMP",
         "BEG_TEXTCOMP(uid=\"b\") Shift(\"e\",6:00,\"A\",uid=\"U\") Time(hh:mm,uid=\"U\") END_TEXTCOMP"},
        {"BEG_TEXTCOMP(uid=\"b\") Date(dd,uid=) END_TEXTCOMP", "BEG_TEXTCOMP(uid=\"b\") Date(dd,uid=\"U\") END_TEXTCOMP"},
        // Code data is not wrapped.
        {"IDMATRIX(uid=\"m\",QR,V3,L1,M2,1) Prompt(10,\"12345\",\"qr\")",
         "IDMATRIX(uid=\"m\",QR,V3,L1,M2,1) Prompt(10,\"12345\",\"qr\" uid=\"U\")"},
        // LAYER takes the bare form behind its last element.
        {"LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0)", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,\"U\")"},
        {"LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2)", "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,2,\"U\")"},
        // MATRIX behind a LAYER: form 1 holds from the start of MATRIX.
        {"LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,\"l\") MATRIX(2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIX()",
         "LAYER(\"A\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,0,\"l\") MATRIX(uid=\"U\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) "
         "MATRIX()"},
        {"LINE(uid=\"x1\",0,0:1,1)", nullptr},
        {"LINE(uid=\"u1\",0,0:1,1) LINE(uid=\"u1\",0,0:1,1)", nullptr},
        {"ABS(1,2) FONT(\"STAND-1L\") HEIGHT(2)", nullptr},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome run = Rewrite(c.input);
        ASSERT_FALSE(run.error) << "code " << run.error->code << " column " << run.error->column;
        if (c.output == nullptr) {
            EXPECT_FALSE(run.changed);
            EXPECT_FALSE(run.result);
            continue;
        }
        ASSERT_TRUE(run.result);
        EXPECT_EQ(Masked(*run.result), c.output);
        CheckRoundTrip(c.input);
    }
}

TEST_F(FixParserTest, RenewsUidsOnlyWhileIgnoringThem)
{
    const std::string text = "LINE(uid=\"x1\",0,0:1,1) BEG_TEXTCOMP(uid=\"b\") Date(dd,uid=\"d\") END_TEXTCOMP";
    const Outcome renewed = Rewrite(text, true);
    ASSERT_TRUE(renewed.result);
    EXPECT_EQ(Masked(*renewed.result), "LINE(uid=\"U\",0,0:1,1) BEG_TEXTCOMP(uid=\"U\") Date(dd,uid=\"U\") END_TEXTCOMP");
    EXPECT_EQ(renewed.result->find("x1"), std::string::npos);
    const Outcome kept = Rewrite(text, false);
    EXPECT_FALSE(kept.result);
    EXPECT_EQ(kept.known, (std::vector<std::string>{"x1", "b", "d"}));
}

TEST_F(FixParserTest, ADuplicateUidIsTakenOnce)
{
    const Outcome run = Rewrite("LINE(uid=\"a1\",0,0:1,1) LINE(uid=\"a2\",0,0:1,1) LINE(uid=\"a1\",0,0:1,1)");
    ASSERT_FALSE(run.error);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.known, (std::vector<std::string>{"a1", "a2"}));
    // The third statement keeps the component name of the one before it.
    EXPECT_EQ(run.componentNames, (std::vector<std::string>{"a1", "a2", "a2"}));

    const Outcome matrix = Rewrite("MATRIX(uid=\"m\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) MATRIX() "
                               "MATRIX(uid=\"m\",2,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0) LINE(uid=\"l\",0,0:1,1)");
    ASSERT_FALSE(matrix.error);
    EXPECT_FALSE(matrix.result);
}

TEST_F(FixParserTest, AParseErrorEndsWithThatErrorAndNoResult)
{
    for (const char* text : {"LINE(0,0:10,10,1) LINE(1 2)", "\"AB\" XYZ(1)", "Serial(\"1\",\"9\",1,1,zero,1,9", "LINE(0,0"}) {
        SCOPED_TRACE(text);
        const Outcome run = Rewrite(text);
        ASSERT_TRUE(run.error);
        EXPECT_FALSE(run.result);
        CheckRoundTrip(text);
    }
}

// The rewriter reads with the flags 1: a QR code too long for its version grows,
// where the plain reader without flags stops with error 17.
TEST_F(FixParserTest, QrCodeGrowsUnderTheRewritersFlags)
{
    const std::string text = "IDMATRIX(QR) \"" + std::string(60, 'A') + "\"";
    CParser strict(&db, text.c_str(), static_cast<int>(text.size()));
    Outcome plain;
    Fill(strict, plain);
    ASSERT_TRUE(plain.error);
    EXPECT_EQ(plain.error->code, 17);
    const Outcome run = Rewrite(text);
    EXPECT_FALSE(run.error);
    EXPECT_TRUE(run.result);
    CheckRoundTrip(text);
}

TEST_F(FixParserTest, EditsDoNotShiftEachOther)
{
    // Many insertions at many places: every statement gets exactly its own uid.
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "LINE(0,0:1," + std::to_string(i) + ") \"t" + std::to_string(i) + "\"\n";
    const Outcome run = Rewrite(text);
    ASSERT_TRUE(run.result);
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "LINE(uid=\"U\",0,0:1," + std::to_string(i) + ") BEG_TEXTCOMP(uid=\"U\")\"t" + std::to_string(i) +
                    "\"END_TEXTCOMP\n\n";
    EXPECT_EQ(Masked(*run.result), expected);
    EXPECT_EQ(run.known.size(), 400u);
}

// Check 8 over the template corpus and the reader's fuzz seeds.
TEST_F(FixParserTest, CorpusRewritesToAFixedPoint)
{
    int templates = 0;
    for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(QX_TEMPLATE_CORPUS))) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = qx::test::ReadAll(entry.path().string());
        const Outcome plain = Plain(text);
        ASSERT_FALSE(plain.error) << "corpus template does not parse: code " << plain.error->code << " line "
                                  << plain.error->line << " column " << plain.error->column;
        CheckRoundTrip(text);
        ++templates;
    }
    EXPECT_GE(templates, 30);
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(QX_PARSER_CORPUS))) {
        SCOPED_TRACE(entry.path().filename().string());
        CheckRoundTrip(qx::test::ReadAll(entry.path().string()));
        ++seeds;
    }
    EXPECT_GT(seeds, 10);
}

TEST_F(FixParserTest, TemplateKeepsTheRewrittenText)
{
    const std::string text = "ABS(1,1) LINE(0,0:10,10,1) \"AB\"";
    CTemplate tpl(&db, text.c_str(), static_cast<int>(text.size()));
    tpl.SetRewritingReader(true);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(tpl.Build(true));
    const std::string first = tpl.GetTemplateString();
    EXPECT_EQ(Masked(first), "ABS(1,1) LINE(uid=\"U\",0,0:10,10,1) BEG_TEXTCOMP(uid=\"U\")\"AB\"END_TEXTCOMP\n");
    ASSERT_NE(tpl.GetPathList(), nullptr);
    EXPECT_FALSE(tpl.GetPathList()->empty());
    tpl.Release();
    ASSERT_TRUE(tpl.Build(true));
    EXPECT_EQ(tpl.GetTemplateString(), first) << "a second build changes nothing";

    // A text that does not parse stays as it was.
    const std::string bad = "LINE(0,0:1,1) LINE(1 2)";
    CTemplate broken(&db, bad.c_str(), static_cast<int>(bad.size()));
    broken.SetRewritingReader(true);
    EXPECT_FALSE(broken.Build(true));
    EXPECT_EQ(broken.GetTemplateString(), bad);

    // The plain reader leaves the text alone.
    CTemplate plain(&db, text.c_str(), static_cast<int>(text.size()));
    ASSERT_TRUE(plain.Build(true));
    EXPECT_EQ(plain.GetTemplateString(), text);
    ::testing::internal::GetCapturedStdout();
}

}  // namespace

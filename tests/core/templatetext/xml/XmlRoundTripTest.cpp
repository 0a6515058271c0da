// The template corpus through the data tree and back: each template (with uids
// made by the rewriting reader) → elements → text, compared as models read by
// the plain reader; writing the elements read from a written text gives it back.
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/templatetext/CTemplate.h"

#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/RoundTrip.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <filesystem>

namespace {

using qx::test::RoundTrip;

class XmlRoundTripTest : public qx::test::XmlReaderFixture {
protected:
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        // The vector logo "lg" the corpus uses.
        qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    }

    std::string WithUids(const std::string& text)
    {
        testing::internal::CaptureStdout();
        std::string result = qx::test::WithUids(db, text);
        testing::internal::GetCapturedStdout();
        return result;
    }

    // Text → elements of a template "T1" in a tree → text; nullopt when either fails.
    std::optional<std::string> Cycle(const std::string& text)
    {
        testing::internal::CaptureStdout();
        const qx::test::TreeTrip trip = qx::test::ThroughTree(db, text);
        testing::internal::GetCapturedStdout();
        if (trip.readerError >= 0)
            ADD_FAILURE() << "reader: error " << trip.readerError << " " << trip.readerRefusal << "\nin\n" << text;
        return trip.written;
    }

    qx::test::TemplateModel Read(const std::string& text)
    {
        testing::internal::CaptureStdout();
        qx::test::TemplateModel model = qx::test::ReadModel(db, text);
        testing::internal::GetCapturedStdout();
        return model;
    }

    RoundTrip Check(const std::string& text, bool uids)
    {
        testing::internal::CaptureStdout();
        RoundTrip result = qx::test::CheckRoundTrip(db, text, uids);
        testing::internal::GetCapturedStdout();
        return result;
    }
};

TEST_F(XmlRoundTripTest, CorpusKeepsItsModelAndReachesAFixpoint)
{
    int checked = 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(qx::test::SourcePath(QX_TEMPLATE_CORPUS)))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text0 = WithUids(qx::test::ReadAll(file.string()));
        const RoundTrip result = Check(text0, true);
        if (result.outcome == RoundTrip::Outcome::Refused)
            continue;  // the differential test checks that the reason is listed
        EXPECT_STREQ(result.Name(), "equal") << result.reason << "\nin\n" << text0 << "\nwritten\n" << result.written;
        const auto text1 = Cycle(text0);
        if (!text1)
            continue;
        const auto text2 = Cycle(*text1);
        ASSERT_TRUE(text2) << *text1;
        // The first written text keeps the tree's spelling of values the reader
        // had stored from the input; from the second on it is a fixpoint.
        const auto text3 = Cycle(*text2);
        ASSERT_TRUE(text3) << *text2;
        EXPECT_EQ(*text3, *text2);
        ++checked;
    }
    EXPECT_GE(checked, 25);  // the others are refused (XmlRoundTripCorpusTest checks why)
}

// Objects the data tree used to move, merge or drop: each keeps its kind,
// data and place through text → elements → text (twice, so the written form
// is stable), with the uids the rewriting reader adds ("uids") and as a client
// writes them ("plain").
struct PlaceCase {
    const char* name;
    const char* text;
    bool withUids;
};

constexpr const char* kBc39 = "BC(BC39,0.25,10,10,OFF,NONE,OFF,1,3)";

const PlaceCase kPlaceCases[] = {
    {"free text after a bare 2-D code closer", "HEIGHT(2) ABS(0,20) IDMATRIX(ECC200) \"CLOSE2\" IDMATRIX ABS(30,0) \"AFTER\"", true},
    {"free text after a bare 2-D code closer", "HEIGHT(2) ABS(0,20) IDMATRIX(ECC200) \"CLOSE2\" IDMATRIX ABS(30,0) \"AFTER\"", false},
    {"free text after a bare barcode closer",
     "HEIGHT(2) ABS(0,20) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\" BC ABS(30,0) \"AFTER\"", true},
    {"free text after a bare barcode closer",
     "HEIGHT(2) ABS(0,20) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\" BC ABS(30,0) \"AFTER\"", false},
    {"texts and a field parted only by ABS",
     "HEIGHT(2) ABS(1,20) \"A\" ABS(1,14) \"B\" ABS(1,8) Serial(\"1\",\"9\",1,1,zero,1,9,\"sn\") ABS(1,2) \"D\"", true},
    {"texts and a field parted only by ABS",
     "HEIGHT(2) ABS(1,20) \"A\" ABS(1,14) \"B\" ABS(1,8) Serial(\"1\",\"9\",1,1,zero,1,9,\"sn\") ABS(1,2) \"D\"", false},
    {"free texts parted only by ABS", "HEIGHT(2) ABS(1,20) \"A\" ABS(1,14) \"B\" \"C\" ABS(1,2) \"D\"", false},
    {"composite code, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\" EOL \"ABC123\" EOL\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     true},
    {"composite code, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\" EOL \"ABC123\" EOL\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     false},
    {"composite code without line end, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\"\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     true},
    // The reader still holds the place after one line end: the ABS counts for
    // nothing and the next code follows the composite's pen, where the element
    // puts it too.
    {"composite code without second part, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\" EOL\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     true},
    {"composite code without second part, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\" EOL\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     false},
};

// The smallest cases of everyday texts that came back different (FONT,
// HEIGHT and a first ABS(0,20) left out of the names).
std::vector<PlaceCase> EverydayCases()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        // A position ends a code's data.
        {"ABS after a barcode's data", std::string(kBc39) + " \"A\" ABS(0,0) \"B\""},
        {"ABS after a 2-D code's data", "IDMATRIX(ECC200) \"A\" ABS(0,0) \"B\""},
        {"REL after a barcode's data", std::string(kBc39) + " \"A\" REL(0,-10) \"B\""},
        // A block that starts at the pen.
        {"serial behind a text", "ABS(0,10) \"N \" SERIAL(\"1\",\"9\",1,1,zero,0,9,\"s\")"},
        {"block behind a text", "\"A\" BEG_TEXTCOMP \"B\" END_TEXTCOMP"},
        // Relative places.
        {"text after REL", "\"A\" REL(0,-10) \"B\""},
        {"code after REL", "\"A\" REL(0,-10) " + std::string(kBc39) + " \"C\""},
        // ABS inside a block.
        {"ABS inside a block", "BEG_TEXTCOMP \"A\" ABS(20,0) \"B\" END_TEXTCOMP"},
        // A text after a shape and ABS.
        {"text after POLYGON and ABS", "\"A\" POLYGON(0,0:5,5:10,0) ABS(15,2) \"B\""},
        {"text after RECT and ABS", "\"A\" RECT(0,0:5:5) ABS(15,2) \"B\""},
        // Layer 0 named by a code before any LAYER.
        {"2-D code on layer 0", "IDMATRIX(ECC200,L0) \"A\""},
        {"barcode on layer 0", "BC(BC39,0.25,10,10,OFF,NONE,OFF,1,3,L0) \"A\""},
        // Two codes with no position between.
        {"barcode then 2-D code", std::string(kBc39) + " \"A\" IDMATRIX(ECC200) \"B\""},
        // A text after RECT.
        {"text after RECT", "RECT(30,0:10:5) \"T\""},
        // Code 128's code set as the plain reader takes it: its leading digits, none for 0.
        {"Code 128 with a code set", "BC(BC128,0.33,20,10,OFF,1,DOWN,ON,1.5,2) \"ABC\""},
        {"Code 128 with its code set left empty", "BC(BC128,0.33,20,10,OFF,,DOWN,ON,1.5,2) \"ABC\""},
        {"Code 128 with a code set of no digits", "BC(BC128,0.33,20,10,OFF,\xC8,DOWN,ON,1.5,2) \"ABC\""},
        // A fill of no hatch passes draws its outline only, through the elements too.
        {"fill of no hatch passes", "FILLPARAM(SQUARE,NORMAL,YES,NO,100,1000,500,14,0,5,NO,YES,NO) RECT(0,0:10:10)"},
        // A composite switched on with its heights left out has none, through the elements too.
        {"DataBar Limited composite of no heights", "BC(RSSLIM,0.33,20,10,OFF,DOWN,ON,1,ON) \"0123456789012\""},
        {"DataBar stacked composite of no heights", "BC(RSS14S,0.33,20,10,OFF,DOWN,ON,1,0.5,ON) \"0123456789012\""},
    };
    std::vector<PlaceCase> cases;
    static std::vector<std::string> kept;
    kept.clear();
    kept.reserve(texts.size());
    for (const auto& [name, text] : texts) {
        kept.push_back("FONT(\"STAND-1L\") HEIGHT(2) ABS(0,20) " + text);
        for (const bool uids : {false, true})
            cases.push_back({name.c_str(), kept.back().c_str(), uids});
    }
    return cases;
}

class XmlPlacesTest : public XmlRoundTripTest {
protected:
    void ExpectPlacesKept(const PlaceCase& c)
    {
        SCOPED_TRACE(std::string(c.name) + (c.withUids ? ", uids" : ", plain"));
        ASSERT_TRUE(Read(c.text).parsed) << c.text;
        const RoundTrip result = Check(c.text, c.withUids);
        EXPECT_STREQ(result.Name(), "equal")
            << result.reason << "\nin\n" << c.text << "\nwritten\n" << result.written;
    }
};

TEST_F(XmlPlacesTest, ObjectsKeepTheirPlaces)
{
    for (const PlaceCase& c : kPlaceCases)
        ExpectPlacesKept(c);
}

TEST_F(XmlPlacesTest, EverydayTextsKeepTheirObjects)
{
    for (const PlaceCase& c : EverydayCases())
        ExpectPlacesKept(c);
}

// What the plain reader draws of two codes with no position between them, and
// of a text after a rectangle: both codes, and the text beside the rectangle.
TEST_F(XmlPlacesTest, PlainReaderDrawsBothCodesAndTheTextAfterARect)
{
    const qx::test::TemplateModel codes =
        Read("FONT(\"STAND-1L\") HEIGHT(2) ABS(0,20) BC(uid=\"bc\",BC39,0.25,10,10,OFF,NONE,OFF,1,3) \"A\" "
             "IDMATRIX(uid=\"dm\",ECC200) \"B\"");
    ASSERT_TRUE(codes.parsed);
    auto count = [&codes](const char* uid, qx::ItemKind kind) {
        return std::count_if(codes.paths.begin(), codes.paths.end(), [&](const qx::test::PathModel& p) {
            return p.uid == uid && p.kind == static_cast<int>(kind);
        });
    };
    EXPECT_GT(count("bc", qx::ItemKind::Polygroup), 0);  // the Code 39's bars
    EXPECT_EQ(count("dm", qx::ItemKind::IDMatrix), 1);
    ASSERT_EQ(codes.codes.size(), 2u);
    EXPECT_EQ(codes.codes[0].second, "A|");
    EXPECT_EQ(codes.codes[1].second, "B|");

    const qx::test::TemplateModel text = Read("FONT(\"STAND-1L\") HEIGHT(2) RECT(30,0:10:5) \"T\"");
    ASSERT_TRUE(text.parsed);
    ASSERT_EQ(text.paths.size(), 2u);
    // The glyph starts at the corner (30, 0): 300000 units of 0.0001 mm.
    EXPECT_GT(text.paths[1].m[4], 290000.0f);
    EXPECT_LT(text.paths[1].m[4], 320000.0f);
    EXPECT_LT(std::abs(text.paths[1].m[5]), 10000.0f);
}

// A 2-D code takes its cell when its data are read; closing it only encodes
// them. As the last object of a cell (the matrix or the next cell closing it)
// it goes through the data tree in its cell, and what follows keeps its own.
TEST_F(XmlPlacesTest, CodeThatEndsAMatrixCellStaysInIt)
{
    const char* const kMatrix = "MATRIX(uid=\"m\",1,1,20,20,0,0,0,0,0,0,200000,200000,0,0,0,0,0,0,0) ";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<qx::ItemKind, int>> cells;  // the matrix's records: kind, cell
    };
    const Case cases[] = {
        {"closed by the matrix's end",
         std::string(kMatrix) + "MATRIXCELL ABS(5,5) IDMATRIX(uid=\"dm\",ECC200) \"A\" MATRIX() ABS(30,5) "
                                "\"AFTER\"",
         {{qx::ItemKind::IDMatrix, 0}}},
        {"closed by the next cell",
         std::string("MATRIX(uid=\"m\",2,1,20,20,0,0,0,0,0,0,200000,200000,0,0,0,0,0,0,0) ") +
             "MATRIXCELL ABS(5,5) IDMATRIX(uid=\"dm\",ECC200) \"A\" MATRIXCELL LINE(uid=\"ln\",0,0:1,1) MATRIX()",
         {{qx::ItemKind::IDMatrix, 0}, {qx::ItemKind::Polygroup, 1}}},
        {"a QR code closed by the matrix's end",
         std::string(kMatrix) + "MATRIXCELL ABS(5,5) IDMATRIX(uid=\"qr\",QR) \"B\" MATRIX() RECT(uid=\"r\",30,0:5:5)",
         {{qx::ItemKind::IDMatrix, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "FONT(\"STAND-1L\") HEIGHT(2) " + c.text;
        const qx::test::TemplateModel model = Read(text);
        ASSERT_TRUE(model.parsed) << text;
        // The matrix marks its cells' records with its own uid; what follows it is in no cell.
        std::vector<std::pair<qx::ItemKind, int>> cells;
        for (const qx::test::PathModel& p : model.paths) {
            if (p.uid == "m")
                cells.emplace_back(static_cast<qx::ItemKind>(p.kind), p.cell);
            else
                EXPECT_EQ(p.cell, -1) << p.uid;
        }
        EXPECT_EQ(cells, c.cells);
        CTemplate built(&db, text.c_str(), static_cast<int>(text.size()));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(built.Build());
        testing::internal::GetCapturedStdout();
        for (const bool uids : {false, true}) {
            const RoundTrip result = Check(text, uids);
            EXPECT_STREQ(result.Name(), "equal")
                << (uids ? "uids: " : "plain: ") << result.reason << "\nin\n" << text << "\nwritten\n" << result.written;
        }
    }
}

// A field without a name in a text without uids: no job's field can lend it
// its ID, so the writer refuses the template and says which field.
// A field without name is a Variable without name: carried there and back on both
// routes (the plain one finds the job's field by its place among the job's fields).
TEST_F(XmlPlacesTest, NamelessFieldsAreCarried)
{
    for (const char* text : {"ABS(1,1) Serial(\"1\",\"9\",1,1,zero,1,9)",
                             "ABS(1,1) Time(hh:mm) ABS(1,5) Date(dd.mm.yy,offset=2d) ABS(1,9) Prompt(5,\"ab\")",
                             "ABS(1,1) \"N \" Serial(\"1\",\"9\",1,1,zero,1,9) Time(hh:mm:ss) Serial(\"1\",\"99\",1,1,zero,1,9)",
                             "SetDay(\":Mo:Tu:We:Th:Fr:Sa:Su\") ABS(1,1) Date(dn)"})
        for (const bool uids : {false, true}) {
            SCOPED_TRACE(std::string(text) + (uids ? ", uids" : ", plain"));
            const RoundTrip result = Check(text, uids);
            EXPECT_STREQ(result.Name(), "equal") << result.reason << "\n" << result.written;
        }
}

// A dynamic logo stays refused with a message: without a size it would be a
// character of a text line, which no element is (the element reader says so);
// with one its field gets no Variable and the logo element has no place for
// the field's name (the writer says so).
TEST_F(XmlPlacesTest, DynamicLogoIsRefusedWithAMessage)
{
    struct Case {
        const char* text;
        const char* reason;
        const char* message;
    };
    const Case cases[] = {
        {"ABS(2,3) LOGO(\"lg\",\"sel\")", CXmlTemplateTextParser::kRefuseLogoInLine, nullptr},
        {"ABS(2,3) LOGO(\"lg\",\"sel\",5)", CXmlDom2TemplateText::kRefuseNoVariable, "its field cannot be written"},
    };
    for (const Case& c : cases)
        for (const bool withUids : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (withUids ? ", uids" : ", plain"));
            testing::internal::CaptureStderr();
            const RoundTrip result = Check(c.text, withUids);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_STREQ(result.Name(), "refused") << result.reason;
            EXPECT_EQ(result.reason, c.reason);
            if (c.message != nullptr) {
                EXPECT_NE(said.find(c.message), std::string::npos) << said;
            }
        }
}

}  // namespace

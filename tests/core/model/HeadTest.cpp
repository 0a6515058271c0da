/*
 * Tests the marking heads together with the lens, scanner and focus shifter they work with. A head
 * finds its lens and scanner by name in a Database, under "Lenses" and "Scanner", and derives
 * focus distance, allowed objectives and marking field from them. HeadDatabase supplies one entry
 * of each kind, so tests that need a lookup build on it, while attribute and file tests use
 * free-standing objects. Lengths are millimetres in attribute texts but units of 1/10000 mm in the
 * marking field, marking rectangle and translation getters.
 */
#include "core/model/CFocusShifter.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// A missing attribute is recorded as a failure with its name, but the test goes on with whatever
// value holds, so a following comparison may fail as well.
std::string HeadAttr(const PPersistent& object, const char* name)
{
    std::string value;
    EXPECT_TRUE(object.GetAttribute(name, value)) << name;
    return value;
}

CKeyValueFile File(std::string_view text)
{
    return CKeyValueFile(text.data(), text.size());
}

// A database with lens "L163" (f = 163 mm, mounting 190 mm, no rated field) and
// scanner "S10" (half-angles 10 and 5 degrees).
struct HeadDatabase : testing::Test {
    void SetUp() override
    {
        auto* lens = new CLens(&db);
        // Strict creation needs the name and both distances. The product number 123 matters too:
        // it is one of the scanner's allowed objectives below.
        ASSERT_TRUE(CLens::CreateLens(
            lens, File("NAME:L163\nPRODUCT_NUMBER:123\nFOCAL_LENGTH:163\nMOUNTING_DISTANCE:190\n"), true));
        // The entry key repeats the NAME value, and it is this key that SetLens("L163") has to
        // find.
        ASSERT_TRUE(db.InsertEntry(lens, "Lenses", "L163"));
        auto* scanner = new CScanner(&db);
        ASSERT_TRUE(CLens::CreateScanner(
            scanner, File("NAME:S10\nALLOWED_OBJECTIVES:99;123;\nSCAN_ANGLE_X:10\nSCAN_ANGLE_Y:5\n"), true));
        ASSERT_TRUE(db.InsertEntry(scanner, "Scanner", "S10"));
    }
    Database db;
};

// Field half-axis as focal length times the angle in radians, scaled to 1/10000 mm; k is the
// lengthening by a tube. For 163 mm, 10 degrees and k = 1 that is 163 * 0.174533 = 28.449 mm, or
// about 284489.
float Expected(double focal, double angle, double k) { return float(focal * angle * std::numbers::pi / 180.0 * k * 10000.0); }

}  // namespace

TEST(PHead, PageTextsReadBackUnchanged)
{
    CHead head;
    struct Row {
        // The texts must use the exact output format, two decimals for the rotation and six for
        // the other numbers, since they are compared as strings after the round trip.
        const char* name;
        const char* text;
    } rows[] = {
        {"UserMarkingRect", "x1=-10.000000,x2=10.000000,y1=-5.000000,y2=5.000000"},
        {"UseEllipticMarkingField", "false"},
        {"UseEllipticMarkingField", "true"},
        {"Rotation", "12.50"},
        {"Rotation", "-90.00"},
        {"PilotScale", "x=1.000000,y=-0.500000"},
        {"PilotTranslation", "x=0.250000,y=3.000000"},
        {"Translation", "x=-25.400000,y=300.000000"},
        {"Scale", "x=1.800000,y=-1.800000"},
        {"FocalDifference", "-2.500000"},
        {"TubeLength", "150.000000"},
        {"HeadName", "Scan 10"},
        {"LensName", "F-Theta 163"},
        {"MarkingField", "e=20.000000,f=10.000000,x=14.000000,y=7.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(head.SetAttribute(row.name, row.text));
        EXPECT_EQ(HeadAttr(head, row.name), row.text);
    }
    // A name listed twice keeps its last row, so the rotation is -90 here. Lengths come back
    // scaled: x1=-10.000000 becomes -10 * 10000 = -100000.
    EXPECT_EQ(head.GetUserMarkingRect(), (MarkingRect{-100000, 100000, -50000, 50000}));
    EXPECT_FLOAT_EQ(head.GetRotation(), -90.0f);
    EXPECT_EQ(head.GetStoredMarkingField(), (MarkingField{200000.0f, 100000.0f, 140000.0f, 70000.0f}));
}

TEST(PHead, RefusesMalformedTexts)
{
    CHead head;
    // In turn: a missing part, the right parts in the wrong order, a part that is no number, and
    // no text. The parts are thus read in the fixed order x1, x2, y1, y2.
    for (const char* rect : {"x1=1,x2=2,y1=3", "x1=1,x2=2,y2=3,y1=4", "x1=a,x2=2,y1=3,y2=4", ""}) {
        SCOPED_TRACE(rect);
        EXPECT_FALSE(head.SetAttribute("UserMarkingRect", rect));
    }
    EXPECT_FALSE(head.SetAttribute("Scale", "x=1"));
    EXPECT_FALSE(head.SetAttribute("Rotation", "12,5"));
    EXPECT_FALSE(head.SetAttribute("Rotation", nullptr));
    EXPECT_FALSE(head.SetAttribute("Unknown", "1"));
    // The refused texts have left the defaults in place: no rotation and a scale of 1, even though
    // "x=1" was a valid beginning.
    EXPECT_EQ(HeadAttr(head, "Rotation"), "0.00");
    EXPECT_EQ(HeadAttr(head, "Scale"), "x=1.000000,y=1.000000");
    // "false" switches the elliptic field off, any other text on.
    EXPECT_TRUE(head.SetAttribute("UseEllipticMarkingField", "0"));
    EXPECT_TRUE(head.IsEllipticMarkingField());
}

TEST(PHead, TransformIsRotationTranslationAndScale)
{
    CHead head;
    ASSERT_TRUE(head.SetAttribute("Rotation", "12.50"));
    ASSERT_TRUE(head.SetAttribute("Translation", "x=1.500000,y=-2.000000"));
    ASSERT_TRUE(head.SetAttribute("Scale", "x=0.500000,y=1.250000"));
    // Only the translation is scaled, 1.5 mm to 15000 and -2 mm to -20000; the rotation stays in
    // degrees and the scale factors are passed on as they are.
    EXPECT_EQ(head.GetTransform(), (HeadTransform{12.5f, 15000.0f, -20000.0f, 0.5f, 1.25f}));
    EXPECT_FLOAT_EQ(head.GetRotation(), 12.5f);
}

TEST_F(HeadDatabase, CloneIsAttachedToTheSameDatabaseWithoutObservers)
{
    struct Watcher : PObserver {
        void Update(CSubject*) override {}
    } watcher;
    CHead head(&db);
    head.Attach(&watcher);
    ASSERT_TRUE(head.SetLens("L163"));
    ASSERT_TRUE(head.SetAttribute("Rotation", "45.00"));
    std::unique_ptr<PHead> copy = head.Clone();
    // Clone returns a PHead pointer, so the cast proves that the concrete type survives the copy.
    ASSERT_NE(dynamic_cast<CHead*>(copy.get()), nullptr);
    EXPECT_EQ(copy->GetDatabase(), &db);
    EXPECT_EQ(copy->GetObserverCount(), 0u);
    // Equal pointers: the clone refers to the same lens object as the original and has no lens of
    // its own.
    EXPECT_EQ(copy->GetLens(), head.GetLens());
    EXPECT_EQ(copy->GetRotation(), 45.0f);
    head.Detach(&watcher);
}

// The focus distance is the lens's focal length plus the head's FocalDifference, here 163 + 2.5 =
// 165.5. Without a lens it is 0, not the bare difference.
TEST_F(HeadDatabase, FocusDistanceAndLensSelection)
{
    CHead head(&db);
    EXPECT_EQ(head.GetFocusDistance(), 0.0f);
    EXPECT_EQ(head.GetLensFocalValue(), 0.0f);
    ASSERT_TRUE(head.SetAttribute("FocalDifference", "2.500000"));
    EXPECT_TRUE(head.SetLens("L163"));
    EXPECT_FLOAT_EQ(head.GetLensFocalValue(), 163.0f);
    EXPECT_FLOAT_EQ(head.GetFocusDistance(), 165.5f);

    testing::internal::CaptureStdout();
    // An unknown name is reported on standard output and leaves the current lens selected. The
    // capture has to start before the call and end before the text can be checked.
    EXPECT_FALSE(head.SetLens("X"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Linse X"), std::string::npos) << out;
    EXPECT_NE(out.find("nicht in der Datenbank gefunden"), std::string::npos) << out;
    EXPECT_EQ(head.GetLensName(), "L163");

    // The empty name is no failed lookup: it succeeds and deselects the lens.
    EXPECT_TRUE(head.SetLens(""));
    EXPECT_EQ(head.GetLensName(), "");
    EXPECT_EQ(head.GetFocusDistance(), 0.0f);

    EXPECT_TRUE(head.SetLens("L163"));
    head.ReleaseLens();
    EXPECT_EQ(head.GetLens(), nullptr);
}

TEST_F(HeadDatabase, ScannerSelectionAndAllowedObjectives)
{
    CHead head(&db);
    EXPECT_FALSE(head.IsObjectiveAllowed("123"));  // no scanner
    EXPECT_FALSE(head.SetScannerName("Y"));
    EXPECT_TRUE(head.SetScannerName("S10"));
    EXPECT_EQ(HeadAttr(head, "HeadName"), "S10");
    EXPECT_FALSE(head.SetScannerName("Y"));
    EXPECT_EQ(head.GetScannerName(), "S10");

    // The list is split at ';' and whole items are compared with blanks ignored, so 123 is not
    // found in "1234" and 12 not in "123". An empty number is refused although the closing ';'
    // leaves an empty item behind it.
    struct Row {
        const char* list;
        const char* number;
        bool allowed;
    } rows[] = {
        {"99;123;", "123", true}, {"1234;", "123", false}, {"99;123;", "12", false},
        {"99; 123 ;", "123", true}, {"", "123", false},    {"123", "123", true},
        {"99;123;", "", false},
    };
    // The entry is changed behind the head's back. The head must answer from the scanner's current
    // list, without the scanner being selected again.
    auto* scanner = dynamic_cast<CScanner*>(db.GetEntry("Scanner", "S10"));
    ASSERT_NE(scanner, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " / " + row.number);
        ASSERT_TRUE(scanner->SetAttribute("ALLOWED_OBJECTIVES", row.list));
        EXPECT_EQ(scanner->GetAllowedObjectives(), row.list);
        EXPECT_EQ(head.IsObjectiveAllowed(row.number), row.allowed);
    }
    EXPECT_TRUE(head.SetScannerName(""));
    EXPECT_EQ(head.GetScanner(), nullptr);
}

TEST_F(HeadDatabase, MarkingFieldFromLensScannerAndTubeLength)
{
    CHead head(&db);
    // Four different negative start values show whether the call has written to its outputs; while
    // lens or scanner is missing it must leave them alone.
    float e = -1, f = -2, x = -3, y = -4;
    head.GetMarkingField(e, f, x, y, 0.0f);  // neither lens nor scanner
    EXPECT_EQ(e, -1);
    ASSERT_TRUE(head.SetLens("L163"));
    head.GetMarkingField(e, f, x, y, 0.0f);  // no scanner yet
    EXPECT_EQ(e, -1);
    EXPECT_EQ(y, -4);
    ASSERT_TRUE(head.SetScannerName("S10"));

    head.GetMarkingField(e, f, x, y, 0.0f);
    EXPECT_NEAR(e, Expected(163, 10, 1.0), 0.5);
    EXPECT_NEAR(f, Expected(163, 5, 1.0), 0.5);
    // With e about 284489 the expected x is 284489 / 1.41421, about 201164.
    EXPECT_NEAR(x, e / std::sqrt(2.0f), 0.5);  // no rated field: the square inside the ellipse
    EXPECT_NEAR(y, f / std::sqrt(2.0f), 0.5);

    // A tube of 19 mm lengthens the working distance 190 mm by a tenth.
    head.GetMarkingField(e, f, x, y, 19.0f);
    // The factor is (190 + 19) / 190 = 1.1, which takes e from about 284489 to 312938.
    EXPECT_NEAR(e, Expected(163, 10, 1.1), 0.5);

    // -1 takes "EEPROM"/"TUBE_LENGTH"; without that entry the head's own tube length.
    ASSERT_TRUE(head.SetAttribute("TubeLength", "38.000000"));
    // No database entry exists yet, so the head's own 38 mm count: (190 + 38) / 190 = 1.2.
    head.GetMarkingField(e, f, x, y, -1.0f);
    EXPECT_NEAR(e, Expected(163, 10, 1.2), 0.5);
    auto* tube = new CTextString(&db);
    tube->SetText("19.000000");
    ASSERT_TRUE(db.InsertEntry(tube, "EEPROM", "TUBE_LENGTH"));
    float e2 = 0, f2 = 0, x2 = 0, y2 = 0;
    // The entry now wins over the head's 38 mm. Its 19 mm must give exactly the same four values
    // as passing 19 directly, hence the comparison without tolerance.
    head.GetMarkingField(e2, f2, x2, y2, -1.0f);
    head.GetMarkingField(e, f, x, y, 19.0f);
    EXPECT_EQ(e2, e);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);

    // A rated field of the lens gives the rectangle.
    auto* lens = dynamic_cast<CLens*>(db.GetEntry("Lenses", "L163"));
    ASSERT_TRUE(lens->SetAttribute("FIELD_SIZE", "100"));
    head.GetMarkingField(e, f, x, y, 0.0f);
    // x and y are half sizes: a rated field of 100 mm gives 50 mm to each side, 50 * 10000 =
    // 500000. The angles no longer decide them.
    EXPECT_NEAR(x, 500000.0f, 0.5);
    EXPECT_NEAR(y, 500000.0f, 0.5);
}

TEST_F(HeadDatabase, ValidateAndRecalculateFillTheStoredField)
{
    CHead head(&db);
    ASSERT_TRUE(head.SetAttribute("HeadName", "S10"));
    ASSERT_TRUE(head.SetAttribute("LensName", "L163"));
    // Setting the two names alone computes nothing; the stored field stays zero until Validate
    // runs.
    EXPECT_EQ(head.GetStoredMarkingField(), MarkingField{});
    head.Validate();
    float e = 0, f = 0, x = 0, y = 0;
    head.GetMarkingField(e, f, x, y, 0.0f);
    EXPECT_NEAR(head.GetStoredMarkingField().e, e, 0.5);

    // The parallel head only validates: a later change of the lens is not taken up.
    CParallelHead parallel(&db);
    ASSERT_TRUE(parallel.SetAttribute("HeadName", "S10"));
    ASSERT_TRUE(parallel.SetAttribute("LensName", "L163"));
    // With nothing stored yet, this first call does fill the field. The second one, after the lens
    // has changed, must leave it alone.
    parallel.Recalculate();
    float stored = parallel.GetStoredMarkingField().e;
    EXPECT_NEAR(stored, e, 0.5);
    auto* lens = dynamic_cast<CLens*>(db.GetEntry("Lenses", "L163"));
    ASSERT_TRUE(lens->SetAttribute("FOCAL_LENGTH", "326"));
    parallel.Recalculate();
    EXPECT_EQ(parallel.GetStoredMarkingField().e, stored);
    head.Recalculate();
    // The field grows in proportion to the focal length, so going from 163 to 326 doubles it. The
    // tolerance is doubled along with it.
    EXPECT_NEAR(head.GetStoredMarkingField().e, 2 * stored, 1.0);
}

// The count and distance belong to the parallel head only, and both assignment and Clone must
// carry them. A count of 0 is refused. The distance getter returns plain millimetres, 120.0,
// without the factor 10000 used for the marking field.
TEST(CParallelHead, OwnAttributes)
{
    CParallelHead head;
    EXPECT_EQ(HeadAttr(head, "HeadCount"), "2");
    EXPECT_TRUE(head.SetAttribute("HeadCount", "3"));
    EXPECT_FALSE(head.SetAttribute("HeadCount", "0"));
    EXPECT_TRUE(head.SetAttribute("HeadDistance", "x=120.000000,y=0.000000"));
    EXPECT_EQ(HeadAttr(head, "HeadDistance"), "x=120.000000,y=0.000000");
    CParallelHead copy;
    copy = head;
    EXPECT_EQ(copy.GetHeadCount(), 3);
    std::unique_ptr<PHead> clone = head.Clone();
    ASSERT_NE(dynamic_cast<CParallelHead*>(clone.get()), nullptr);
    EXPECT_EQ(HeadAttr(*clone, "HeadDistance"), "x=120.000000,y=0.000000");
    EXPECT_EQ(copy.GetHeadDistanceX(), 120.0);
    std::string value;
    EXPECT_FALSE(CHead().GetAttribute("HeadCount", value));
}

TEST(CLens, CreateFromFilesStrictAndLenient)
{
    qx::test::TempDir dir;
    std::string path = dir.file("lens.obj");
    // The text has Windows line ends, a key the class has no getter for, and a value with a second
    // ':'. The line end must go, the unknown key must stay readable as an attribute, and only the
    // first ':' may split the line.
    qx::test::WriteAll(path, "NAME:F-Theta 254\r\nCOMMENT:big field\r\nVERSION:2\r\nPRODUCT_NUMBER:4711\r\n"
                             "FOCAL_LENGTH:254\r\nMOUNTING_DISTANCE:290.5\r\nVENDOR_NOTE:kept: too\r\n");
    CLens lens;
    EXPECT_TRUE(lens.CreateLens(path.c_str(), true));
    EXPECT_EQ(lens.GetLensName(), "F-Theta 254");
    EXPECT_EQ(lens.GetProductNumber(), "4711");
    EXPECT_EQ(lens.GetFocalLength(), 254.0);
    EXPECT_EQ(lens.GetMountingDistance(), 290.5);
    EXPECT_EQ(HeadAttr(lens, "VENDOR_NOTE"), "kept: too");
    EXPECT_EQ(HeadAttr(lens, "COMMENT"), "big field");

    // Strict filling wants a name and numeric distances; lenient filling is content with a single
    // key line, but still refuses text without one.
    struct Row {
        const char* text;
        bool strict;
        bool lenient;
    } rows[] = {
        {"NAME:A\nFOCAL_LENGTH:100\nMOUNTING_DISTANCE:120\n", true, true},
        {"FOCAL_LENGTH:100\nMOUNTING_DISTANCE:120\n", false, true},  // no NAME
        {"NAME:A\nFOCAL_LENGTH:long\nMOUNTING_DISTANCE:120\n", false, true},
        {"NAME:A\n", false, true},
        {"no key lines at all\n", false, false},
        {"", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CLens strict, lenient;
        EXPECT_EQ(CLens::CreateLens(&strict, File(row.text), true), row.strict);
        EXPECT_EQ(CLens::CreateLens(&lenient, File(row.text), false), row.lenient);
    }
    EXPECT_FALSE(CLens::CreateLens(nullptr, File("NAME:A\n"), false));

    // A failed fill leaves the lens as it was.
    EXPECT_FALSE(CLens::CreateLens(&lens, File("NAME:B\n"), true));
    EXPECT_EQ(lens.GetLensName(), "F-Theta 254");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(lens.CreateLens("", false));
    EXPECT_FALSE(CLens::CreateLens(&lens, dir.file("missing.obj").c_str(), false));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CLens::CreateLens failed - no path\n"), std::string::npos) << out;
    EXPECT_NE(out.find("File not found " + dir.file("missing.obj")), std::string::npos) << out;
}

TEST(CScanner, CreateFromFile)
{
    qx::test::TempDir dir;
    std::string path = dir.file("scan.hd");
    qx::test::WriteAll(path, "NAME:Scan 10\nPRODUCT_NUMBER:88\nMAX_JUMP_SPEED:5000\nSCAN_ANGLE_X:11.5\n");
    CScanner scanner;
    EXPECT_TRUE(CLens::CreateScanner(&scanner, path.c_str(), true));
    EXPECT_EQ(scanner.GetScannerName(), "Scan 10");
    EXPECT_EQ(scanner.GetAllowedObjectives(), "");
    EXPECT_EQ(scanner.GetScanAngleX(), 11.5);
    EXPECT_EQ(scanner.GetScanAngleY(), 0.0);
    EXPECT_EQ(scanner.GetValue("MAX_JUMP_SPEED"), "5000");
    EXPECT_FALSE(CLens::CreateScanner(&scanner, File("PRODUCT_NUMBER:1\n"), true));
    EXPECT_TRUE(CLens::CreateScanner(&scanner, File("PRODUCT_NUMBER:1\n"), false));
    // A successful fill replaces the earlier content and does not merge with it: the name "Scan
    // 10" is gone because the new text has none.
    EXPECT_EQ(scanner.GetScannerName(), "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CLens::CreateScanner(&scanner, static_cast<const char*>(nullptr), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CLens::CreateScanner failed - no path\n");
    // Keys that cannot be stored are refused.
    EXPECT_FALSE(scanner.SetAttribute("A:B", "1"));
    EXPECT_FALSE(scanner.SetAttribute("", "1"));
}

TEST(CFocusShifter, Attributes)
{
    CFocusShifter shifter;
    EXPECT_EQ(HeadAttr(shifter, "FocusShifterAttached"), "false");
    EXPECT_TRUE(shifter.SetAttribute("FocusShifterAttached", "true"));
    EXPECT_TRUE(shifter.SetAttribute("ZAxisPos2", "-1.25"));
    EXPECT_TRUE(shifter.SetAttribute("FocusShifterName", "Z-Shift"));
    EXPECT_FALSE(shifter.SetAttribute("DefaultJumpSpeed", "fast"));
    EXPECT_TRUE(shifter.IsAttached());
    // Attribute names count the positions from 1, the getter from 0, so "ZAxisPos2" is index 1.
    EXPECT_EQ(shifter.GetZAxisPos(1), -1.25f);
    EXPECT_EQ(HeadAttr(shifter, "ZAxisPos2"), "-1.25");
    CFocusShifter copy;
    copy = shifter;
    EXPECT_EQ(copy.GetShifterName(), "Z-Shift");
}

// The template corpus through the data tree and back: each template (with uids
// made by the rewriting reader) → elements → text, compared as models read by
// the plain reader; writing the elements read from a written text gives it back.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CDrawOptions.h"
#include "core/templatetext/CFixParser.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"
#include "core/templatetext/xml/ITemplateJobs.h"

#include "tests/core/templatetext/PathModel.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/core/templatetext/xml/XmlReaderTestSupport.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string_view>
#include <tuple>
#include <typeinfo>

namespace {

using qx::test::ExpectSamePath;
using qx::test::ModelOf;
using qx::test::ParseQuietly;
using qx::test::PathMatch;
using qx::test::PathModel;

// Templates holding forms the elements do not carry, with the reason. Fields
// without a name get no Variable from the data tree, so the writer refuses them.
const std::map<std::string, std::string> kExcluded = {
    {"01_line.tpl", "one-point LINE (pen-relative): the element reader refuses it"},
    {"03_rect_arc.tpl", "ARC without centre (pen-relative): positions differ after the cycle"},
    {"04_ellipse_dot_spline.tpl", "ELLIPSE, DOT, BBSPLINE, RLINE have no element"},
    {"15_matrix.tpl", "MATRIXCELL with a cell argument and X1/Y1 off the computed corner"},
    {"16_matrix_after_layer.tpl", "X1/Y1 off the computed corner, objects outside MATRIXCELL: writer gives null"},
    {"21_parameters.tpl", "YAG laser statements have no element: the element reader refuses them"},
    {"25_duplicate_uid.tpl", "two objects with one uid: the pool holds one object per uid"},
    {"26_logo.tpl", "LOGO in the two-value (pen-relative) form"},
    // A variant of each that the elements do carry is in the corpus (33, 34, 35).
    {"08_empty_texts.tpl", "a block holding only the empty text: the element reader makes no shape element for it, which the writer refuses (34_quoted_texts.tpl keeps the rest)"},
    {"09_serial.tpl", "a SERIAL without name: the data tree makes no Variable for a nameless field, so the writer gives null"},
    {"10_prompt.tpl", "PROMPT without name: the data tree makes no Variable for a nameless field, so the writer gives null"},
    {"11_date_time.tpl", "DATE and TIME without name (no Variable, writer gives null) and a week offset"},
    {"12_shift.tpl", "a SHIFT whose first text is not its last row's"},
    {"13_fields_in_block.tpl", "SERIAL and DATE without name: no Variable, so the writer gives null"},
    {"27_comments.tpl", "a SERIAL without name: no Variable, so the writer gives null"},
    {"29_setday.tpl", "DATE without name: no Variable, so the writer gives null"},
    {"30_templateparam_mid.tpl", "free texts parted by EOL: the rewriter wraps each in a block of its own and the element reader refuses an EOL between blocks (error 0); 35_templateparam_align.tpl keeps the rest"},
    {"32_beg_bare_anchor.tpl", "layer 2 never declared: the element reader stops with error 0, a layer number must name a declared layer"},
};

// Per path record in order what PathModel holds; per dynamic field its class
// and texts; the defined layers.
struct Model {
    struct Field {
        std::string className, defaultText, display;
        int length;
    };
    std::vector<PathModel> paths;
    std::vector<Field> fields;
    std::map<std::string, qx::LayerRecord> layers;  // defined layers by uid
    bool parsed = false;
};

// The job named like the template: its fields are those of one plain reading.
// Without uids in the text each reading makes new ones, so the element reader's
// fields find theirs by name, as the orders library does it.
class FieldsJob : public qx::ITemplateJobs {
public:
    explicit FieldsJob(const qx::OwnedList<PDynamic>* fields) : m_pFields(fields) {}

    bool FindParameterIndex(CPerDatabase*, const std::string&, int, int&, std::string&) const override
    {
        return false;
    }
    void AdoptVariableId(CPerDatabase*, const std::string&, PDynamic& field) const override
    {
        const char* name = field.GetName();
        if (name == nullptr || m_pFields == nullptr)
            return;
        const PDynamic* last = nullptr;
        const char* own = field.GetUuid();
        for (const auto& candidate : *m_pFields) {
            if (!candidate || candidate->GetName() == nullptr || std::string_view(candidate->GetName()) != name)
                continue;
            const char* id = candidate->GetUuid();
            if (own != nullptr && id != nullptr && std::string_view(own) == id)
                return;  // already the job's variable
            last = candidate.get();
        }
        if (last != nullptr && last->GetUuid() != nullptr)
            field.SetUuid(last->GetUuid());
    }

private:
    const qx::OwnedList<PDynamic>* m_pFields;
};

class XmlRoundTripTest : public qx::test::XmlReaderFixture {
protected:
    void SetUp() override
    {
        XmlReaderFixture::SetUp();
        // The vector logo "lg" the corpus uses.
        qx::test::AddVectorLogo(db, "lg", 2000, 1000);
    }

    // The rewriting reader puts a uid on every object.
    std::string WithUids(const std::string& text)
    {
        CFixParser fixer(&db, text.c_str(), static_cast<int>(text.size()));
        ParseQuietly(fixer, "rewriting reader", text);
        auto result = fixer.TakeResult();
        return result ? *result : text;
    }

    // Text → elements of a template "T1" in a tree → text; nullopt when either fails.
    std::optional<std::string> Cycle(const std::string& text)
    {
        // The Variables come from the fields the plain reader makes, as a job's do,
        // and the element reader takes their IDs by name from that job.
        CParser fields(&db, text.c_str(), static_cast<int>(text.size()));
        ParseQuietly(fields, "plain reader", text);
        const FieldsJob job(fields.GetDynamicList());
        qx::SetTemplateJobs(&job);
        xmlNodePtr t = NewTreeTemplate(16, "T1", nullptr, true);
        const int code = Convert(text, t, "T");
        qx::SetTemplateJobs(nullptr);
        if (code != -1) {
            ADD_FAILURE() << "reader: error " << code << "\n" << output << "\nin\n" << text;
            return std::nullopt;
        }
        CXmlDomTreeCtrl dataTree{nullptr};
        if (fields.GetDynamicList() != nullptr) {
            EXPECT_EQ(dataTree.AddVariableNodes(fields.GetDynamicList(), t), 0);
        }
        qx::DocTemplateTree tree(t->doc);
        CXmlDom2TemplateText writer(&tree);
        CParameterSetIdList sets;
        std::unique_ptr<char[]> written(writer.Generate(t, sets));
        if (!written)
            return std::nullopt;
        return std::string(written.get());
    }

    Model Read(const std::string& text)
    {
        Model model;
        CParser reader(&db, text.c_str(), static_cast<int>(text.size()));
        model.parsed = ParseQuietly(reader, "plain reader", text);
        if (reader.GetPathList() != nullptr)
            for (const auto& path : *reader.GetPathList()) {
                // A LAYER statement leaves a record of its own without item (and
                // with the uid of the object before it); layers are compared below.
                if (path->GetItem() == nullptr)
                    continue;
                model.paths.push_back(ModelOf(*path));
            }
        for (const auto& [number, layer] : reader.GetLayerMap())
            if (layer->m_bDefined && layer->m_Uid)
                model.layers[*layer->m_Uid] = *layer;
        if (reader.GetDynamicList() != nullptr)
            for (const auto& field : *reader.GetDynamicList()) {
                const char* def = field->GetDefault();
                const char* display = field->GetDisplayText();
                const auto& dynamic = *field;
                model.fields.push_back({typeid(dynamic).name(), def ? def : "", display ? display : "",
                                        field->GetLength()});
            }
        return model;
    }

    static void ExpectEqual(const Model& a, const Model& b)
    {
        std::string uids;
        for (const auto& p : a.paths)
            uids += "[" + p.uid + " k" + std::to_string(p.kind) + " L" + p.layer + "]";
        uids += "\n";
        for (const auto& p : b.paths)
            uids += "[" + p.uid + " k" + std::to_string(p.kind) + " L" + p.layer + "]";
        ASSERT_EQ(a.paths.size(), b.paths.size()) << uids;
        for (std::size_t i = 0; i < a.paths.size(); ++i) {
            SCOPED_TRACE("path " + std::to_string(i) + " uid " + a.paths[i].uid);
            ExpectSamePath(a.paths[i], b.paths[i], PathMatch::Loose);
        }
        // Layer numbers are renumbered by position; a text without LAYER gains
        // the default layer.
        for (const auto& [uid, p] : a.layers) {
            SCOPED_TRACE("layer " + uid);
            auto it = b.layers.find(uid);
            ASSERT_NE(it, b.layers.end());
            const qx::LayerRecord& q = it->second;
            EXPECT_EQ(p.m_Name, q.m_Name);
            EXPECT_EQ(std::make_tuple(p.m_bVisible, p.m_bPrint, p.m_bActive, p.m_bLocked),
                      std::make_tuple(q.m_bVisible, q.m_bPrint, q.m_bActive, q.m_bLocked));
            EXPECT_EQ(std::make_tuple(p.m_iMSeq, p.m_iVSeq, p.m_iDefaultIndex, p.m_iDelay, p.m_iRepeat,
                                      p.m_iColour, p.m_iTransparency),
                      std::make_tuple(q.m_iMSeq, q.m_iVSeq, q.m_iDefaultIndex, q.m_iDelay, q.m_iRepeat,
                                      q.m_iColour, q.m_iTransparency));
            EXPECT_EQ(p.m_StartScript.value_or(""), q.m_StartScript.value_or(""));
            EXPECT_EQ(p.m_EndScript.value_or(""), q.m_EndScript.value_or(""));
        }
        ASSERT_EQ(a.fields.size(), b.fields.size());
        for (std::size_t i = 0; i < a.fields.size(); ++i) {
            SCOPED_TRACE("field " + std::to_string(i));
            EXPECT_EQ(a.fields[i].className, b.fields[i].className);
            EXPECT_EQ(a.fields[i].defaultText, b.fields[i].defaultText);
            EXPECT_EQ(a.fields[i].display, b.fields[i].display);
            EXPECT_EQ(a.fields[i].length, b.fields[i].length);
        }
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
        const std::string name = file.filename().string();
        if (kExcluded.count(name) != 0)
            continue;
        SCOPED_TRACE(name);
        const std::string text0 = WithUids(qx::test::ReadAll(file.string()));
        const auto text1 = Cycle(text0);
        if (!text1) {
            ADD_FAILURE() << "writer gave null for\n" << text0;
            continue;
        }
        ExpectEqual(Read(text0), Read(*text1));
        const auto text2 = Cycle(*text1);
        if (!text2) {
            ADD_FAILURE() << "second writer run gave null for\n" << *text1;
            continue;
        }
        ExpectEqual(Read(text0), Read(*text2));
        // The first written text keeps the tree's spelling of values the reader
        // had stored from the input; from the second on it is a fixpoint.
        const auto text3 = Cycle(*text2);
        if (!text3) {
            ADD_FAILURE() << "third writer run gave null for\n" << *text2;
            continue;
        }
        EXPECT_EQ(*text3, *text2);
        ++checked;
    }
    EXPECT_GE(checked + static_cast<int>(kExcluded.size()), 30);
}

// Objects the data tree used to move or merge: each keeps its kind, place and
// text through text → elements → text (twice, so the written form is stable),
// both with the uids the rewriting reader adds and as a client writes them.
struct PlaceCase {
    const char* name;
    const char* text;
    bool withUids;
};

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
};

// Still moved by the data tree (listed in docs/datatree.md).
const PlaceCase kStillMoved[] = {
    // Without the second part's data the code still holds its place: the ABS
    // after one line end is ignored and the next code follows the first one's
    // pen, while the element keeps the ABS position.
    {"composite code without second part, then ABS and a second code",
     "HEIGHT(2) ABS(5,5) BC(RSSLIM,0.33,10,10,OFF,NONE,OFF,1.5,ON,2,3,1,OFF) \"1234567890123\" EOL\n"
     "ABS(40,5) BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) \"400638133393\"",
     true},
    {"dynamic logo alone", "ABS(2,3) LOGO(\"lg\",\"sel\")", true},
    {"dynamic logo alone", "ABS(2,3) LOGO(\"lg\",\"sel\")", false},
};

class XmlPlacesTest : public XmlRoundTripTest {
protected:
    void ExpectPlacesKept(const PlaceCase& c)
    {
        SCOPED_TRACE(std::string(c.name) + (c.withUids ? ", with uids" : ", as written"));
        const std::string text0 = c.withUids ? WithUids(c.text) : std::string(c.text);
        // Without uids in the text every reading makes new ones: compare the rest.
        auto read = [this, &c](const std::string& text) {
            Model model = Read(text);
            if (!c.withUids)
                for (auto& path : model.paths)
                    path.uid.clear();
            return model;
        };
        const Model model0 = read(text0);
        ASSERT_TRUE(model0.parsed) << text0;
        ASSERT_FALSE(model0.paths.empty());
        const auto text1 = Cycle(text0);
        ASSERT_TRUE(text1) << "writer gave null for\n" << text0;
        SCOPED_TRACE("written:\n" + *text1);
        ExpectEqual(model0, read(*text1));
        const auto text2 = Cycle(*text1);
        ASSERT_TRUE(text2);
        ExpectEqual(model0, read(*text2));
    }
};

TEST_F(XmlPlacesTest, ObjectsKeepTheirPlaces)
{
    for (const PlaceCase& c : kPlaceCases)
        ExpectPlacesKept(c);
}

// A dynamic logo's field has no Variable in the data tree and no statement the
// writer could give it: the writer refuses the template and says so.
TEST_F(XmlPlacesTest, DynamicLogoIsRefusedWithAMessage)
{
    for (const bool withUids : {true, false}) {
        SCOPED_TRACE(withUids ? "with uids" : "as written");
        const std::string text0 = "ABS(2,3) LOGO(\"lg\",\"sel\")";
        testing::internal::CaptureStderr();
        const auto text1 = Cycle(withUids ? WithUids(text0) : text0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(text1) << *text1;
        EXPECT_NE(said.find("its field cannot be written"), std::string::npos) << said;
    }
}

TEST_F(XmlPlacesTest, DISABLED_ObjectsStillMoved)
{
    for (const PlaceCase& c : kStillMoved)
        ExpectPlacesKept(c);
}

}  // namespace

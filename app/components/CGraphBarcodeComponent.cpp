/*
 * Keeps a barcode's settings, font and content elements and turns them into template text, from
 * which the base component builds the picture. Setters, property changes, field replacement and
 * loading lead to UpdateTemplateText, which joins the parameter lines, a linear or matrix
 * statement and the content statements and passes the result to CommitText. The text is also the
 * stored form of the content: loading reads the elements back out of it. Symbology and font live
 * in the property container, so they must be in place before elements are stamped with the font or
 * a statement is written.
 */
#include "app/components/CGraphBarcodeComponent.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/IComponentTextReader.h"
#include "app/editorbase/IEditorSession.h"
#include "app/editorbase/PropertyItems.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CParser.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

namespace {

constexpr int kBarcodeText = 7322;
constexpr int kFontText = 7306;
constexpr int kMaxParameterIndex = 1024;
constexpr int kMatrixCode = 20;
constexpr std::uint32_t kEditProperty = 40;

std::string Fixed3(double value) { return qx::FormatFixed(value, 3); }
const char* OnOff(int value) { return value != 0 ? "on," : "off,"; }

// The values are the indexes of the word table in SymbologyWord, so a number and its word must
// move together: 6 is kEAN13 and picks "EAN13,".
enum Code {
    kBC25I = 1, kBC39 = 2, kEAN8 = 5, kEAN13 = 6, kBC128 = 7, kSCC14 = 10, kUPCA = 11, kUPCE = 12,
    kRSS14 = 13, kRSS14S = 14, kRSS14SO = 15, kRSSLIM = 16, kRSSEXP = 18, kPZN = 19,
};

// The words bring their own trailing comma, so LinearStatement appends the module width directly.
// A code outside 0..19 gives an empty word; the matrix code 20 is one of these and takes
// MatrixStatement instead.
const char* SymbologyWord(int code)
{
    static const char* const kWords[] = {"BC25,",  "BC25I,",  "BC39,",   "BC39E,",   "BC93,",  "EAN8,",   "EAN13,",
                                         "BC128,", "EAN128,", "POSTNET,", "SCC14,",  "UPC_A,", "UPC_E,",  "RSS14,",
                                         "RSS14S,", "RSS14SO,", "RSSLIM,", "RSSLIM,", "RSSEXP,", "PZN,"};
    return code >= 0 && code < static_cast<int>(std::size(kWords)) ? kWords[code] : "";
}

const char* MatrixTypeWord(int type)
{
    static const char* const kWords[] = {"ECC000,", "ECC050,", "ECC080,", "ECC100,", "ECC140,", "ECC200",
                                         "ECCplain", "QR",      "microQR", "DotCode", "Aztec",   "PDF417"};
    return type >= 0 && type < static_cast<int>(std::size(kWords)) ? kWords[type] : "";
}

// An index outside the list gives an empty string rather than an error, so the statement is still
// written, with that word left empty.
const char* Pick(int index, std::initializer_list<const char*> words)
{
    return index >= 0 && index < static_cast<int>(words.size()) ? words.begin()[index] : "";
}

// Only fields of these kinds are exchanged by name in ReplaceDynamicFields; an element of another
// kind keeps its field even if a given one has the same name.
bool IsNamedKind(char kind) { return kind == 'S' || kind == 'D' || kind == 'T' || kind == 'P'; }

const CComponentClass g_pointComponentClass{"CODPointComponent", 1, nullptr};
// The versionable bit is kept in the same number as the schema: 0x80000001 here, from which
// GetSchemaNumber takes 1, the value Serialize writes. The base pointer makes IsDerivedFrom true
// for the point component's record too.
const CComponentClass g_barcodeClass{"CGraphBarcodeComponent", CComponentClass::kVersionable | 1,
                                     &g_pointComponentClass};

}  // namespace

const CComponentClass& GetPointComponentClass() { return g_pointComponentClass; }

CGraphBarcodeComponent::CGraphBarcodeComponent()
{
    RegisterPropertyItems();
    m_bBarcode = 1;
    GetProperties().Add(std::make_shared<CGraphBarcodeProperties>(kSymbologyProperty));
    auto text = std::make_shared<CGraphTextProperties>(kTextProperty);
    text->m_fHeight = 5.0f;
    GetProperties().Add(text);
}

// Starts from a default base and copies the properties first, because SetBarcodeText takes the
// font from this object's own text property. The elements are cloned without asking for new uuids,
// and no template text is built at this point; Duplicate is the way to a copy with its text
// rebuilt.
CGraphBarcodeComponent::CGraphBarcodeComponent(const CGraphBarcodeComponent& source) : CGraphTemplateComponent()
{
    RegisterPropertyItems();
    CopyPointComponent(source);
    SetBarcodeText(source.m_Elements, false, false);
    m_bBarcode = 1;
}

CGraphBarcodeComponent::~CGraphBarcodeComponent()
{
    m_Elements.clear();
    m_ParseLists.ClearDrawingLists();
}

// Replaces the content with clones of the given elements, so the caller keeps its own. The
// component's font is written into the given elements before cloning, which changes the caller's
// objects although the list is const. The list must not be m_Elements of this same component,
// since that is cleared before the items are read. Null items are skipped. Without rebuild the
// answer is true and the template text stays as it was.
bool CGraphBarcodeComponent::SetBarcodeText(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items,
                                            bool rebuild, bool newUuid)
{
    m_Elements.clear();
    const auto* text = dynamic_cast<const CGraphTextProperties*>(GetProperties().Find(kTextProperty));
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    copies.reserve(std::max<std::size_t>(4, items.size()));
    for (const auto& item : items) {
        if (!item)
            continue;
        item->m_fHeight = text != nullptr ? text->m_fHeight : 0.0f;
        item->m_strFontName = text != nullptr ? text->m_strFontName : std::string();
        item->m_strAlignment = text != nullptr ? text->m_strAlignment : std::string();
        item->m_bSystemFont = text != nullptr && text->m_iSystemFont != 0 ? 1 : 0;
        copies.push_back(item->Clone(newUuid));
    }
    m_Elements = std::move(copies);
    return rebuild ? UpdateTemplateText() : true;
}

// The pointers are borrowed: they dangle once SetBarcodeText or a load clears m_Elements.
void CGraphBarcodeComponent::CopyDynamicElements(std::vector<CDynamicFieldRef*>& target) const
{
    target.clear();
    for (const auto& element : m_Elements)
        target.push_back(element.get());
}

bool CGraphBarcodeComponent::HasLineBreak() const
{
    return std::any_of(m_Elements.begin(), m_Elements.end(), [](const auto& element) {
        return element && element->GetField() != nullptr && element->GetField()->GetType() == 'E';
    });
}

// A component without a symbology property counts as not being a matrix code.
bool CGraphBarcodeComponent::IsNotIDMatrix() const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    return set == nullptr || set->GetCodeType() != kMatrixCode;
}

// Needs a symbology property, which UpdateTemplateText has checked. The order of the fields is
// fixed by position, not by name. An EAN13 of module width 0.33, height 20, quiet zone 1, not
// inverted, text position 1, check digit on, gap ratio 1 and layer 2 ends up, after the uid part,
// as "EAN13,0.330,20.000,1.000,off,DOWN,on,1.000,L2)".
std::string CGraphBarcodeComponent::LinearStatement() const
{
    const CGraphBarcodeProperties& s = *GetSymbology();
    const int code = s.GetCodeType();
    std::string t = "BC(" + GetUidNameText() + SymbologyWord(code);
    t += Fixed3(s.GetModuleWidth()) + "," + Fixed3(s.GetHeight()) + "," + Fixed3(s.GetQuietZone()) + ",";
    t += OnOff(s.GetInverted());
    int position = s.GetTextPosition();
    if (code == kSCC14) {
        t += OnOff(s.GetFrame());
        // For SCC14 a position of 1 is turned into 2 in the local copy only, so the "UP" branch
        // for 1 below does not take it; the stored setting keeps its value.
        if (position == 1)
            position = 2;
    }
    if (code == kBC128)
        t += std::to_string(s.GetBc128Mode()) + ",";
    // The EAN/UPC family's page offers its text below only, so 1 means below there; the
    // text's place a text gave as "UP" (which these codes mark their own way) is kept apart.
    const bool belowOnly = code == kEAN8 || code == kEAN13 || code == kUPCA || code == kUPCE;
    if (position == 0)
        t += "NONE,";
    else if ((position == 1 && !belowOnly) || position == CGraphBarcodeProperties::kTextAboveAsWritten)
        t += "UP,";
    else
        t += "DOWN,";
    // PZN writes "off" whatever the setting says.
    t += code == kPZN ? "off," : OnOff(s.GetCheckDigit());
    if (code == kBC25I || code == kRSS14 || code == kRSS14S || code == kRSS14SO || code == kRSSLIM)
        t += OnOff(s.m_iShowCheckDigit);
    const bool oneRatio = belowOnly || code == kRSS14 || code == kRSS14S || code == kRSS14SO ||
                          code == kRSSLIM || code == kRSSEXP;
    // Up to here each field ends with its comma; the ratios end without one, and what follows
    // brings a leading comma. A new optional field must keep to this, or the statement gets a
    // doubled or lacking separator.
    if (code == kBC25I) {
        t += Fixed3(s.GetModuleGapRatio()) + "," + Fixed3(s.GetWideNarrowRatio());
    } else if (oneRatio || code == kSCC14) {
        // SCC14 carries its bearer values where the other codes have their second and
        // third ratio; the template reader reads them there.
        t += Fixed3(s.GetModuleGapRatio());
    } else {
        t += Fixed3(s.GetModuleGapRatio()) + "," + Fixed3(s.GetWideNarrowRatio()) + "," +
             Fixed3(s.GetSeparatorRatio());
    }
    if (code == kRSS14S || code == kRSS14SO || code == kRSSEXP)
        t += "," + Fixed3(s.m_fRssRowValue);
    if (code == kRSSEXP)
        t += "," + std::to_string(s.m_iRssSegments);
    // The composite part is one "off", or "on" with three sizes and a final switch that is
    // reversed: a set m_bLinearPart writes "off". Sizes 1, 2 and 3 with it set give
    // ",on,1.000,2.000,3.000,off".
    if (code == kRSS14S || code == kRSSLIM) {
        if (s.m_bComposite != 0) {
            t += ",on," + Fixed3(s.m_fSeparatorRowHeight) + "," + Fixed3(s.m_fCompositeHeight) + "," +
                 Fixed3(s.m_fCompositeQuietZone) + ",";
            t += s.m_bLinearPart != 0 ? "off" : "on";
        } else {
            t += ",off";
        }
    }
    if (code == kRSSLIM)
        t += s.GetGpFlag() != 0 ? ",on," + Fixed3(s.GetExtraValue()) : std::string(",off");
    if (code == kSCC14) {
        t += std::string(",") + OnOff(s.GetFrameTopBottomOnly()) + OnOff(s.GetFrameOwnLineWidth()) +
             Fixed3(s.GetFrameLineWidth());
    }
    t += ",L" + std::to_string(GetLayerId()) + ")";
    return t;
}

// Writes two statements, the fill parameters on a line of their own and then the code itself. It
// is not const because an ECC 200 size that does not fit the content is reset in the property
// while the text is being written. Like LinearStatement it needs a symbology property.
std::string CGraphBarcodeComponent::MatrixStatement()
{
    CGraphBarcodeProperties& s = *GetSymbology();
    const int representation = s.GetRepresentation();
    std::string t = std::string("FillParam(") + Pick(representation, {"DOT", "SQUARE", "MEANDER", "SWIPE"}) +
                    ",NORMAL," + (s.GetFillScalable() != 0 ? "YES" : "NO") + "," +
                    (s.GetFillInverted() != 0 ? "YES" : "NO") +
                    ",100.0,1000.0,500.0,0.0,1,45.0,YES,YES,YES";
    // Only representation 3 ("SWIPE") carries the jump distance and line displacement; for the
    // others the statement ends after the fixed values.
    if (representation == 3)
        t += "," + Fixed3(s.GetJumpDistance()) + "," + Fixed3(s.GetLineDisplacement());
    t += ")\n";
    const int type = s.GetIdMatrixType();
    t += "IDMatrix(" + GetUidNameText() + MatrixTypeWord(type);
    if (type == 7 || type == 8) {
        // The longest result, with ten-digit version and level and an eleven-character mode, is 39
        // characters, so 64 bytes hold it with its end. Version 3, level 1, mode 0 and case
        // sensitive gives ",V3,L1,M0,1".
        char qr[64];
        std::snprintf(qr, sizeof qr, ",V%u,L%u,M%d,%s", static_cast<unsigned>(s.GetQrVersion()),
                      static_cast<unsigned>(s.GetQrLevel()), s.GetQrMode(), s.GetQrCaseSensitive() != 0 ? "1" : "0");
        t += qr;
    }
    switch (type) {
    case 5:
        // ECC 200 is ASCII unless a text said otherwise: that text type is kept.
        if (s.GetTextType() != 5)
            t += std::string(",") +
                 Pick(s.GetTextType(), {"NUM", "UPALPHA", "UPALPHANUM", "UPALPHANUMDOT", "ASCII128", "ASCII"});
        // A size that FitTest does not answer with 1 is set back to 0 by 0. The test shared with
        // type 6 below then leaves rows and columns out of the statement, so the old size is also
        // gone from the property and does not return when the content gets shorter.
        if (FitTest(s.GetRows(), s.GetColumns(), GetContentSampleText()) != 1) {
            s.SetRows(0);
            s.SetColumns(0);
        }
        [[fallthrough]];
    case 6:
        if (s.GetRows() >= 1 && s.GetColumns() >= 1)
            t += "," + std::to_string(s.GetRows()) + "," + std::to_string(s.GetColumns());
        break;
    case 9:
        // Rows and columns are written here even when they are 0, unlike types 5 and 6, because
        // the gap and the two flags come after them by position.
        t += "," + std::to_string(s.GetRows()) + "," + std::to_string(s.GetColumns()) + "," + Fixed3(s.GetGap()) +
             ",I" + (s.GetDotCodeLiteral() != 0 ? "1" : "0") + ",F" + (s.GetDotCodeRowColModeFixed() != 0 ? "1" : "0");
        break;
    case 10:
        t += "," + std::to_string(s.GetAztecMode()) + "," + std::to_string(s.GetAztecLayers()) + "," +
             std::to_string(s.GetErrorCorrection());
        break;
    case 11:
        t += std::string(",") + Pick(s.GetCompaction(), {"NONE", "AUTO", "TEXT", "BYTE", "NUM"}) + "," +
             std::to_string(s.GetErrorCorrection());
        break;
    default:
        // Types 0 to 4 have words that end in a comma, so the text type follows without a
        // separator: type 0 with text type 4 gives "ECC000,ASCII128".
        t += Pick(s.GetTextType(), {"NUM", "UPALPHA", "UPALPHANUM", "UPALPHANUMDOT", "ASCII128", "ASCII"});
        break;
    }
    t += ",L" + std::to_string(GetLayerId());
    // A DotCode takes a quiet zone of 3 or more: one below is what it got without one (1),
    // and left out it reads back as it is, where written the text would be refused.
    if (type != 9 || s.GetQuietZone() >= 3.0f)
        t += "," + Fixed3(s.GetQuietZone());
    t += ")";
    return t;
}

// The element order is the order of the content in the code. The font is looked up once and may be
// null, in which case the generator is given a null font.
std::string CGraphBarcodeComponent::ContentStatements() const
{
    CGraphTemplateTextGenerator generator;
    const auto* font = dynamic_cast<const CGraphTextProperties*>(GetProperties().Find(kTextProperty));
    std::string content;
    std::string one;
    for (const auto& element : m_Elements) {
        if (!element)
            continue;
        one.clear();
        generator.WriteDynamicField(font, element->GetField(), one);
        content += one;
    }
    return content;
}

// Builds the whole text anew from the current properties and elements. Without a symbology
// property it answers false and leaves the old text in place. The parameter lines frame the rest,
// and the font lines are written for linear codes only, ahead of the code statement.
bool CGraphBarcodeComponent::UpdateTemplateText()
{
    CheckParameterSetIndex();
    CGraphBarcodeProperties* set = GetSymbology();
    if (set == nullptr)
        return false;
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    std::string text = before;
    if (set->GetCodeType() == kMatrixCode) {
        text += MatrixStatement();
    } else {
        if (const auto* font = dynamic_cast<const CGraphTextProperties*>(GetProperties().Find(kTextProperty))) {
            text += "Align(" + font->m_strAlignment + ")\n";
            // The spacing is the distance itself ("d"): a bare number is a factor of the reader's.
            text += "Height(" + Fixed3(font->m_fHeight) + ")\nSpacing(d" + Fixed3(font->m_fSpacing) + ")\n";
            if (!font->m_strFontName.empty())
                text += "Font(\"" + CGraphTemplateTextGenerator::DoubleQuotes(font->m_strFontName) + "\"," +
                        std::to_string(font->m_iSystemFont) + ")\n";
        }
        text += LinearStatement();
    }
    text += ContentStatements();
    text += after;
    return CommitText(text);
}

// An unchanged text answers true without touching the template, so a setting that does not appear
// in the text has no effect through this path. For a changed one the current template detaches its
// barcode items first, while that template still exists to be asked.
bool CGraphBarcodeComponent::CommitText(const std::string& text)
{
    if (text == GetTemplateText())
        return true;
    if (CTemplate* t = GetTemplate())
        t->DetachBarcodeItems();
    return SetTemplateText(text);
}

// Exchanges named fields of the content for given ones of the same name and kind. The return value
// tells whether fields were replaced, and valid tells whether a given one was turned down, so both
// have to be looked at: a name found with another kind clears valid, but the search goes on.
bool CGraphBarcodeComponent::ReplaceDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements,
                                                  bool& valid)
{
    valid = true;
    bool replaced = false;
    const CGraphBarcodeProperties* set = GetSymbology();
    for (auto& element : m_Elements) {
        PDynamic* own = element ? element->GetField() : nullptr;
        if (own == nullptr || !IsNamedKind(own->GetType()) || own->GetName() == nullptr)
            continue;
        for (const auto& given : elements) {
            const PDynamic* theirs = given ? given->GetField() : nullptr;
            if (theirs == nullptr || theirs->GetName() == nullptr ||
                std::string_view(own->GetName()) != std::string_view(theirs->GetName()))
                continue;
            if (theirs->GetType() != own->GetType()) {
                valid = false;
                continue;
            }
            // The old field's copy (with its records) is what a refusal puts back.
            std::unique_ptr<PDynamic> old = own->CloneWithPaths(false);
            element->SetField(theirs->Clone(false));
            // SetField has exchanged the field, so the pointer is fetched again before a further
            // given element is compared with it.
            own = element->GetField();
            std::vector<PDynamic*> fields;
            // The check sees the complete content with the new field already in its place, since
            // whether a barcode accepts a value depends on the fields around it. A non-zero answer
            // puts the old field back and ends the call.
            for (const auto& e : m_Elements)
                fields.push_back(e ? e->GetField() : nullptr);
            int message = 0;
            if (set != nullptr && CheckElements(*set, fields, message) != 0) {
                element->SetField(std::move(old));
                valid = false;
                return false;
            }
            old->ReleasePaths();
            replaced = true;
        }
    }
    // Text and dynamic paths are brought up to date once, after the last exchange, not per field.
    if (replaced) {
        UpdateTemplateText();
        UpdateDynamicPaths();
    }
    return replaced;
}

// Takes the fields over in any case: the list is emptied even if none matched. Whether one was
// turned down is not passed on; ApplyDynamicFields is the call that reports it.
bool CGraphBarcodeComponent::AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields)
{
    bool valid = true;
    const bool taken = ReplaceDynamicFields(fields, valid);
    fields.clear();
    return taken;
}

bool CGraphBarcodeComponent::ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok)
{
    bool valid = true;
    const bool replaced = ReplaceDynamicFields(fields, valid);
    // The flag is only lowered, never raised, so a caller can pass the same one through several
    // components and must set it to true beforehand.
    if (!valid)
        ok = false;
    return replaced;
}

void CGraphBarcodeComponent::Draw(qx::ui::DeviceContext& dc)
{
    IEditorSession* session = qx::editor::GetEditorSession();
    // A rebuilt template (live values, or another database) is measured again.
    if (GetDirtyFlags().Test(kRebuildFlag))
        m_bMeasured = false;
    // With a live template the picture is rebuilt and measured again at each draw, before the
    // visibility tests below, so this also happens for a hidden code.
    if (session != nullptr && session->IsLiveTemplate() && GetTemplate() != nullptr) {
        m_bMeasured = false;
        try {
            GetTemplate()->Build(true, 1);
        } catch (const std::exception&) {
            // A live value that cannot be built now keeps the last good picture.
        }
    }
    // A component without property 380 counts as visible; only a stored 0 hides it.
    if (const qx::diagram::Property* visible = GetProperties().Find(380); visible != nullptr && visible->GetInt() == 0)
        return;
    if (const CLayer* layer = GetLayer(nullptr); layer != nullptr && !layer->m_bVisible)
        return;
    CGraphTemplateComponent::Draw(dc);
    UpdateDynamicPaths();
}

void CGraphBarcodeComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    // Only the symbology and font properties enter the rebuild here; a change of any other id is
    // left to the base class, which has been called first.
    if (id == kSymbologyProperty || id == kTextProperty)
        UpdateTemplateText();
}

void CGraphBarcodeComponent::RegisterPropertyItems()
{
    qx::editor::AddPropertyItem(kSymbologyProperty, kBarcodeText, 0, 16);
    qx::editor::AddPropertyItem(kTextProperty, kFontText, 0, 16);
}

const CComponentClass& CGraphBarcodeComponent::GetThisClass() { return g_barcodeClass; }

CGraphBarcodeProperties* CGraphBarcodeComponent::GetSymbology() const
{
    return dynamic_cast<CGraphBarcodeProperties*>(GetProperties().Find(kSymbologyProperty));
}

// Copies properties, transform and points, but neither the elements nor the template text; the
// copy constructor adds the elements itself. Copying onto itself returns early.
CGraphBarcodeComponent& CGraphBarcodeComponent::CopyPointComponent(const qx::diagram::PointNode& source)
{
    if (&source == this)
        return *this;
    GetProperties().CopyFrom(source.GetProperties());
    SetTransform(source.GetTransform());
    SetPoints(source.GetPoints());
    return *this;
}

// Begins a new point list and sets the write index back to 0. AddPointUnits then fills the places
// in order: after ResetPoints(4) it takes four points, and a fifth trips the assertion or, where
// assertions are disabled, is dropped.
void CGraphBarcodeComponent::ResetPoints(std::size_t count)
{
    m_uPointIndex = 0;
    SetPoints(std::vector<qx::diagram::IntPoint>(count));
}

void CGraphBarcodeComponent::AddPointUnits(qx::diagram::IntPoint point)
{
    std::vector<qx::diagram::IntPoint> points = GetPoints();
    assert(m_uPointIndex < points.size() && "more points than ResetPoints made room for");
    if (m_uPointIndex >= points.size())
        return;
    points[m_uPointIndex++] = point;
    SetPoints(std::move(points));
}

std::unique_ptr<qx::diagram::Node> CGraphBarcodeComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphBarcodeComponent(*this));
}

// Builds an independent component instead of using the copy constructor, so its template text is
// written anew from the copied values. Properties are copied before the elements, which take their
// font from them, and both come before UpdateTemplateText, which reads them.
std::unique_ptr<CGraphTemplateComponent> CGraphBarcodeComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphBarcodeComponent>();
    // A copy put on the layout (newUid) is another code with its own uid; the same content
    // elsewhere (a matrix cell's copy, an undo step) keeps it, as the template text names it.
    copy->CopyCommonFrom(*this, newUid);
    for (std::uint32_t id : {kSymbologyProperty, kTextProperty}) {
        const qx::diagram::Property* own = GetProperties().Find(id);
        qx::diagram::Property* theirs = copy->GetProperties().Find(id);
        if (own != nullptr && theirs != nullptr)
            theirs->CopyValues(own, 0xffff);
    }
    copy->SetBarcodeText(m_Elements, false, newUid);
    copy->UpdateTemplateText();
    copy->SetPoints(GetPoints());
    if (GetTransform())
        copy->SetTransform(GetTransform());
    copy->SetParameterIndex(GetParameterIndex(), GetSecondParameterIndex());
    // The editor makes every 2-D code without the kit's edit flag; so is its copy.
    if (!copy->IsNotIDMatrix()) {
        if (qx::diagram::Property* edit = copy->GetProperties().Find(kEditProperty))
            edit->SetInt(0);
        else
            copy->GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kEditProperty, 0));
    }
    copy->UpdateRegion();
    return copy;
}

// The schema number follows the base class's data when storing and must be read at the same place
// when loading, even though no branch depends on it. The elements are not written themselves. On
// loading, the base class has to run first, because GetTemplateText supplies what the reader turns
// back into settings and content.
void CGraphBarcodeComponent::Serialize(qx::platform::BinArchive& ar)
{
    CGraphTemplateComponent::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::uint32_t>(GetThisClass().GetSchemaNumber());
        return;
    }
    std::uint32_t schema = 0;
    ar >> schema;
    m_Elements.clear();
    m_ParseLists.ClearDrawingLists();
    // The content comes back from the component's own text (the reader ignores uids);
    // a text that does not read ends the load with the reader's exception.
    IComponentTextReader* reader = qx::editor::GetComponentTextReader();
    if (reader == nullptr || !reader->ReadInto(*this, GetTemplateText()))
        throw CParser::Exception{CParser::kErrKeyword, 1, 1};
    // The text is written again from what was read; if it comes out the same, CommitText leaves
    // the template alone.
    UpdateTemplateText();
    UpdatePromptText();
    UpdateRegion();
}

namespace qx::components {

// Ties the class names in an archive to functions that make empty objects for loading to fill. The
// barcode's name comes from its class record, so a change there also changes which stored name is
// recognised.
void RegisterComponentClasses(qx::platform::ClassFactory& factory)
{
    factory.Register(
        "CGraphBarcodeProperties", 0,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphBarcodeProperties()); }, true);
    factory.Register(
        std::string(CGraphBarcodeComponent::GetThisClass().name), CGraphBarcodeComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphBarcodeComponent()); }, true);
    factory.Register(
        "CGraphEllipseComponent", CGraphEllipseComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphEllipseComponent()); }, true);
    factory.Register(
        "CGraphLogoComponent", CGraphLogoComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphLogoComponent()); }, true);
    // Without it a copied spline could not be pasted: its record would not read.
    factory.Register(
        "CGraphBBSplineComponent", 0,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphBBSplineComponent()); }, true);
}

}  // namespace qx::components

// Answers 0 for a matrix code or a strict question and -1 otherwise, which includes a component
// without a symbology property when the question is not strict.
int CGraphBarcodeComponent::FreeScaleAnswer(bool strict) const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    if ((set != nullptr && set->GetCodeType() == 20) || strict)
        return 0;
    return -1;
}

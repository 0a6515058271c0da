#pragma once
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CParser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CLinePath;
class CPerDatabase;
class PDrawingPath;
class PDynamic;
namespace qx {
struct BarcodeOptions;
struct Symbology;
}  // namespace qx

// Reads a template text and writes, under a template element of the data tree,
// the elements that describe it: layers, graph objects with transforms, fills,
// shapes, logos, codes, texts, matrices and the template properties.
//
// Each overridden statement first runs the base handler (all checks and the
// model objects happen there), then reads the statement again without checks
// and writes its elements. The model objects are not the result: destroy them
// with DestroyLists after every conversion, also after a parse error.
//
// Use: construct; SetTarget; PrepareTemplateProperties; Parse (throws
// CParser::Exception); DestroyLists; destroy. Elements made before an error stay
// in the tree. All errors of the element writing are error 0 (the text anchors
// error 19); a quoted string a document would not keep as it is (not strict
// UTF-8, or a control XML cannot carry: qx::ToXmlText changes it) is error 16.
// Texts the plain reader reads but the elements cannot carry are refused
// (error 0 or 16) with a reason, GetRefusal.
class CXmlTemplateTextParser : public CParser {
public:
    // Text states: what the next text piece opens.
    static constexpr int kStateLine = 0;       // a new "TextLine", then a fragment
    static constexpr int kStateFragment = 1;   // a "TextFragment" in the current line
    static constexpr int kStateField = 3;      // a "TextField" (and its object when none)
    static constexpr int kStateRing = 4;       // a "Ring"
    static constexpr int kStateFixedWidth = 5; // a "TextField" with "FixedWidth" true
    static constexpr int kStateBarcode = 6;    // the barcode's "BCodeText"
    static constexpr int kStateIdMatrix = 7;   // an "IDMToken" of the 2-D code

    // The text is not copied (see CParser). The reader uses the flags 1.
    CXmlTemplateTextParser(CPerDatabase* database, const char* text, int length);
    ~CXmlTemplateTextParser() override;

    // The template element and the template's name (its job is the order of the
    // same name). With either missing nothing changes. The graph objects go
    // under the element's child "GraphObjectPool".
    void SetTarget(xmlNodePtr templateNode, const char* templateName);
    // Writes the twelve children of the template's "TemplateProperties" with
    // their defaults; false without a target or without that child.
    bool PrepareTemplateProperties();
    // Destroys the model objects of the parse (result lists and what the
    // reader still holds). A graphic item whose release fails is reported on
    // the standard output and skipped.
    void DestroyLists();

    xmlNodePtr GetTemplateNode() const { return m_pTemplateNode; }
    const std::string& GetTemplateName() const { return m_TemplateName; }
    int GetTextState() const { return m_iTextState; }
    int GetPendingLineEnds() const { return m_iPendingLineEnds; }
    // Why the last Parse stopped when the text was sound but holds what the
    // elements cannot carry (docs/datatree.md lists each reason); empty after
    // any other end.
    const std::string& GetRefusal() const { return m_Refusal; }

    // --- overrides, in slot order ------------------------------------------------
    void ParseLogo() override;
    void ParseEol() override;
    void TextLineEnd() override;
    void ParseBc() override;
    void ParseRing() override;
    void ParseLine() override;
    void ParsePolygon() override;
    void ParseArc() override;
    void ParseIdMatrix() override;
    void RegisterDynamic(PDynamic* field) override;
    void ParseRect() override;
    void ParseBegTextComp() override;
    void ParseEndTextComp() override;
    void ResetContext() override;
    void CloseComponent() override;
    void ParseMatrixCell() override;
    void ParseEndMatrixCell() override;
    void ParseFixedWidth() override;
    void ParseLayer() override;
    void ParseTemplateParam() override;
    void FinishParse() override;
    void ParseRLine() override;
    void ParseEllipse() override;
    void ParseBbSpline() override;
    bool TakesString(const std::string& content) override;
    void BeforeStatement(const std::string& keyword) override;
    void AfterStatements() override;

    // Reasons of refusal (GetRefusal), each listed in docs/datatree.md.
    static constexpr const char* kRefuseStatement = "a statement that has no element in the data tree";
    static constexpr const char* kRefuseTextPlace =
        "a text that goes on at a place its text object cannot give it";
    static constexpr const char* kRefuseCodeWithoutData = "a barcode or 2-D code without data";
    static constexpr const char* kRefuseCodeSettings = "a code whose settings change before its data";
    static constexpr const char* kRefuseLogoInLine = "a logo without size, as a character of a text line";
    static constexpr const char* kRefuseEmptyPiece = "a field or text that draws nothing";
    static constexpr const char* kRefuseString =
        "a quoted text, name or uid that is not UTF-8 or holds a control XML cannot hold";
    static constexpr const char* kRefuseDateFormat =
        "a DATE or TIME whose format needs more than six format words, or one the data tree does not know";
    static constexpr const char* kRefuseAlignment = "a text alignment the data tree does not know";
    static constexpr const char* kRefuseFieldsOfOneName =
        "fields of one name that say different things (the data tree keeps one Variable per name)";
    static constexpr const char* kRefuseDateOffsets =
        "a DATE or TIME whose offsets need more than one unit (the data tree keeps one)";
    static constexpr const char* kRefuseShiftFirst = "a SHIFT whose first text is not its last row's";
    static constexpr const char* kRefuseShiftWeekday = "a SHIFT row whose weekday the data tree cannot name";
    static constexpr const char* kRefuseDuplicateUid = "two objects with one uid";
    static constexpr const char* kRefuseMatrixObject = "an object inside a matrix but before its first MATRIXCELL";
    static constexpr const char* kRefuseCell = "a MATRIXCELL outside a matrix, or with a cell flag or index of its own";
    static constexpr const char* kRefuseSecondParameter =
        "a second laser parameter on a line or a 2-D code (the data tree keeps it in a fill, which they have not)";
    static constexpr const char* kRefuseCodeCharacters =
        "a Data Matrix of a character set other than ASCII (the data tree keeps none)";
    static constexpr const char* kRefusePixelFill =
        "a 2-D code or logo whose pixels are not scalable or are dithered (the data tree keeps neither)";

private:
    // The settings the elements write once for a text object or a code (its
    // frame, fill, block and field); a piece or a line of the object that
    // would read others cannot be one of its own.
    struct Settings {
        int parameter = 0, second = 0, z = 0, cell = 0, cellCounter = 0;
        const void* fill = nullptr;
        const void* layer = nullptr;
        const void* font = nullptr;
        float transform[6] = {};
        float spacing = 0.0f, feed = 0.0f, fieldWidth = 0.0f, height = 0.0f;
        int fixedWidth = 0, anchorH = 0, anchorV = 0, alignment = 0, ringSide = 0;
        float ringX = 0.0f, ringY = 0.0f, ringStart = 0.0f, ringEnd = 0.0f;
        std::string component, cellComponent;
        bool operator==(const Settings&) const = default;
    };
    // The settings in force; a code also keeps the font, height and alignment
    // of its human-readable text (a text writes those per piece and line).
    Settings TakeSettings(bool code) const;
    // Stops the parse with error 0 for a form the elements cannot carry.
    [[noreturn]] void Refuse(const char* reason, const std::string& detail = std::string());
    // Refuses a projection or a laser parameter object in force for an object.
    void RefuseUncarriedState();
    // Refuses a fill record whose pixel settings (scalable, dithering) a 2-D code or a
    // logo would lose: the tree writes them scalable and undithered.
    void RefuseUncarriedPixelFill();
    // Refuses PARAMETER's second index for an object whose element has no fill node.
    void RefuseSecondParameterWithoutFill();
    // Refuses an open barcode whose component or cell changed since it began.
    void CheckOpenCode();

    // Element making; every failure is error 0 (Error throws).
    xmlNodePtr Child(xmlNodePtr parent, const char* name, const char* text = nullptr);
    xmlNodePtr Child(xmlNodePtr parent, const char* name, const std::string& text);
    xmlNodePtr RequireChild(xmlNodePtr parent, const char* name);
    // The layer's "GraphObjects" for the current layer record (default layer made
    // when needed).
    xmlNodePtr LayerObjectsNode();
    // The graph object frame: element, reference, ID/Name, index, transform.
    xmlNodePtr MakeGraphObject(const std::string& uid, const std::string& name);
    void WriteParameterIndex(xmlNodePtr object);
    void WriteTransMatrix(xmlNodePtr parent, const char* name);
    // "Barcode" with every element, the code's own values included.
    void WriteBarcodeElement(const std::string& uid, const std::string& name, const qx::Symbology& row,
                             const qx::BarcodeOptions& values);
    void WriteFillNode(xmlNodePtr parent, const char* name);
    void WritePoints(xmlNodePtr parent, const std::vector<std::pair<float, float>>& points);
    // Text placement. A piece goes with the drawing path the plain reader put
    // it on: a code's data, the next piece of the current line, the next line
    // of the current text object, or else a text object of its own where the
    // piece starts.
    void PlacePiece(PDynamic* field);
    void PlaceCodePiece(PDynamic* field);
    // A line of a quoted text in a code's data: appended to the text of the
    // token before, as the text wrote it; false when that is no constant text.
    bool JoinCodePiece(const PDynamic& field);
    // EOL's line end, or a quoted text's (`inText`).
    void HandleLineEnd(bool inText);
    void StartTextObject(const PDrawingPath& path, const PDynamic& piece);
    // The piece's line after a line end of the current text object.
    bool IsNextLine(const PDrawingPath& path) const;
    // No text object is current any more: the next piece opens one.
    void EndText();
    // The object BEG_TEXTCOMP made goes when no text came into it.
    void DropEmptyBlockObject();
    void OpenTextField(bool fixedWidth);
    void OpenRing();
    void OpenTextBlock(xmlNodePtr parent, const char* name);
    void OpenLine();
    void WriteFragment(PDynamic* field);
    void WriteIdMatrixToken(PDynamic* field);
    // The token that refers to a field's Variable, settled at the end.
    void NoteVariableToken(const PDynamic* field, xmlNodePtr node);
    // Once all fields are read: a field without name takes the ID of the job's
    // field at its place, a date or time that shows its name otherwise than
    // the first the ID of a Variable of its own (qx::DerivedVariableId).
    void SettleVariableIds();
    void PlaceLineEndMarker();
    // The variable ID of a field taken from the job named like the template.
    void AdoptOrderVariableId(PDynamic* field);
    // Re-reading helpers: the statement's text after its keyword.
    struct Rewind;
    // A barcode's own values read again, leniently (see qx::IBarcodeArgs).
    class LenientBarcodeArgs;
    // The pairs of a point list, "x,y:x,y:…", as the statement gives them.
    static std::vector<std::pair<float, float>> ReadPoints(Rewind& again);
    // After the base handler of a shape: the statement read again up to behind
    // its uid and name; the uid is the one the base handler read or made.
    std::pair<std::string, std::string> ReadObjectHead(Rewind& again);
    // A rect, arc or logo is complete: no text belongs to it.
    void EndClosedShape();
    // A bare BC or IDMATRIX closed the open code: a text after it is free text.
    void EndCodeText();

    xmlNodePtr m_pTemplateNode = nullptr;
    std::string m_TemplateName;
    xmlNodePtr m_pObjectPoolNode = nullptr;
    xmlNodePtr m_pLayerObjectsNode = nullptr;
    xmlNodePtr m_pObjectNode = nullptr;
    xmlNodePtr m_pTextNode = nullptr;
    xmlNodePtr m_pMatrixCellsNode = nullptr;
    xmlNodePtr m_pCellNode = nullptr;
    std::uint8_t m_bInMatrix = 0;
    std::unique_ptr<CXmlLibWrapper> m_pXml;
    int m_iTextState = kStateField;
    int m_iPendingLineEnds = 0;
    std::uint8_t m_bInIdMatrix = 0;
    float m_fTextX = 0.0f;  // "TextX", "TextY" of the next text block
    float m_fTextY = 0.0f;
    std::map<int, std::string> m_LayerTable;
    std::string m_Refusal;

    // The plain reader's paths behind the elements (alive until DestroyLists).
    const PDrawingPath* m_pLinePath = nullptr;  // the current line's
    const PDrawingPath* m_pCodePath = nullptr;  // the open code's
    xmlNodePtr m_pCodeNode = nullptr;           // its "Barcode" or "IDMatrix"
    xmlNodePtr m_pCodeLine = nullptr;           // the current line of a barcode's text
    Settings m_CodeSettings;
    Settings m_ObjectSettings;  // of the current text object
    const CLinePath* m_pChainHead = nullptr;    // first line of its block
    float m_LineStartX = 0.0f, m_LineStartY = 0.0f;  // the pen before LINE
    xmlNodePtr m_pBlockObject = nullptr;        // BEG_TEXTCOMP's, until text comes
    xmlNodePtr m_pBlockCell = nullptr;          // the matrix cell that lists it
    std::pair<int, int> m_BlockCell{-1, -1};    // the cell index and counter it was made in
    float m_fObjectX = 0.0f;                    // its place, as written
    float m_fLastPieceHeight = 0.0f;
    // After EOL: where the next line of the current text object starts.
    bool m_bLineEndHeld = false;
    bool m_bJoinNextCodePiece = false;  // a line feed inside a quoted code text came last
    float m_fNextX = 0.0f, m_fNextY = 0.0f, m_fNextRadius = 0.0f;
    std::set<const PDrawingPath*> m_PathsWithText;
    // Blocks of the plain reader that the elements cut: every line must lay
    // out on its own (checked at the end).
    std::set<const CLinePath*> m_CutBlocks;
    // The place of a text object's first line, final only once the line is
    // finished (a line after EOL moves by its height): set at the end.
    struct Place {
        xmlNodePtr x, y;
        const CLinePath* line;
        const PPath* record;  // the object's first glyph, when its line began before it
    };
    std::vector<Place> m_Places;
    // Every field read, with the sequence of its layer and the tokens that
    // refer to its Variable.
    struct Registered {
        PDynamic* field;
        int sequence;
        std::vector<xmlNodePtr> tokens;
    };
    std::vector<Registered> m_Registered;
};

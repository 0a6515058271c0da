#pragma once
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CParser.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPerDatabase;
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
// error 19); a quoted string holding a character XML cannot carry (a C0 control
// other than tab, line feed, carriage return: qx::IsXmlText) is error 16.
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

    // --- overrides, in slot order ------------------------------------------------
    void ParseLogo() override;
    void ParseEol() override;
    void ParseBc() override;
    void ParseRing() override;
    void ParseAbs() override;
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

private:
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
    // Text placement.
    void PlacePiece(PDynamic* field);
    void OpenTextField(bool fixedWidth);
    void OpenRing();
    void OpenTextBlock(xmlNodePtr parent, const char* name);
    void OpenLine();
    void WriteFragment(PDynamic* field);
    void WriteIdMatrixToken(PDynamic* field);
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
    int m_iCodeTextCounter = 1;
    std::uint8_t m_bInIdMatrix = 0;
    float m_fTextX = 0.0f;
    float m_fTextY = 0.0f;
    std::map<int, std::string> m_LayerTable;
    std::vector<std::string> m_CellUids;
};

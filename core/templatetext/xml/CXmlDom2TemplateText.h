#pragma once
#include "core/persist/CAlignment.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/templatetext/CParameterSetIdList.h"
#include "core/templatetext/xml/ITemplateTree.h"

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Writes a template of the data tree back as template text, the inverse of
// CXmlTemplateTextParser. Values are taken by their position among the element
// children (text and comment nodes do not count), so a pretty-printed tree reads
// the same as a compact one.
//
// All or nothing: any writer that returns false makes Generate return null.
// Values pasted into statements are checked first: a number must be one the
// reader reads there, a word one of its table; quoted texts have '"' doubled
// (the reader undoubles). Look-ups walk the nodes of the template being written
// and compare values; no value ever becomes part of an XPath expression.
//
// The caller keeps the data tree from changing during Generate (it holds the
// tree's lock). Generate changes the tree only where the writers insert missing
// defaults (fill children, a shift's "Value") or correct values (Aztec level,
// right quiet zone).
class CXmlDom2TemplateText {
public:
    // Without a tree the process-wide default tree (qx::GetDefaultTemplateTree)
    // is taken at each Generate.
    explicit CXmlDom2TemplateText(const qx::ITemplateTree* tree = nullptr);
    virtual ~CXmlDom2TemplateText();
    CXmlDom2TemplateText(const CXmlDom2TemplateText&) = delete;
    CXmlDom2TemplateText& operator=(const CXmlDom2TemplateText&) = delete;

    // templateElement: an element named "Template" whose "ID" names the template
    // of the tree to write. Returns the text, NUL-terminated, beginning with
    // "TemplateParam(" (release with delete[]), or null.
    char* Generate(xmlNodePtr templateElement, CParameterSetIdList& parameterSets);
    // Why the last Generate wrote nothing when the tree is sound but holds what
    // no text can say (docs/datatree.md lists each reason); empty otherwise.
    const std::string& GetRefusal() const { return m_Refusal; }
    // Reasons of refusal, each listed in docs/datatree.md.
    static constexpr const char* kRefuseNoVariable = "a text refers to a field that is no Variable of the template";
    static constexpr const char* kRefuseCellTransform =
        "an object in a matrix whose transform cannot be undone (its objects' transforms are written relative to it)";
    static constexpr const char* kRefuseSerialLimits =
        "a SERIAL whose start or end is blank, out of its character range or on the wrong side of the other";

    // Replaces every occurrence of pattern, scanning on behind each replacement.
    // An empty text, pattern or replacement leaves the text unchanged.
    static void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

    // The matrix values read from the tree, all as numbers (missing: 0).
    struct MatrixValues {
        float x0 = 0, y0 = 0;
        int cols = 0, rows = 0;
        float cellWidth = 0, cellHeight = 0;
        float frameX = 0, frameY = 0;
        float cellDistX = 0, cellDistY = 0;
        float interleaveX = 0, interleaveY = 0;
        int groupsX = 0, groupsY = 0;
        float groupDistX = 0, groupDistY = 0;
    };
    // The corner opposite (x0, y0), in the reader's units (mm × 10000 added).
    static void CalcMatrixCorner(const MatrixValues& values, float& x1, float& y1);

    // The graph objects written inside matrix cells (ID → true) during the last
    // Generate.
    const std::map<std::string, bool>& GetCellObjects() const { return m_CellObjects; }

    // --- frame ----------------------------------------------------------------
    bool WriteTemplateParam(xmlNodePtr templateNode, std::string& out);
    bool WriteLayers(xmlNodePtr templateNode, std::string& out);
    bool WriteLayer(xmlNodePtr layer, std::string& out, int number);
    bool WriteMatrices(xmlNodePtr templateNode, std::string& out, CParameterSetIdList& parameterSets);
    bool WriteMatrix(xmlNodePtr matrix, std::string& out, CParameterSetIdList& parameterSets);
    bool WriteGraphObjects(xmlNodePtr templateNode, std::string& out, CParameterSetIdList& parameterSets);
    // firstChild: the graph object's IndexLevel.
    bool WriteGraphObject(xmlNodePtr firstChild, std::string& out, int layer, const std::string& uid,
                          const std::string& name, CParameterSetIdList& parameterSets);
    bool WriteParameter(xmlNodePtr indexLevel, std::string& out, CParameterSetIdList& parameterSets);
    // TransMatrix(a11,...,ty) and ZOffset(tz) lines.
    bool WriteTransMatrix(xmlNodePtr transMatrix, std::string& out);
    // The same for an object inside a matrix (m_CellBase set): relative to the matrix's.
    bool WriteCellTransMatrix(xmlNodePtr transMatrix, std::string& out);
    // The six values of a TransMatrix element by name; false when one is missing or no number.
    static bool ReadTransMatrix(xmlNodePtr transMatrix, std::array<float, 6>& values);

    // --- fill and shapes --------------------------------------------------------
    // square: "SQUARE" else "DOT"; inverted: fourth value "YES" else "NO".
    bool WriteFillParam(xmlNodePtr fill, std::string& out, bool square, bool inverted);
    bool WriteLine(xmlNodePtr shape, std::string& out, int layer, const std::string& uid, const std::string& name);
    bool WriteArc(xmlNodePtr shape, std::string& out, int layer, const std::string& uid, const std::string& name);
    bool WriteRect(xmlNodePtr shape, std::string& out, int layer, const std::string& uid, const std::string& name);
    bool WritePolygon(xmlNodePtr shape, std::string& out, int layer, const std::string& uid, const std::string& name);
    bool WriteLogo(xmlNodePtr shape, std::string& out, int layer, const std::string& uid, const std::string& name);

    // --- texts and dynamic fields -------------------------------------------------
    bool WriteTextField(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                        const std::string& name, const qx::ITemplateTree* tree);
    bool WriteRingText(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                       const std::string& name, const qx::ITemplateTree* tree);
    // fieldWidth: none when not set. component: inside BEG_TEXTCOMP/END_TEXTCOMP
    // (text fields, rings); off for a barcode's text, which goes in front of out.
    bool WriteTextBlock(xmlNodePtr block, std::string& out, int layer, const std::string& uid,
                        const std::string& name, const qx::ITemplateTree* tree,
                        const std::optional<std::string>& fieldWidth, bool component, const CAlignment& anchors,
                        bool fixedWidth);
    // The same with the anchors (0, 0).
    bool WriteTextBlock(xmlNodePtr block, std::string& out, int layer, const std::string& uid,
                        const std::string& name, const qx::ITemplateTree* tree,
                        const std::optional<std::string>& fieldWidth, bool component, bool fixedWidth);
    bool WriteTextLines(xmlNodePtr firstLine, std::string& out, const qx::ITemplateTree* tree, bool component);
    // node: its text is a variable's ID, looked up in the template's "Variables".
    bool WriteVariable(xmlNodePtr node, std::string& out, const qx::ITemplateTree* tree);
    bool WritePrompt(xmlNodePtr variable, std::string& out, const std::string& uid, const std::string& name);
    bool WriteSerial(xmlNodePtr variable, std::string& out, const std::string& uid, const std::string& name);
    bool WriteShift(xmlNodePtr variable, std::string& out, const std::string& uid, const std::string& name);
    bool WriteDate(xmlNodePtr variable, std::string& out, const std::string& uid, const std::string& name);
    bool WriteTime(xmlNodePtr variable, std::string& out, const std::string& uid, const std::string& name);

    // --- codes ----------------------------------------------------------------------
    bool WriteBarcode(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                      const std::string& name, const qx::ITemplateTree* tree);
    bool WriteIdMatrix(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                       const std::string& name, const qx::ITemplateTree* tree);

    // --- helpers shared by the writers ----------------------------------------------
    // text with every '"' doubled.
    static std::string DoubleQuotes(std::string_view text);
    // '"' + DoubleQuotes(text) + '"'.
    static std::string Quoted(std::string_view text);

    // The reader's number: optional sign, digits, optionally '.' and digits
    // ("-1", "2.50", "3."); no blanks, no exponent.
    static bool IsNumber(std::string_view text);
    // Digits only.
    static bool IsUnsigned(std::string_view text);
    // Optional sign, then digits.
    static bool IsInteger(std::string_view text);
    // Value of a text that IsNumber / IsInteger accepts; false otherwise.
    static bool ParseNumber(std::string_view text, float& value);
    static bool ParseInteger(std::string_view text, int& value);
    // An identifier that is a leading part of one of the words, any case, as
    // ALIGN reads its word.
    static bool IsLeadingWord(std::string_view text, std::initializer_list<std::string_view> words);

    // Element children only. ElementAt counts from 0; null when too few.
    static xmlNodePtr FirstElement(xmlNodePtr parent);
    static xmlNodePtr LastElement(xmlNodePtr parent);
    static xmlNodePtr NextElement(xmlNodePtr node);
    static xmlNodePtr PrevElement(xmlNodePtr node);
    static xmlNodePtr ElementAt(xmlNodePtr parent, int index);
    // The element at that position when it carries that name: a child left out
    // must not shift the next one into its place.
    static xmlNodePtr ElementAt(xmlNodePtr parent, int index, const char* name);
    static int CountElements(xmlNodePtr parent);
    // The first element child of that name (exact).
    static xmlNodePtr FindElement(xmlNodePtr parent, const char* name);
    // The parent when it is an element.
    static xmlNodePtr GetParentElement(xmlNodePtr node);
    // Nearest element ancestor of that name, never the node itself.
    static xmlNodePtr FindAncestor(xmlNodePtr node, const char* name);
    // The element's name ("" for null).
    static std::string_view NameOf(xmlNodePtr node);
    static bool IsNamed(xmlNodePtr node, const char* name);
    // The node's text; false for a null node or an empty text.
    static bool GetText(xmlNodePtr node, std::string& text);
    // The node's text when it is a number (IsNumber) or an integer (IsInteger).
    static bool NumberText(xmlNodePtr node, std::string& text);
    static bool IntegerText(xmlNodePtr node, std::string& text);
    // The node's text, "" when null or empty.
    static std::string TextOf(xmlNodePtr node);
    // The attribute's value; false when the node or the attribute is missing.
    static bool GetAttribute(xmlNodePtr node, const char* name, std::string& value);
    // The child element whose attribute equals value (exact).
    static xmlNodePtr FindElementByAttribute(xmlNodePtr parent, const char* attribute, std::string_view value);

protected:
    const qx::ITemplateTree* Tree() const;

private:
    // The template of the tree whose "ID" equals id, or null.
    static xmlNodePtr FindTemplate(xmlNodePtr root, std::string_view id);
    // Indexes of the template being written, made once per Generate so that no
    // look-up scans the document: pool objects by ID, and the layer (from 0) of
    // the first reference to each ID. The first of equal IDs wins.
    void IndexTemplate(xmlNodePtr templateNode);
    xmlNodePtr FindPoolObject(const std::string& id) const;
    int FindLayerOfObject(const std::string& id) const;
    // Indexes templateNode unless it is the one indexed.
    void EnsureIndexed(xmlNodePtr templateNode);

    const qx::ITemplateTree* m_pTree = nullptr;
    const qx::ITemplateTree* m_pCurrentTree = nullptr;
    xmlNodePtr m_pTemplateNode = nullptr;  // the template being written
    std::unique_ptr<CXmlLibWrapper> m_pXml;
    std::map<std::string, bool> m_CellObjects;
    std::map<std::string, xmlNodePtr> m_PoolIndex;
    std::map<std::string, int> m_RefLayers;
    std::string m_Refusal;
    // While a matrix's cells are written: its transform as the text sets it (a11 to a22 as
    // written, tx and ty in 0.0001 mm), when it is not the identity. The reader composes
    // every TransMatrix inside the matrix with it.
    std::optional<std::array<float, 6>> m_CellBase;
};

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/templatetext/CParser.h"
#include "platform/diagram/Node.h"
#include "platform/diagram/Xform.h"

class CDynamicFieldRef;
class CLinePath;
class CGraphFillProperties;
class CGraphTextFieldComponent;
class PDrawingPath;
class PPath;
class CGraphMatrixComponent;
class CGraphParseObjectLists;
class CGraphTemplateComponent;
class CLayerList;
class CUnitSettings;
namespace qx::editor {
enum class ComponentKindId : int;
}

// Reads template text into the layout editor's components. Besides everything the
// template reader does (its settings and result lists), each drawing statement makes
// one component with the statement's values as properties; the parser collects the
// components, layers, groups, matrices and template settings the editor needs.
//
// Calling order: construct; optionally SetFontPool, SetOwnerObject, SetLoadFlag;
// Parse; then either TransferLists and take the components (GetComponents), the layer
// list and the unit settings, or ReleaseLists and DeleteComponents; destroy. A parse
// error leaves Parse as CParser::Exception; what was made so far stays for
// ReleaseLists and the destructor.
class CGraphComponentParser : public CParser {
public:
    // Components in template order; whoever takes them owns them.
    using ComponentList = std::vector<std::unique_ptr<qx::diagram::Node>>;
    using TextItems = std::vector<std::unique_ptr<CDynamicFieldRef>>;

    // Largest parameter-set index; 1 is every component's default.
    static constexpr int kMaxParameterIndex = 1024;


    // On the database client's current database, with code generation on.
    CGraphComponentParser(const char* text, int length);
    ~CGraphComponentParser() override;

    void SetLoadFlag(int flag) { m_iLoadFlag = flag; }
    // The text components made are only read for their runs and lists (a component
    // re-reading its own text) and are not built.
    void SetRunsOnly(bool on) { m_bRunsOnly = on; }

    // The components read (not a copy); the pen is first moved back to (0, 0).
    ComponentList& GetComponents();
    // The forwarding name other callers use.
    ComponentList& GetComponentList() { return GetComponents(); }
    // The runs of the text read last (not a copy); codes and text fields take theirs
    // from here.
    TextItems& GetTextItems() { return m_TextItems; }
    // The cells of the last matrix, one list each, in cell order; the parser keeps the
    // components.
    std::vector<std::vector<qx::diagram::Node*>> GetCellContents() const;
    // The layer list and unit settings; the caller takes them (Take*) or they die with
    // the parser.
    CLayerList* GetLayerList() const { return m_pLayerList.get(); }
    std::unique_ptr<CLayerList> TakeLayerList();
    CUnitSettings* GetUnitSettings() const { return m_pUnitSettings.get(); }
    std::unique_ptr<CUnitSettings> TakeUnitSettings();

    // Hands the reader's result lists to the record: referenced objects (replacing),
    // dynamic fields, paths, fill records, laser parameters, drawing paths and graphic
    // items (each appended, or adopted when the record has none).
    void TransferLists(CGraphParseObjectLists& target);
    // Frees every result list nobody took.
    void ReleaseLists();
    // Deletes the components nobody took.
    void DeleteComponents();

    // --- the reader's handlers this parser extends, in the reader's order ----------
    void FinishParse() override;
    void ParseFillParam() override;
    void ParseLogo() override;
    void ParseEol() override;
    void ParseText() override;
    void ParseBc() override;
    void ParseFont() override;
    void ParseAbs() override;
    void ParseLine() override;
    void ParseRLine() override;
    void ParsePolygon() override;
    void ParseArc() override;
    void ParseEllipse() override;
    void ParseDot() override;
    void SetPosition(float x, float y) override;
    void ParseIdMatrix() override;
    void RegisterDynamic(PDynamic* field) override;
    void ParseRect() override;
    void ParseBbSpline() override;
    // A code is waiting for its text and the reader's open path is the code's.
    bool CodeTakesText() const;
    void ParseBegTextComp() override;
    void ParseEndTextComp() override;
    void ResetContext() override;    // start of a matrix
    void CloseComponent() override;  // end of a matrix ("Matrix()")
    void ParseMatrixCell() override;
    void ParseEndMatrixCell() override;
    void ParseFixedWidth() override;
    void ParseLayer() override;
    void ParseTemplateParam() override;
    void ParseGroup() override;
    void ParseEndGroup() override;
    // PROJECT is read here as well (without consuming it): the components made while
    // its projection is in force keep it in their settings (65600).
    void BeforeStatement(const std::string& keyword) override;
    // The reader's last close of a line has run: the free line read last follows it.
    void AfterStatements() override;

    // --- state the tests and the model look at --------------------------------------
    int GetCurrentLayerId() const { return m_iCurrentLayer; }
    CGraphFillProperties* GetPendingFill() const { return m_pPendingFill.get(); }
    bool IsGroupOpen() const { return m_bGroupOpen != 0; }

private:
    // The steps the handlers share.
    // The radius a ring block is written with, for its first text.
    float BlockRingRadius() const;
    void AddComponent(std::unique_ptr<qx::diagram::Node> component);
    // The reader's running transform as the kit's: the components' points are in units
    // (0.0001 mm), the transform's translation too.
    static qx::diagram::Xform KitXform(const CTransMatrix& transform);
    // The same with its translation where it maps the point (x, y) (millimetres).
    static qx::diagram::Xform ReaderAt(const CTransMatrix& transform, float x, float y);
    // Where the reader marks the component: withPosition false, a shape at its own
    // coordinates (mapped by the running transform), else at the pen.
    void ApplyTransforms(CGraphTemplateComponent& component, bool withPosition = true) const;
    // The component's transform from where the reader marks it (`world`), inside the open
    // groups.
    void ApplyPlacement(CGraphTemplateComponent& component, const qx::diagram::Xform& world) const;
    // A transform of the model inside the open groups' frame.
    qx::diagram::Xform InFrame(const qx::diagram::Xform& world) const;
    // Where the reader marks a free line's component (a transform of the model): at the
    // start the reader gives its line (`path`, the reader's open line, or null before it
    // has one: the pen, where an arc without a centre lies too).
    // lineStart: the start of the reader's line instead of the pen (where a line end goes
    // back to).
    qx::diagram::Xform FreeLinePlacement(const PDrawingPath* path, bool lineStart = false) const;
    static void ClearTextItems(TextItems& list);
    // The reader's FinishParse, then the code waiting for its text gets it and the
    // free line being read is complete.
    void FinishPendingCode();
    void BuildUnbuiltText();
    // The block's text field takes every run read for it, its anchor and width.
    void CompleteBlockText();
    // A statement in a block that ended the reader's chain of lines and closed its line
    // (a shape, MID, a layer) ends the block's component there: the block's later lines
    // are laid out as a block of their own, from where the reader starts them.
    void EndBlockPieceAfterItsChain();
    // The block's component ends with the runs read so far; the next run starts another.
    void EndBlockPiece();
    // Whether the block's lines hang on the top of their chain's first line (anchored at the
    // top or not at all): a piece of them laid out in the chain's width lies where they do.
    bool BlockHangsOnTop() const;
    // The block being read goes on as a piece of the chain the reader lays its lines out in.
    void KeepBlockInChain(CGraphTextFieldComponent& text);
    // Whether the quoted text or field being read goes on with the free line read last:
    // nothing between them closed the reader's line or asks for a component of its own.
    bool ContinuesFreeLine() const;
    // The free line's component takes every piece read for it.
    void FinishFreeLine();
    // The reader lays out the lines of one chain (free lines broken by EOL or ALIGN) in one
    // width, the widest line's or the widest FIELD's, unless every line is left-aligned:
    // each line's component is written at least that wide. A fixed-width line keeps its own.
    void FinishLineChain();
    // The reader moves a line's start when it closes the line after an EOL (a taller line
    // moves down, a ROTATE turns the start into its new frame): the free line's component
    // moves with it. Once the line is closed its start stays, and it is no longer followed.
    void FollowFreeLineStart();
    // Once the reader's lines are laid out: each joined piece's component starts at its first glyph.
    void PlaceJoinedPieces();
    // The free line's component while it is the last of the list, else null.
    CGraphTextFieldComponent* FreeLine() const;
    // Saved settings := the reader's, and the read position to return to.
    void SaveSettings();
    struct ReadPosition {
        const char* at = nullptr;
        int line = 1;
        const char* lineStart = nullptr;
    };
    ReadPosition Here() const { return {m_pCurrent, m_iLine, m_pLineStart}; }
    void GoTo(const ReadPosition& position);
    // The id of the reader's current layer record when it has one other than -1.
    void TakeReaderLayer();
    // A new component gets layer, load flag and the projection in force.
    void PrepareComponent(CGraphTemplateComponent& component, bool loadFlag = true) const;
    // The reader's laser parameters in force (index pair, or a YAG statement's own) and z
    // offset into the component.
    void ApplyParameterIndex(CGraphTemplateComponent& component, bool second) const;
    // The reader's laser parameters in force, as a component's GetParameterStatement writes them.
    std::string ParametersInForce() const;
    // The pending fill goes to the component (a copy) and is deleted; true when there was one.
    bool ApplyPendingFill(CGraphTemplateComponent& component);
    // The common end of LINE, RLINE, POLYGON, RECT, ARC.
    void FinishWithFill(std::unique_ptr<CGraphTemplateComponent> component, qx::editor::ComponentKindId kind, bool uid,
                        bool second);
    void TakeReaderUid(CGraphTemplateComponent& component);
    // The run of the text being read: height, font, system-font flag, alignment word.
    void DescribeItem(CDynamicFieldRef& item) const;
    static std::string AlignmentWord(int alignment);
    // The kit type name of a node of no kind (a group) by its catalogue text.
    static void SetTypeName(qx::diagram::Node& node, int textId);

    // Re-reading helpers: each skips blanks first.
    bool PeekChar(char c);
    bool PeekAlpha();
    void SkipUidAndName(std::string* name);
    int ReadPoints(std::vector<std::pair<float, float>>& points);
    void ReadLayerNumber();
    bool ReadOptionalNumber(float& value);
    // ", x, y" after an ARC's or ELLIPSE's radii: true with the centre; else nothing is read.
    bool ReadOptionalCentre(float& x, float& y);
    // YES/NO -> 1/0; -1 when neither follows.
    int ReadYesNo();

    // Shapes and codes.
    // pen: where a line of one point starts (the reader's pen before the statement).
    void ReadPolyline(bool closed, std::pair<float, float> pen = {});
    void SetUpFromSaved(CGraphTemplateComponent& component) const;
    // A BC or IDMATRIX statement without arguments: the code open before it takes its text and
    // ends; true when that is all the statement does.
    bool ClosesCodeOnly();
    // LOGOMCL, read before the reader takes it: the statement kept as a component of its own.
    void KeepLogoMcl();
    void ReadBarcodeValues(class CGraphBarcodeProperties& symbology);
    void ReadIdMatrixValues(class CGraphBarcodeProperties& symbology);
    // A 2-D code's text type word, as the code's record numbers it.
    int TextTypeWord();
    // A 2-D code's settings as the reader's code item has them.
    static void TakeIdMatrixSettings(const class CIDMatrix& read, class CGraphBarcodeProperties& symbology);
    // The records the reader made so far, and the last of them.
    std::size_t RecordCount() const;
    const PPath* LastRecord() const;
    // Fill values of FILLPARAM after the reader consumed them.
    void ReadFillValues(CGraphFillProperties& fill);
    // Matrix properties from the reader's matrix settings.
    void FillMatrixProperties(CGraphMatrixComponent& matrix) const;
    void DeleteCellVector();
    // The components read since the cell began go to it (or stay outside the cells, for an
    // index that is none of them), with its flag.
    void TakeCellContent();

    std::unique_ptr<CLayerList> m_pLayerList;
    std::unique_ptr<CUnitSettings> m_pUnitSettings;
    int m_iCurrentLayer = -1;
    std::uint8_t m_bGroupOpen = 0;
    int m_iGroupMembers = 0;
    std::vector<int> m_GroupCounts;
    // The frame of each open group as the reader maps its members: the transforms GROUP
    // took (their product), else the frame around it.
    std::vector<qx::diagram::Xform> m_GroupTransforms;
    std::string m_strTextComponentName;
    TextItems m_TextItems;
    ComponentList m_Components;
    ComponentList m_SideList;
    // The text field being filled, or the code waiting for its text.
    CGraphTemplateComponent* m_pPending = nullptr;
    // The block's text field, built only once its runs are all read (at END_TEXTCOMP, or
    // when something else ends it).
    CGraphTextFieldComponent* m_pUnbuiltText = nullptr;
    // A 2-D code waits outside the list until its text is read.
    std::unique_ptr<CGraphTemplateComponent> m_pPendingOwned;
    // The text component of the free line (outside BEG_TEXTCOMP) read last, in the
    // list, and the reader's line its pieces went to; whether pieces joined it since
    // it was made.
    CGraphTextFieldComponent* m_pFreeLine = nullptr;
    const PDrawingPath* m_pFreeLinePath = nullptr;
    bool m_bFreeLineGrew = false;
    // The free line is a block whose end left its last line open: free texts go on with it,
    // a block does not join it.
    bool m_bFreeLineIsBlock = false;
    // The reader's first line of the chain the block's component is laid out in.
    const CLinePath* m_pBlockChain = nullptr;
    // The block's first line starts where the pen was, away from the line start its later
    // lines go back to (it goes on with a line left open, or follows an anchored block's end).
    bool m_bBlockStartsAtPen = false;
    // The free line whose start its component follows: the line's start when the component
    // was placed from it (null: none followed).
    struct FollowedLine {
        CGraphTextFieldComponent* component = nullptr;
        const CLinePath* line = nullptr;
        float startX = 0.0f;
        float startY = 0.0f;
    };
    FollowedLine m_Followed;
    // A free piece that starts a component of its own on a line the reader had begun (a
    // PARAMETER, FILLPARAM or GROUP between two pieces of one line): the component starts
    // where the reader put the piece's first glyph, known once the lines are laid out.
    struct JoinedPiece {
        CGraphTextFieldComponent* component = nullptr;
        const CLinePath* line = nullptr;
        const PPath* first = nullptr;
        // From the model into the frame the component was read in.
        qx::diagram::Xform toLocal;
    };
    std::vector<JoinedPiece> m_JoinedPieces;
    // The free lines' components of the reader's line chain read last (its first line), each
    // with the FIELD it was read with.
    struct LineChain {
        const CLinePath* first = nullptr;
        std::vector<std::pair<CGraphTextFieldComponent*, float>> lines;
    };
    LineChain m_LineChain;
    // The widest FIELD the runs of the block being read were read with.
    float m_fBlockFieldWidth = 0.0f;
    std::unique_ptr<CGraphMatrixComponent> m_pMatrix;
    std::map<int, ComponentList> m_CellLists;
    // A MATRIXCELL began a cell that no ENDMATRIXCELL, next cell or end of the matrix ended yet.
    bool m_bInCell = false;
    std::vector<ComponentList> m_CellVector;
    int m_iReserved = 0;
    int m_iLoadFlag = 0;
    bool m_bRunsOnly = false;
    std::uint8_t m_bInTextComponent = 0;
    // The line ends that open a block, while it has no text yet: they are written after the
    // block's radius, so the block keeps the radius they widen from.
    struct LeadingLineEnds {
        std::optional<float> radiusBefore;  // set by the first
        float radiusAfter = 0.0f;           // after the last
        int count = 0;
        bool radiusSet = false;  // a RADIUS among them or after them
    };
    LeadingLineEnds m_LeadingLineEnds;
    // Where the block being read starts when line ends open it: the pen before the first.
    std::optional<qx::diagram::Xform> m_BlockPlacement;
    // The reader's open line when the block began: the block's first run may join it.
    const PDrawingPath* m_pPathBeforeBlock = nullptr;
    // The block's texts join the free line left open before it (until that line ends): the
    // runs read are the line's until the block makes its own component.
    bool m_bBlockJoinsLine = false;
    std::uint8_t m_bInMatrix = 0;
    std::string m_strFontName;
    // The fill in force (the last FILLPARAM read), which every component after it takes.
    std::unique_ptr<CGraphFillProperties> m_pPendingFill;
    // Statements read that set what a component is marked with once (parameters, z offset,
    // fill, projection), and their count when the free line's component was made.
    int m_iSettingsRead = 0;
    int m_iFreeLineSettings = 0;
    // The last YAG statement read, as components write it back while its laser parameters
    // are in force.
    std::string m_strLaserStatement;
    // A statement kept before the reader read it may have changed the layer: taken at the next.
    bool m_bTakeLayerNext = false;
    int m_iPositionX = 0;
    int m_iPositionY = 0;
    // The position ABS read (units), moved to the next line's start by a free line's EOL: a
    // free text within a unit of it (the writer's rounding) keeps it.
    qx::diagram::Xform m_Placement;
    std::uint8_t m_bPositionSet = 0;
    std::unique_ptr<CParseContext> m_pSaved;
    // The enclosing group's member count when the matrix began: the matrix counts
    // once, whatever its cells hold.
    int m_iMatrixGroupMembers = 0;
    // The last PROJECT statement as the component settings hold it (value 1 the kind:
    // 1 plane, 2 sphere; index = sub-id); kind 0 when none was read.
    std::array<float, 13> m_ProjectionValues{};
};

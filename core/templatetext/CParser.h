#pragma once
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/LayerRecord.h"

#include <functional>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCFont;
class CParameterSet;
class CPerDatabase;
class CSubject;
class CSysFontPool;
class STLpIntVector;

namespace qx {
// A result list: the list and its elements belong to whoever holds it.
template <class T>
using OwnedList = std::vector<std::unique_ptr<T>>;

// A list of names that DATE shows (SETDAY, SETWDAY, SETMONTH, SETYEAR).
struct DateNameList {
    std::vector<std::string> texts;
    int width = 0;                    // byte length of the longest text
    std::optional<std::string> name;  // the list's name, for the next DATE only
    bool defined = false;
};

class FieldSteps;
}  // namespace qx

// Reads a template text (statements KEYWORD(arguments) and quoted texts) into the
// parts of a template: path records with their graphic items, drawing paths,
// dynamic fields, laser parameter objects, fill records and the fonts and logos
// it refers to. A reader is used for one text and by one thread.
//
// Calling order: construct; SetOwnerObject; SetFontPool; LoadContext;
// SetScriptOutput; Parse; take the result lists and the context's settings; read
// GetExtent and the counters; destroy. Lists not taken die with the reader.
class CParser {
public:
    // The parse error: code 0-22 (see the k* codes), line from 1, column.
    struct Exception {
        int code = 0;
        int line = 0;
        int column = 0;
    };
    static constexpr int kErrArgument = 0;       // a required argument is missing or malformed
    static constexpr int kErrComma = 1;          // a comma between arguments is missing
    static constexpr int kErrSecondNumber = 2;   // the second number of a pair is missing
    static constexpr int kErrKeyword = 3;        // unknown keyword or value word
    static constexpr int kErrStray = 4;          // neither statement nor quoted text
    static constexpr int kErrLogo = 5;
    static constexpr int kErrString = 6;
    static constexpr int kErrFont = 7;
    static constexpr int kErrParenthesis = 8;    // the closing parenthesis is missing
    static constexpr int kErrAngle = 9;
    static constexpr int kErrBelowMinimum = 10;
    static constexpr int kErrAboveMaximum = 11;
    static constexpr int kErrUid = 12;
    static constexpr int kErrShiftTime = 13;
    static constexpr int kErrShiftOrder = 14;
    static constexpr int kErrBarcodeType = 15;
    static constexpr int kErrText = 16;
    static constexpr int kErrCodeContent = 17;
    static constexpr int kErrShiftWeekday = 18;
    static constexpr int kErrArc = 19;
    static constexpr int kErrDynamic = 20;
    static constexpr int kErrTooLarge = 21;     // the text is longer than the size limit; nothing read
    static constexpr int kErrOutOfMemory = 22;  // memory ran out while reading; nothing kept
    static constexpr int kErrStopped = 23;      // the step hook asked to stop; nothing kept

    // A statement handler; virtual ones dispatch to a derived reader's override.
    using Handler = void (CParser::*)();

    // The text is not copied: it must outlive the reader and have a NUL behind
    // its last character. `flags` go to the barcode and 2-D code statements.
    CParser(CPerDatabase* database, const char* text, int length, std::uint8_t flags = 0);
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;
    virtual ~CParser();

    void SetOwnerObject(const CParameterSet* owner) { m_pOwnerObject = owner; }
    void SetFontPool(CSysFontPool* pool) { m_pFontPool = pool; }
    // Called now and then with the bytes read of the whole (a long read shows its progress);
    // false stops the read with kErrStopped.
    using StepHook = std::function<bool(std::size_t done, std::size_t total)>;
    void SetStepHook(StepHook hook) { m_StepHook = std::move(hook); }
    // The hook of every reader without one of its own, told only of texts of 64 KiB or more
    // (the program paints its progress window from it); its answer is not heeded: such a
    // read may be a database taking a template, which must not stop half-way.
    static void SetReportHook(std::function<void(std::size_t done, std::size_t total)> hook);
    // Non-zero: LAYER statements write the layer script files.
    void SetScriptOutput(int value) { m_iScriptOutput = value; }
    // The caller's settings (CParseContext::CopySettings), the running transform
    // rebuilt from them. Laser parameter, fill record and drawing path objects the
    // caller's context owns pass to this reader, which lists them at the parse.
    void LoadContext(CParseContext& context);
    void ToggleIgnoreUids() { m_bIgnoreUids = !m_bIgnoreUids; }
    // Longest text (bytes) Parse reads; a longer one gives kErrTooLarge before
    // anything is read. Starts as the configuration's bound of stored texts
    // (GetMaxStoredTemplateTextSize).
    void SetSizeLimit(int bytes) { m_iSizeLimit = bytes; }
    int GetSizeLimit() const { return m_iSizeLimit; }

    // Reads the whole text; throws Exception on the first error (after Error).
    // Running out of memory is such an error too (kErrOutOfMemory).
    void Parse();
    // The last Parse read the whole text without error.
    bool IsComplete() const { return m_bComplete != 0; }

    // --- results: null when nothing of the kind was made -------------------------
    qx::OwnedList<PPath>* GetPathList() const { return m_pPathList.get(); }
    qx::OwnedList<PPolygroup>* GetPolygroupList() const { return m_pPolygroupList.get(); }
    qx::OwnedList<PDrawingPath>* GetDrawingPathList() const { return m_pDrawingPathList.get(); }
    qx::OwnedList<PDynamic>* GetDynamicList() const { return m_pDynamicList.get(); }
    qx::OwnedList<PParameter>* GetLaserParameterList() const { return m_pLaserParameterList.get(); }
    qx::OwnedList<CDrawOptions>* GetFillParameterList() const { return m_pFillParameterList.get(); }
    // Fonts and logos the text uses (not owned by the list).
    std::vector<CSubject*>* GetReferencedObjectList() const { return m_pReferencedList.get(); }
    // The same lists handed to the caller.
    std::unique_ptr<qx::OwnedList<PPath>> TakePathList() { return std::move(m_pPathList); }
    std::unique_ptr<qx::OwnedList<PPolygroup>> TakePolygroupList() { return std::move(m_pPolygroupList); }
    std::unique_ptr<qx::OwnedList<PDrawingPath>> TakeDrawingPathList() { return std::move(m_pDrawingPathList); }
    std::unique_ptr<qx::OwnedList<PDynamic>> TakeDynamicList() { return std::move(m_pDynamicList); }
    std::unique_ptr<qx::OwnedList<PParameter>> TakeLaserParameterList() { return std::move(m_pLaserParameterList); }
    std::unique_ptr<qx::OwnedList<CDrawOptions>> TakeFillParameterList() { return std::move(m_pFillParameterList); }
    std::unique_ptr<std::vector<CSubject*>> TakeReferencedObjectList() { return std::move(m_pReferencedList); }

    CParseContext* GetContext() const { return m_pContext.get(); }
    void GetExtent(float& left, float& right, float& top, float& bottom) const;
    int GetMaxParameterIndex() const { return m_iMaxParameterIndex; }
    int GetTemplateParamExtra1() const { return m_iTemplateParamExtra1; }
    int GetTemplateParamExtra2() const { return m_iTemplateParamExtra2; }
    std::uint8_t IsZOffsetUsed() const { return m_bZOffsetUsed; }
    // The fill marks a template keeps: 1 the fills need the extended fill and
    // outline processing; 2 a newer fill style or 2-D code type is used.
    std::uint8_t GetFillFlag1() const { return m_bAdvancedFill; }
    std::uint8_t GetFillFlag2() const { return m_bNewFeature; }
    // Set once a font was looked for outside the database (a system font, or one the
    // database lacks): what was read then depends on the font pool given.
    bool ReachedForPool() const { return m_bReachedForPool != 0; }
    // Layer records by number (the current ones; replaced ones stay alive unlisted).
    const std::map<int, qx::LayerRecord*>& GetLayerMap() const { return m_LayerMap; }
    // The reader's current matrix component name; null when none.
    const char* GetComponentName() const { return m_ComponentName ? m_ComponentName->c_str() : nullptr; }
    // The transform of the last TRANSMATRIX (null when none) and the GROUP stack depth.
    const CTransMatrix* GetLastMatrix() const { return m_pLastMatrix.get(); }
    int GetGroupDepth() const { return static_cast<int>(m_GroupStack.size()); }

    // --- the keyword table --------------------------------------------------------
    struct Keyword {
        const char* name;
        Handler handler;
        bool isVirtual;
    };
    // All keywords in the order entered; filled once, shared by all readers.
    static const std::vector<Keyword>& GetKeywordTable();
    // The handler of an upper-case keyword, or null.
    static Handler FindKeyword(const char* upperName);

    // --- virtual operations, in slot order -------------------------------------------
    virtual void FinishParse();
    virtual void ParseFillParam();
    virtual void ParseLogo();
    virtual void ParseEol();
    virtual void ParseBc();
    virtual void ParseFont();
    virtual void ParseRing();
    virtual void ParseScale();
    virtual void ParseZOffset();
    virtual void ParseRotate();
    virtual void ParseAbs();
    virtual void ParseParameter();
    virtual void ParseLine();
    virtual void ParseRLine();
    virtual void ParsePolygon();
    virtual void ParseArc();
    virtual void ParseEllipse();
    virtual void ParseDot();
    virtual void SetPosition(float x, float y);
    virtual void ParseIdMatrix();
    virtual void RegisterDynamic(PDynamic* field);
    virtual void ParseRect();
    virtual void ParseBbSpline();
    virtual void ParseBegTextComp();
    virtual void ParseEndTextComp();
    virtual void ParseTransMatrix();
    virtual void ResetContext();
    virtual void CloseComponent();
    virtual void ParseMatrixCell();
    virtual void ParseEndMatrixCell();
    virtual void ParseMatrix();
    virtual void ParseFixedWidth();
    virtual void ParseLayer();
    virtual void ParseTemplateParam();
    // The uid attribute: keyword form (uid="...",) or bare form ("..."[,]).
    virtual const char* ReadUid(bool keywordForm = true);
    virtual std::string ReadName();
    virtual void ParseText();
    virtual void ParseSerial();
    virtual void ParseDate();
    virtual void ParseTime();
    virtual void ParsePrompt();
    virtual void ParseShift();
    virtual void ParseGroup();
    virtual void ParseEndGroup();
    // Hook after an explicit uid was taken; returns its argument.
    virtual const char* TranslateValue(const char* value = nullptr);
    // Hook after a new uid was generated.
    virtual void NotifyStatement(const char* uid);
    // Hook for every quoted string read: false makes it error 16.
    virtual bool TakesString(const std::string& /*content*/) { return true; }
    // Hook before each statement's handler runs, with its upper-case keyword.
    virtual void BeforeStatement(const std::string& /*keyword*/) {}
    // Hook right behind each statement and quoted text, the reading position
    // at its last character.
    virtual void AfterStatement() {}
    // A line feed inside a quoted text: a line end as EOL's, which does not
    // count for a composite code's parts.
    virtual void TextLineEnd();
    // Hook after the last statement, once the open drawing path is finished
    // (the lines have their final start points).
    virtual void AfterStatements() {}

    // --- plain statement handlers ---------------------------------------------------------
    void ParseYagFrequency();
    void ParseYagMarkingIntensity();
    void ParseYagSpeed();
    void ParseHeight();
    void ParseFeed();
    void ParseRadius();
    void ParseRel();
    void ParseTranslate();
    void ParseLogoMcl();
    void ParseMid();
    void ParseAlign();
    void ParseField();
    void ParseSpacing();
    void ParseBmpParam();
    void ParseProject();
    void ParseSetDay();
    void ParseSetWday();
    void ParseSetMonth();
    void ParseSetYear();

    // --- operations for the statement handlers ---------------------------------------------
    // Makes, fills and files the path record of one item and returns it. Without
    // keep the reader takes the item (a null item too) into its item list.
    PPath* EmitItem(PPolygroup* item, const CTransMatrix& transform, bool keep, bool join);
    // The same for an item the reader takes: it joins the item list before anything
    // else is made, so a failure on the way loses nothing.
    PPath* EmitItem(std::unique_ptr<PPolygroup> item, const CTransMatrix& transform, bool join);
    // One character of the current font as a path record (error 7 without a font).
    PPath* EmitGlyph(int code);
    // The glyph item for a character code of the current font; null without one.
    PPolygroup* GetGlyph(int code);
    // Selects the current font; null: the default font. Error 7 when none is left.
    void SelectFont(const char* name);
    void PreloadDigitGlyphs();
    void ReadAlignment();
    // 1 when a layer reference was read (or none was needed); 0 when the comma or
    // the letter L is missing (nothing else happens then).
    int ReadLayerReference(bool afterComma = true, bool withLetter = true);
    void RebuildTransform();
    void UpdateGroupTransform();
    int CountDrawingPaths() const;
    void SetPathNames(qx::OwnedList<PPath>& list);
    void FreeContextStrings();
    void DeleteDynamics();
    // Deletes the bar items of every barcode path (see CloseDrawingPath).
    void DetachBarcodeItems();
    void DeleteDrawingPaths();
    void DeletePathRecords();
    void DeleteGraphicItems();
    // Finishes the open drawing path (lays out the line or ring, checks or
    // encodes a code), moves the pen to its end, widens the text-block extent
    // and leaves no path open; nothing without an open path.
    //
    // The pen: a new line path starts at the current position. EOL (and a line
    // break inside a quoted text) puts the current x back to the start x and
    // lowers the current and the start y by line feed x height, so the lines
    // of one text start at the same x; closing a line after EOL moves it down
    // further by (its height - the EOL's height) x line feed. After a ring text
    // the pen stands on the circle where the next glyph of the ring would go
    // (the ring's end point mirrored at the centre's y).
    void CloseDrawingPath();
    // One 8-bit character of the current font on the open line (error 7
    // without a font); bytes 128..255 ask for the codes 65408..65535.
    PPath* MakeGlyphItem(char c);
    // Glyph records for `count` positions of a zero-terminated text, shaped and
    // reordered for display: a tab gives five spaces, U+202A..U+202E nothing,
    // positions past the text code 0. Null for a null text, a count below 1, or
    // a character neither the font nor the default font can show (the records
    // made before it stay on the line).
    std::unique_ptr<STLpIntVector> MakeGlyphItems(const char16_t* text, int count);
    // Files a field under the current layer's MSeq (the layer made when none).
    void CollectDynamic(PDynamic* field);

    // Destroys what the parse made, writes the three error lines to the standard
    // output and throws Exception with the code and the reading position.
    [[noreturn]] void Error(int code);

    // 1 when the text begins with "#!KEVORA"; 0 otherwise and for null.
    static int CheckHeader(const char* text);

protected:
    // The statements and quoted texts up to the end of the text.
    void ReadStatements();
    // The objects the caller's context handed over (LoadContext) go into the lists.
    void AdoptSeeds();

    // --- lexer: each skips blanks and comments first unless said otherwise ------------------
    void SkipBlanks();
    int ReadComma();
    // The four positional QR elements of IDMATRIX ("V…", "L…", "M…" and the
    // case flag), each up to the next comma or ')'; `checkMode` raises error
    // 11 for a mode other than 2, 3 or -2 where it is read.
    struct QrElements {
        int version = 1;
        int level = 0;
        int mode = -2;
        bool caseSensitive = false;
    };
    QrElements ReadQrElements(bool checkMode);
    // The values of IDMATRIX that depend on its kind, read behind the kind.
    struct IdMatrixValues;
    void ReadIdMatrixKind(int type, IdMatrixValues& values);
    // The BC statement's values as the codes read their own: stops with the
    // statement's errors.
    class BarcodeArgs;
    // A code's optional whole number (Code 128's code set): a comma and what
    // stands up to the next comma, its leading digits read (nothing, or no
    // digits, is 0); no comma, or a word after it, leaves `value` and the
    // position as they were. Both readers of the text take it alike.
    void ReadOptionalWhole(int& value);
    int ReadColon();
    int ReadEquals();
    // which 0: '(', 1: ')'.
    int ReadParenthesis(int which);
    // Without a name any identifier; with one only that name, ignoring case.
    int ReadIdentifier(const char* name = nullptr);
    int ReadString();
    // New copy of the last string read.
    std::unique_ptr<char[]> CopyString() const;
    int ReadNumber(float& value);
    int ReadUnsigned(int& value);
    int ReadNumberPair(float& x, float& y);
    int ReadOnOff(std::uint8_t& value);
    int ReadHourMinute(int& hours, int& minutes);
    bool ReadUidAttribute(int& code);
    // A value word out of `words` (whole identifier, any case): its index; -1 for
    // another identifier (read), -2 when no identifier follows (nothing read).
    int ReadWord(std::initializer_list<const char*> words);
    // Elements 1 to 4 of FILLPARAM and BMPPARAM (bitmaps: styles DOT and SQUARE only).
    void ReadFillHead(CDrawOptions& record, bool bitmap);

    // Text statement helpers: an upper-cased value word (letters, digits, '_');
    // a new text block's line chain unless inside BEG_TEXTCOMP; the line end of
    // EOL and of a line break (countHold: EOL counts the two-part mode on); one
    // line of a quoted text; the current font into the referenced objects; the
    // pen after a closed or updated path.
    std::string ReadValueWord();
    void StartNewBlockUnlessInside();
    void LineEnd(bool countHold);
    void TextLine(const std::u16string& line, bool lastLine);
    void AddReferencedFont();
    CPointF PenAfter(const PDrawingPath& path) const;
    // Quoted texts one after the other on the same line lay the line out once,
    // before whatever comes next: a text leaves the update of its line pending
    // when the line allows it (CLinePath::CanPostponeUpdate); this does it and
    // moves the pen behind the line, as the text itself would have.
    void UpdatePendingLine();
    // The statement of the keyword is a field that joins the line whose layout is put off.
    bool JoinsPendingLine(const std::string& keyword) const;
    // Two-part mode of composite codes, shared by quoted text and fields: in
    // the second part a field inside a barcode becomes its second-part data,
    // anywhere else the mode ends; a barcode in two-part mode attaches the field
    // with its part number, any other path is brought up to date.
    void MarkSecondPart(PDynamic& field, const PDrawingPath* path);
    void UpdateWithField(PDrawingPath& path);

    // Raises an error when the closing parenthesis is missing.
    void RequireClose(int code = kErrParenthesis);
    // Handlers of statements that later code provides end the parse here.
    [[noreturn]] void Unsupported();

    // Layer script file "<kind>Script.<ext>" for the current uid; true when written.
    bool WriteLayerScript(const char* kind, const std::string& script, const std::string& header,
                          const std::string& footer, const std::string& extension);
    // Step 6 of EmitItem: adds the record to the open drawing path, making one by
    // the context's drawing path kind when none is open (a ring for kind 0, else
    // a line chained into the current text block; code kinds become lines).
    virtual void JoinDrawingPath(PPath& record);
    // A new default layer record, made current and kept by the reader.
    qx::LayerRecord* NewLayerRecord();
    void Flatten();

    // --- reader state -----------------------------------------------------------------------
    const char* m_pText = nullptr;
    StepHook m_StepHook;
    std::uint32_t m_uStatementsToStep = 0;
    int m_iLength = 0;
    const char* m_pEnd = nullptr;
    const char* m_pCurrent = nullptr;
    const char* m_pTokenStart = nullptr;
    unsigned m_uTokenLength = 0;
    std::string m_StringBuffer;
    int m_iLine = 1;
    const char* m_pLineStart = nullptr;
    const char* m_pStatement = nullptr;
    std::uint8_t m_bIgnoreUids = 0;
    std::uint8_t m_bFlags = 0;
    std::uint8_t m_bComplete = 0;
    PDrawingPath* m_pPendingLine = nullptr;  // the open line, its update put off
    const PDrawingPath* m_pLaidOutLine = nullptr;  // that line just laid out, for the statement's own close
    int m_iSizeLimit = 0;

    std::unique_ptr<CParseContext> m_pContext;
    std::map<int, qx::LayerRecord*> m_LayerMap;
    std::vector<std::unique_ptr<qx::LayerRecord>> m_LayerRecords;  // owns every record made
    std::uint8_t m_bSystemFontMode = 0;
    std::uint8_t m_bFontMissing = 0;
    std::uint8_t m_bReachedForPool = 0;
    CSysFontPool* m_pFontPool = nullptr;
    const CParameterSet* m_pOwnerObject = nullptr;
    std::optional<std::string> m_SystemFontName;
    float m_fLastLineHeight = 0.0f;
    std::uint8_t m_bPositionHold = 0;
    int m_iHoldCounter = 1;
    std::uint8_t m_bFirstItem = 0;
    std::uint8_t m_bTextBlock = 0;  // between BEG_TEXTCOMP and END_TEXTCOMP
    float m_fExtentLeft = 9.9e9f;
    float m_fExtentRight = -9.9e9f;
    float m_fExtentTop = -9.9e9f;
    float m_fExtentBottom = 9.9e9f;
    std::unique_ptr<CTransMatrix> m_pLastMatrix;
    std::vector<std::unique_ptr<CTransMatrix>> m_GroupStack;
    int m_iMaxParameterIndex = 1;
    int m_iTemplateParamExtra1 = 1;
    int m_iTemplateParamExtra2 = 0;
    std::uint8_t m_bLayerDefinition = 0;
    std::uint8_t m_bZOffsetUsed = 0;
    std::uint8_t m_bAdvancedFill = 0;
    std::uint8_t m_bNewFeature = 0;
    int m_iScriptOutput = 0;
    std::optional<std::string> m_ComponentName;
    // Dynamic fields: the first field of each variable name (owned by the
    // field collections) and the name lists of the day, weekday, month, year.
    std::map<std::string, PDynamic*> m_FieldNames;
    std::array<qx::DateNameList, 4> m_DateNameLists;
    friend class qx::FieldSteps;  // the steps the field statements share

    // Result lists and what seeds them.
    std::unique_ptr<qx::OwnedList<PPath>> m_pPathList;
    std::unique_ptr<qx::OwnedList<PPolygroup>> m_pPolygroupList;
    std::unique_ptr<qx::OwnedList<PDrawingPath>> m_pDrawingPathList;
    std::unique_ptr<qx::OwnedList<PDynamic>> m_pDynamicList;
    std::unique_ptr<qx::OwnedList<PParameter>> m_pLaserParameterList;
    std::unique_ptr<qx::OwnedList<CDrawOptions>> m_pFillParameterList;
    std::unique_ptr<std::vector<CSubject*>> m_pReferencedList;
    qx::OwnedList<PParameter> m_SeedParameters;
    std::unique_ptr<CDrawOptions> m_pSeedFillRecord;
    std::unique_ptr<PDrawingPath> m_pSeedDrawingPath;

    // Per-layer collections by MSeq, in the order of emission.
    std::map<int, qx::OwnedList<PPath>> m_LayerPaths;
    std::map<int, qx::OwnedList<PDrawingPath>> m_LayerDrawingPaths;
    std::map<int, qx::OwnedList<PDynamic>> m_LayerDynamics;
};

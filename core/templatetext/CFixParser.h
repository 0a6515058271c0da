#pragma once
#include "core/geometry/CPointF.h"
#include "core/templatetext/CParser.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class CLinePath;
class PDrawingPath;

// The rewriting reader: reads a template text exactly like CParser (the same
// model objects are made) and at the same time produces a corrected copy of
// the text in which every object and text block carries a uid. Missing uids
// are inserted, all uids are renewed while the reader ignores the text's uids,
// and quoted texts and dynamic fields outside a text block are wrapped in a
// text block. A block holds the whole run of free text the plain reader lays
// out as one (its chain of lines, with the statements between them), so that
// alignment and the pen between pieces stay as they were; it ends where that
// run ends. A run that begins where a block would move its first line (after
// a line end whose height still counts) stays free.
//
// Edits are collected as a list of (input position, text) and the output is
// assembled once, so a text with many missing uids costs linear time.
//
// Use: construct, Parse (CParser::Parse), then TakeResult. A text that does not
// parse ends with the reader's error and gives no result.
class CFixParser : public CParser {
public:
    // The text must outlive the reader, as for CParser; `length` bytes of it
    // are read and copied for the output.
    CFixParser(CPerDatabase* database, const char* text, int length);
    ~CFixParser() override;

    // The rewritten text when it differs from the input and the parse ran to
    // its end; the caller owns it from then on (a second call gives none).
    std::optional<std::string> TakeResult();
    // The output differs from the input (valid after Parse).
    bool IsChanged() const { return m_bChanged != 0; }
    // Every uid taken or made during the parse, in order.
    const std::vector<std::string>& GetKnownUids() const { return m_KnownUids; }

    // --- overridden virtual operations, in slot order ------------------------------------
    void ParseLogo() override;
    void ParseBc() override;
    void ParseLine() override;
    void ParsePolygon() override;
    void ParseArc() override;
    void ParseIdMatrix() override;
    void ParseRect() override;
    void ParseBegTextComp() override;
    void ParseEndTextComp() override;
    void ResetContext() override;
    void ParseMatrix() override;
    void ParseLayer() override;
    const char* ReadUid(bool keywordForm = true) override;
    void ParseText() override;
    void ParseSerial() override;
    void ParseDate() override;
    void ParseTime() override;
    void ParsePrompt() override;
    void ParseShift() override;
    // A statement that ended the plain reader's chain of lines ends the
    // free-text block in front of it; the text's end ends it too.
    void BeforeStatement(const std::string& keyword) override;
    void AfterStatement() override;
    void AfterStatements() override;
    // Notes the field for the statement's uid form, then the base.
    void RegisterDynamic(PDynamic* field) override;
    // The value (or the context's uid when none is given). A value already
    // known is dropped (null); otherwise it is recorded and returned, and when
    // no value was given it becomes the context's uid.
    const char* TranslateValue(const char* value = nullptr) override;
    // Records a copy of the uid among the known uids.
    void NotifyStatement(const char* uid) override;

    // Insertion forms of a missing uid attribute.
    static constexpr int kFormAfterParenthesis = 1;  // uid="…", behind '('
    static constexpr int kFormAfterElement = 2;      // ,uid="…" behind the element before the uid's place
    static constexpr int kFormAfterKeyword = 3;      // (uid="…") behind the keyword

private:
    struct Edit {
        std::size_t at = 0;     // input position
        std::size_t erase = 0;  // input bytes replaced
        std::string text;
        int group = -1;         // the block or split it belongs to
    };
    std::size_t Position(const char* p) const { return static_cast<std::size_t>(p - m_pText); }
    void Insert(const char* at, std::string text);
    void Replace(const char* from, const char* to, std::string text);
    // The last byte before `to` that is neither blank nor comment, scanning from
    // the statement start (quoted texts skipped whole); null when none.
    const char* LastSignificant(const char* from, const char* to) const;
    // Inserts `uid` in form 2 in front of `place` (see the form table).
    // `bare`: the statement reads the keyword form there without a comma, so it
    // is written with a blank in front instead.
    void InsertAfterElement(const char* place, const std::string& uid, bool keywordForm, bool bare = false);
    // A dynamic-field statement: the base handler, a uid before its ')' when it
    // read none, and a text block around it when it stands outside one.
    template <class Base>
    void FieldStatement(Base base);
    // Around each free piece and field statement: the first piece of a run
    // opens its block, the first behind ABS or REL splits it.
    void BeginPiece(const char* start);
    void EndPiece();
    // END_TEXTCOMP at `end` for the run's block (FIXED_WIDTH again behind it
    // when in force).
    void EndWrapBehind(const char* end, bool fixedWidth);
    bool Separated(const char* end) const;
    void InsertGrouped(const char* at, std::string text, int group);
    bool OutsideTextBlock() const;
    static std::string Quoted(const std::string& uid);

    std::vector<std::string> m_KnownUids;
    std::unordered_set<std::string> m_KnownSet;  // the same, for look-up
    std::string m_Input;  // the text as read; the output is assembled from it
    std::vector<Edit> m_Edits;
    long long m_lOffset = 0;  // bytes the edits add in total
    int m_iForm = 0;
    std::uint8_t m_bChanged = 0;
    std::uint8_t m_bInTextBlock = 0;
    std::uint8_t m_bTaken = 0;
    // The statement being read: where BEG_TEXTCOMP's form 3 goes, whether it
    // read a uid, the uid it last recorded, whether that uid was dropped.
    const char* m_pKeywordEnd = nullptr;
    bool m_bUidRead = false;
    std::optional<std::string> m_LastNotified;
    bool m_bUidDropped = false;
    bool m_bPromptStatement = false;
    bool m_bSerialStatement = false;
    PDynamic* m_pLastField = nullptr;  // registered by the statement being read
    bool m_bMatrixStatement = false;
    std::size_t m_iBegEdit = static_cast<std::size_t>(-1);
    // The run of free text in progress has a block.
    enum class Run { None, Wrapped };
    Run m_Run = Run::None;
    std::uint32_t m_uRunChainEnds = 0;            // the chain's end count when it began
    const char* m_pPrevEnd = nullptr;             // where the statement before ended
    std::uint8_t m_bFixedBeforeLast = 0;          // FIXED_WIDTH in force behind it
    const char* m_pSplitEnd = nullptr;            // ABS or REL in the run: its block may end here
    // Blocks and splits until the end decides on them (see CFixParser.cpp).
    struct Block {
        int group;
        float heldHeight;                         // of a line end before it
        const PDrawingPath* firstPath;            // of its first piece
        CPointF begun;                            // where that path began
        bool ring;
        std::vector<const CLinePath*> lines;      // of its pieces
    };
    struct Split {
        std::size_t block;
        int group;
        float heldHeight;
        const PDrawingPath* firstPath;
        CPointF begun;
    };
    std::vector<Block> m_Blocks;
    std::vector<Split> m_Splits;
    int m_iNextGroup = 0;
    const PDrawingPath** m_pFirstPathOf = nullptr;  // awaits the next piece's path
    CPointF* m_pBegunOf = nullptr;
    bool m_bInRunPiece = false;
};

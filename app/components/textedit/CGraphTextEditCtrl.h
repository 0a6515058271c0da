#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/textedit/CAltCodeEntry.h"
#include "app/components/textedit/CTextEditTransfer.h"
#include "app/components/textedit/CTextElementList.h"
#include "app/components/textedit/ITextEditOwner.h"
#include "app/components/textedit/ITextSurface.h"

class CDynamicFieldRef;
class CGraphBarcodeProperties;
class CGraphTextProperties;
class PDynamic;
class QPoint;

// The in-place editor of a text's or a code's content. The truth is the element list
// (CTextElementList, which the control owns): runs of constant text, line breaks and
// dynamic fields, each with its font, system-font flag, height and alignment. The window
// text (the surface) is always the concatenation of the elements' displayed texts, a line
// break one paragraph mark; every operation here changes both together, the list through
// its own operations and the window by the positions they answer. Fields are edited only
// whole: the caret never rests inside one and deleting any part of a field deletes all of
// it.
//
// The window lives apart (the surface, a QTextEdit adapter in the program) and the host
// window one layer up (ITextEditOwner). Keys, characters and mouse actions arrive through
// the On... handlers; a handler that would let the window act on its own instead gets
// the window's default processing as a function. The clipboards and drags are the
// transfer's (CTextEditTransfer), decimal character entry with Alt the CAltCodeEntry's.
class CGraphTextEditCtrl {
public:
    using ITextSurface = qx::components::ITextSurface;
    using ITextEditOwner = qx::components::ITextEditOwner;
    using IKeyboardState = qx::components::IKeyboardState;
    using ITextClipboard = qx::components::ITextClipboard;
    using Elements = CTextElementList::Elements;
    using DefaultProc = std::function<void()>;

    // Virtual keys of the handlers.
    enum Key : int {
        VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
        VK_CAPITAL = 20, VK_ESCAPE = 27, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
        VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
        VK_NUMPAD0 = 96, VK_NUMPAD9 = 105,
    };
    // Field kinds of HitTestField.
    enum FieldCode : int { kNoField = 0, kDate = 1, kTime = 2, kPrompt = 3, kSerial = 4, kShift = 5 };
    // The context menu and its commands.
    enum MenuId : int {
        IDR_TEXTEDIT_MENU = 17009, IDD_PASTE_CHOICE = 17167,
        ID_CUT = 49049, ID_COPY = 49050, ID_PASTE_INTERNAL = 49051, ID_PASTE_WINDOWS = 49106,
        ID_ADD_DATE = 49037, ID_ADD_TIME = 49038, ID_ADD_PROMPT = 49039, ID_ADD_SERIAL = 49035,
        ID_ADD_SHIFT = 49036, ID_ADD_MATRIX_VARIABLE = 49105, ID_RING_MARKING = 49053, ID_SHOW_TOOLBAR = 49043,
        IDS_ADD_POPUP = 16653,
    };
    static constexpr const char* kWindowFace = "Arial Unicode MS";
    static constexpr int kWindowTwips = 250;

    explicit CGraphTextEditCtrl(ITextSurface& surface);
    ~CGraphTextEditCtrl();
    CGraphTextEditCtrl(const CGraphTextEditCtrl&) = delete;
    CGraphTextEditCtrl& operator=(const CGraphTextEditCtrl&) = delete;

    void SetOwner(ITextEditOwner* owner) { m_pOwner = owner; }
    void SetKeyboardState(const IKeyboardState* state) { m_pKeyboard = state; }
    void SetClipboard(ITextClipboard* clipboard) { m_Transfer.SetClipboard(clipboard); }
    ITextSurface& GetSurface() const { return m_Surface; }
    // The elements, their positions and the format new ones take.
    CTextElementList& GetElementList() { return m_List; }
    const CTextElementList& GetElementList() const { return m_List; }
    // The clipboards and the drag inside the window.
    CTextEditTransfer& GetTransfer() { return m_Transfer; }

    // ---- set-up
    // Copies of the elements (fields keep their identifiers); the control's list, which
    // the host reads when the edit ends. Rebuild follows.
    Elements* SetElements(const Elements& elements);
    const Elements& GetElements() const { return m_List.Items(); }
    void Rebuild();
    void SetSingleFormat(bool on) { m_List.SetSingleFormat(on); }
    void SetSingleLine(bool on) { m_bSingleLine = on; }
    void SetApplyToAll(bool on) { m_bApplyToAll = on; }
    void SetToolbarShown(bool on) { m_bToolbarShown = on; }
    void SetSystemFontsAllowed(bool on) { m_bSystemFontsAllowed = on; }
    bool IsApplyToAll() const { return m_bApplyToAll; }
    bool IsToolbarShown() const { return m_bToolbarShown; }
    // A copy; null removes it.
    void SetTextProperties(const CGraphTextProperties* properties);
    CGraphTextProperties* GetTextProperties() const { return m_pTextProperties.get(); }
    void SetBarcode(const CGraphBarcodeProperties* barcode) { m_pBarcode = barcode; }
    const CGraphBarcodeProperties* GetBarcode() const { return m_pBarcode; }
    void SetScale(float scale) { m_List.SetScale(scale); }
    bool IsChanged() const { return m_bChanged; }
    // Set by every edit; pastes that end up inserting nothing set it too.
    void MarkChanged() { m_bChanged = true; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsLocked() const { return m_bLocked; }
    // Locked while a message about the edit shows (also one its toolbar shows): nothing
    // edits, and losing the focus does not end the edit.
    void SetLocked(bool on) { m_bLocked = on; }
    // Runs one of the edit's own dialogs (a field's, opened from the text's toolbar) with the
    // edit kept open: under a window system the dialog takes the focus before any control of
    // it has it, which must not end the edit the dialog's result goes into.
    void RunOwnDialog(const std::function<void()>& dialog);
    void GetFontSelection(std::string& fontName, unsigned char& systemFont) const;

    // Font names: those of the database's "Font" category and the system fonts the
    // toolbar lists.
    void AddDatabaseFont(std::string name) { m_DatabaseFonts.push_back(std::move(name)); }
    void AddSystemFont(std::string name) { m_SystemFonts.push_back(std::move(name)); }
    void ClearDatabaseFonts() { m_DatabaseFonts.clear(); }
    void ClearSystemFonts() { m_SystemFonts.clear(); }
    std::vector<std::string> GetDatabaseFonts() const { return m_DatabaseFonts; }
    std::vector<std::string> GetSystemFonts() const { return m_SystemFonts; }
    bool IsDatabaseFont(const std::string& name) const;

    void SelectAll();
    // The selection deleted as the Delete key deletes it.
    void DeleteSelection();
    // ---- history: every change of the element list (or of the text's one format) is a
    // step; typing makes one step a word (a run of typed characters up to a blank). Undo
    // and redo put the list back as it was and build the window from it, with the
    // selection the step had. Ctrl+Z, Ctrl+Y, the toolbar's and the editor's undo and redo
    // reach here while the text is edited.
    void Undo();
    void Redo();
    bool CanUndo() const { return !m_Undo.empty(); }
    bool CanRedo() const { return !m_Redo.empty(); }
    bool HasSelection() const;
    // A user's action: what it changed becomes a step when the outermost one ends.
    class Action {
    public:
        explicit Action(CGraphTextEditCtrl& edit, bool typing = false);
        ~Action();
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;

    private:
        CGraphTextEditCtrl& m_edit;
    };

    // ---- editing (each sets the changed flag and asks for a new size unless said)
    void InsertText(int position, const std::u16string& text, const std::string& fontName);
    // The count characters the window already holds at the position.
    void InsertTextFromWindow(int position, int count, const std::string& fontName);
    void InsertLineBreak(int position);
    // A copy of the field (new identifier with newUuid) at the selection, in the list and
    // the window.
    void InsertDynamicField(const PDynamic& field, bool newUuid);
    // Element k takes the new element's field (with a new identifier) and keeps its format;
    // a null element removes element k. With synchronise, fields of the same name follow.
    void ReplaceDynamicField(int index, const CDynamicFieldRef* element, bool synchronise);
    // The window has lost the character at (forward) or before (backward) the position.
    void DeleteForward(int position);
    void DeleteBackward(int position);
    // The window has lost start..end (old text oldText). Fields the range covers in part
    // are removed whole, in the window too.
    void DeleteRange(int start, int end, const std::u16string& oldText);
    // Neither sets the changed flag nor asks for a new size.
    void InsertElement(int index, std::unique_ptr<CDynamicFieldRef> element);
    void RemoveElement(int index) { m_List.Erase(index); }
    // Typed text (or a picked character, in that font) replacing the selection, in the
    // window and the list; nothing inside a field.
    void TypeText(const std::u16string& text, const std::string& fontName);

    void SetAlignment(const std::string& alignment);
    void AlignLeft() { Align("Left", ITextSurface::kLeft); }
    void AlignCenter() { Align("Center", ITextSurface::kCenter); }
    void AlignRight() { Align("Right", ITextSurface::kRight); }
    void AlignBlock() { Align("Block", ITextSurface::kJustify); }
    // Height in shown units (element height times scale).
    void SetHeight(float height);
    void SetFont(const std::string& fontName, unsigned char systemFont);

    // ---- display and checking
    void FormatRange(int start, int end, bool plain, const std::string& alignment);
    void UpdateFormatDisplay();
    bool ValidateContent();
    void ShowMessage(const std::u16string& text);
    int EndEdit(bool changed);
    // The kind of the field under the point and its name (kNoField and empty when none).
    int HitTestField(int x, int y, std::u16string& text) const;
    // The largest number of leading characters of text that fit the fixed Data Matrix size.
    static int LargestFittingCount(int rows, int columns, std::u16string_view text);

    // ---- input
    // A key press with the window's own processing. True when the key was used or dropped.
    bool OnKeyDown(int key, const DefaultProc& defaultProc);
    void OnKeyUp(int key);
    void OnSysKeyDown(int key);
    void OnChar(char16_t character);
    void OnImeEndComposition(const std::u16string& result);
    void OnLButtonDown(const DefaultProc& defaultProc);
    void OnMouseMove(const DefaultProc& defaultProc);
    void OnLButtonUp(const DefaultProc& defaultProc);
    void OnLButtonDblClk(const DefaultProc& defaultProc);
    void OnSetCursor();
    // A press on a field at the client point.
    void OnLinkClick(int x, int y);
    // The focus went elsewhere; ownWindow: to a window of this edit (toolbar, picker, host).
    void OnKillFocus(bool ownWindow, bool stillFocused);
    void OnContextMenu(const QPoint& globalPosition);
    // The menu entries with their states (what OnContextMenu shows).
    std::string ContextMenuListing() const;
    void RunMenuCommand(int command);

    void SnapToFieldStart(int anchor, int active, int defaultLength);
    void SnapToFieldEnd(int anchor, int active, int defaultLength);
    int ExpandSelectionToFields();

    // ---- clipboards (the transfer's)
    void Copy() { m_Transfer.Copy(); }
    // fromKey: Ctrl+X, whose text also goes to the system clipboard.
    void Cut(bool fromKey = false)
    {
        const Action action(*this);
        m_Transfer.Cut(fromKey);
    }
    void Paste()
    {
        const Action action(*this);
        m_Transfer.Paste();
    }
    void PasteText(const std::u16string& text)
    {
        const Action action(*this);
        m_Transfer.PasteText(text);
    }
    void PasteInternal()
    {
        const Action action(*this);
        m_Transfer.PasteInternal();
    }
    void PasteWindowsClipboard()
    {
        const Action action(*this);
        m_Transfer.PasteWindowsClipboard();
    }
    void MoveDraggedSelection(int dropPosition)
    {
        const Action action(*this);
        m_Transfer.MoveDraggedSelection(dropPosition);
    }

private:
    struct Step {
        Elements elements;
        std::unique_ptr<CGraphTextProperties> properties;
        int selStart = 0, selEnd = 0;
        std::string signature;
    };
    Step Snapshot() const;
    std::string Signature() const;
    // After an action: a change since the last step becomes one (typing joins the step
    // before while the word goes on).
    void Checkpoint();
    void ResetHistory();
    void Restore(const Step& step);
    // The window text from the list, without touching the history.
    void RebuildWindow();
    void SynchroniseNamedFields(int index);
    void Align(const char* alignment, int paragraphAlignment);
    // The range a height or font change applies to: the selection, or everything with
    // apply-to-all. False for an empty selection, which only sets what is typed next.
    bool FormatTarget(int& start, int& end) const;
    void ChangedAndResize();
    // The active end inside a field moves to the field's start or end.
    void SnapToField(int anchor, int active, bool toEnd);

    ITextSurface& m_Surface;
    ITextEditOwner* m_pOwner = nullptr;
    const IKeyboardState* m_pKeyboard = nullptr;
    CTextElementList m_List;
    CTextEditTransfer m_Transfer{*this};
    CAltCodeEntry m_AltEntry;

    bool m_bBusy = false;
    bool m_bLocked = false;
    int m_nAnchorStart = 0;
    int m_nAnchorEnd = 0;
    bool m_bShiftHeld = false;
    bool m_bToolbarShown = true;
    bool m_bSingleLine = false;
    bool m_bApplyToAll = false;
    bool m_bChanged = true;
    std::unique_ptr<CGraphTextProperties> m_pTextProperties;
    const CGraphBarcodeProperties* m_pBarcode = nullptr;
    std::vector<std::string> m_DatabaseFonts;
    std::vector<std::string> m_SystemFonts;
    bool m_bFieldClick = false;
    bool m_bLoaded = false;
    bool m_bSystemFontsAllowed = false;
    int m_nPendingCaret = -1;

    std::vector<Step> m_Undo;
    std::vector<Step> m_Redo;
    Step m_Shown;
    std::string m_strLoaded;  // the signature when the edit began
    int m_nActionDepth = 0;
    bool m_bTypingAction = false;
    bool m_bTypingStep = false;   // the newest step was typing
    bool m_bWordEnded = false;    // and its last character a blank
};

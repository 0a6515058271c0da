#pragma once
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/components/textedit/ITextEditOwner.h"
#include "app/editcmds/textedit/ITextEditToolbar.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CDynamicFieldRef;
class CGraphBarcodeProperties;
class CGraphInsertCharacterDlg;
class CGraphTemplateComponent;
class CGraphTextEditCtrl;
class CGraphTextEditSurface;
class CGraphTextProperties;
class CPrompt;
class PDynamic;
class CShift;
class IPropertyHost;
class PDynamic;

// The small window that lies over a component while its text, or a code's content, is
// edited in place: the text edit control over the whole client area, the format toolbar
// above or below it and the character picker. It places and sizes itself over the
// component within the anchor area, opens the field dialogs, and hands the edited
// element list to the active property page when the edit ends.
class CGraphEditTextDialog : public CUnicodeDialog, public qx::components::ITextEditOwner {
public:
    static constexpr int kTemplateId = 17115;
    static constexpr int IDC_EDIT = 14221;
    static constexpr int kMatrixVariableButton = 14764;
    static constexpr int kFontChooser = 14943;
    static constexpr int kHeightChooser = 14942;
    static constexpr int kAlignmentButtons[4] = {14765, 14939, 14941, 14944};
    // The layout editor toolbar's copy, cut, paste, undo and redo: while a text is edited
    // they act on its characters, so a press on them keeps the edit.
    static constexpr int kEditCommandButtons[5] = {14818, 14752, 14820, 14822, 14824};
    static bool IsEditCommandButton(const QWidget& widget);

    // Where the window goes for a requested size (Reposition's rules, without a window).
    struct Placement {
        QRect component;  // the component's rectangle, possibly moved into the anchor
        QRect window;
        QRect edit;  // client coordinates
        bool horizontalScroll = false;
        bool verticalScroll = false;
    };
    static Placement ComputePlacement(QRect component, const QRect& anchor, int width, int height, bool keepTop,
                                      bool barcodeMode);
    static QPoint ToolbarPosition(const QRect& window, const QSize& toolbar, const QRect& anchor);
    // Pixels the window is widened for blanks at the end of the longest line of a
    // left-aligned paragraph (5 each), which the text's own size leaves out.
    static int TrailingBlankWidening(const std::u16string& text, const std::function<int(int)>& alignmentAt);
    // The text of the shift current by the clock; empty for an empty list.
    static std::u16string BuildDynamicText(const CShift& shift);
    // The field a prompt dialog's values make: the default text cut to the maximum length,
    // one blank when empty.
    static std::unique_ptr<CPrompt> MakePromptField(const std::string& name, std::u16string text, int maxLength,
                                                    bool binary, bool once, int onceMode, const char* uuid);
    // The value of a matrix variable ("row", "col", "num") for the cell counts.
    static std::string MatrixVariableValue(const std::string& name, int rows, int columns, bool startAtZero);

    // The format toolbar comes from the maker given; none: the program's own.
    explicit CGraphEditTextDialog(IPropertyHost* host, QWidget* parent = nullptr,
                                  const TextEditToolbarFactory& toolbar = {});
    ~CGraphEditTextDialog() override;

    // ---- set-up by a page
    void SetPlacement(int left, int top, int right, int bottom);
    void SetAnchorRect(const QRect& anchor) { m_rcAnchor = anchor; }
    void SetBarcodeMode(bool on);
    void SetIDMatrixMode(bool on);
    void SetBarcode(const CGraphBarcodeProperties* record);
    void SetTextProperties(const CGraphTextProperties* properties);
    CGraphTextProperties* GetTextProperties() const;
    void SetScale(float scale);
    void SetSystemFontsAllowed(bool allowed);
    void SetEditedComponent(CGraphTemplateComponent* component) { m_pEditedComponent = component; }
    CGraphTemplateComponent* GetEditedComponent() const override { return m_pEditedComponent; }
    void SetFieldList(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements);
    const std::vector<std::unique_ptr<CDynamicFieldRef>>* GetFieldList() const { return m_pFieldList; }
    void SetMatrixCellCount(int columns, int rows);
    bool HasMatrixContext() const override { return m_bMatrixContext; }
    bool CanEditRingMarking() const override;
    void EditRingMarking() override;
    void Show(bool show);
    void MoveCaretToEnd();

    // ---- during the edit
    void ShowToolbar(bool show) override;
    void EnableToolbar(bool enable);
    void ShowFontSelection(const std::string& fontName, int systemFont) override;
    void ShowAlignment(const std::string& alignment) override;
    void ShowHeight(float height) override;
    void ShowMessage(const std::u16string& text);
    void EditDateField(int index) override;
    void EditTimeField(int index) override;
    void EditSerialField(int index) override;
    void EditPromptField(int index) override;
    void EditShiftField(int index) override;
    void EditMatrixVariable(int index) override;
    void ShowInsertCharacterDialog();
    void FollowToolbar(int dx, int dy);
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void SelectAll();
    // The edit's own history (the element list's steps).
    void Undo();
    void Redo();
    void EndEdit(bool changed);
    // The editor's panel goes away: the edit ends as when the text loses the focus; a content
    // the page refuses is dropped rather than left floating over another panel.
    void EndOnLeave();
    int FinishEditing(bool changed) override;
    void EnableWindow(bool enable) override { setEnabled(enable); }
    // A name no field of the template has: the base with 1, 2, ... after it.
    std::string MakeUniqueName(const std::string& base) const;
    // The fields of the template: the edit's own, then the layout's texts, codes and
    // matrices (in groups too); the first of a name.
    void ForEachTemplateField(const std::function<void(const PDynamic&)>& visit) const;
    const PDynamic* FindTemplateField(const std::string& name) const;

    // The size the text asks for (EN_REQUESTRESIZE).
    void OnRequestResize(int width, int height);
    void Reposition(bool keepTop);

    CGraphTextEditCtrl& GetEditCtrl() const;
    CGraphTextEditSurface& GetEditWindow() const { return *m_wndEdit; }
    ITextEditToolbar* GetToolbar() const { return m_wndToolbar.get(); }
    CGraphInsertCharacterDlg& GetInsertCharacterDlg() const { return *m_dlgInsertChar; }
    IPropertyHost* GetHost() const { return m_pHost; }
    const QRect& GetPlacement() const { return m_rcPlacement; }
    const QRect& GetRequested() const { return m_rcRequested; }
    bool IsBarcodeMode() const { return m_bBarcodeMode; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableToolbarControl(int id, bool enable);
    // The editor's toolbar follows the text's selection and history.
    void NotifyEditCommands();
    // The single-line rule of the field dialogs: a code without a composite part.
    void SingleLineForFields();
    // A press into a window outside the edit ends the edit first; true when the edit stays
    // (refused) and the press is dropped.
    bool EndBeforePressElsewhere(QWidget& target);
    // Inserts a new field or replaces element index (keeping its format).
    void PutField(std::unique_ptr<PDynamic> field, int index);
    const CDynamicFieldRef* ElementAt(int index) const;

    IPropertyHost* m_pHost = nullptr;
    const std::vector<std::unique_ptr<CDynamicFieldRef>>* m_pFieldList = nullptr;
    bool m_bBarcodeMode = false;
    bool m_bIDMatrixMode = false;
    bool m_bMatrixContext = false;
    const CGraphBarcodeProperties* m_pBarcodeRecord = nullptr;
    int m_nMatrixColumns = 0;
    int m_nMatrixRows = 0;
    QRect m_rcPlacement;
    QRect m_rcAnchor;
    QRect m_rcRequested;
    std::unique_ptr<ITextEditToolbar> m_wndToolbar;
    CGraphTextEditSurface* m_wndEdit = nullptr;
    std::unique_ptr<CGraphInsertCharacterDlg> m_dlgInsertChar;
    bool m_bEnding = false;
    CGraphTemplateComponent* m_pEditedComponent = nullptr;
    bool m_bTextChanged = false;
};

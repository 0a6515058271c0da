#pragma once
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/textedit/ITextEditToolbar.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphEditTextDialog;
class CGraphTextEditCtrl;
class CGraphToolTipCtrl;
class CUnicodeComboboxEx;
class QComboBox;

// The one-row toolbar "Format" that floats with the in-place text editor: the font and
// the character height of the selected text, the four paragraph alignments, the dynamic
// fields, the character table and the dynamic variable. It keeps no text of its own:
// every format choice goes to the edit control, every insertion to the text editor. It
// ends the editing when it loses the activation to a window outside the editing family,
// or on Esc without taking the text. The handlers are public so that Qt's signals and
// the tests call the same code.
class CGraphTextEditToolbar : public CUnicodeDialog, public ITextEditToolbar {
public:
    static constexpr int kTemplateId = 17140;
    static constexpr int IDC_FONT = 14943, IDC_SIZE = 14942;
    static constexpr int IDC_LEFT = 14765, IDC_CENTER = 14941, IDC_RIGHT = 14939, IDC_BLOCK = 14944;
    static constexpr int IDC_DATE = 14754, IDC_TIME = 14933, IDC_EXTERN = 14931, IDC_SHIFT = 14937, IDC_SERIAL = 14935;
    static constexpr int IDC_CHARACTERS = 14759, IDC_VARIABLE = 14764;
    static constexpr const char* kSeparator = "---- System Fonts ----";

    // The text editor as the toolbar drives it (the floating text-edit window in the
    // program; a recording fake in tests).
    class Editor {
    public:
        virtual ~Editor() = default;
        // The editor's window, which follows the toolbar when it is dragged.
        virtual QWidget* GetWindow() = 0;
        virtual void EditDateField(int index) = 0;
        virtual void EditTimeField(int index) = 0;
        virtual void EditExternTextField(int index) = 0;
        virtual void EditShiftField(int index) = 0;
        virtual void EditSerialField(int index) = 0;
        virtual void EditDynamicVariable(int index) = 0;
        virtual void ShowCharacterTable() = 0;
        virtual int FinishEditing(int changed) = 0;
        virtual void OnToolbarMoved(int dx, int dy) = 0;
        virtual void EnableToolbar(bool enable) = 0;
        // Switching between the main window's panels.
        virtual void EnablePanelSwitching(bool enable) = 0;
        // The layout editor's own tool palette, hidden while this toolbar shows.
        virtual void ShowEditorToolbar(bool show) = 0;
    };

    // The installed font families (fontconfig's by default; tests give a fixed list).
    using FontFamilySource = std::function<std::vector<std::u16string>()>;
    static void SetFontFamilySource(FontFamilySource source);

    CGraphTextEditToolbar(std::unique_ptr<Editor> editor, QWidget* parent = nullptr);
    ~CGraphTextEditToolbar() override;

    void SetEditControl(CGraphTextEditCtrl* control) { m_pEditCtrl = control; }
    void EnableFontSelection(bool enable);
    void EnableSizeSelection(bool enable);
    void EnableDynamicVariable(bool enable);
    void EnableAlignment(bool enable);
    void ShowFont(const std::string& name, bool system);
    void ShowSize(float height);
    void ShowAlignment(const std::string& alignment) override;
    std::string GetSelectedFont() const;
    bool IsSystemFontSelected() const;

    // ITextEditToolbar
    QWidget* GetWindow() override { return this; }
    void SetTarget(CGraphTextEditCtrl* ctrl) override { SetEditControl(ctrl); }
    void ShowFontSelection(const std::string& fontName, int systemFont) override { ShowFont(fontName, systemFont > 0); }
    void ShowHeight(float height) override { ShowSize(height); }
    std::string GetFontName() const override { return GetSelectedFont(); }
    bool IsSystemFontShown() const override { return IsSystemFontSelected(); }

    // Data exchange: the boxes into the members (the format to the edit control), and the
    // members into the boxes, which rebuilds the font list.
    void TakeValues();
    void FillControls();
    void BuildFontList();
    void BuildSizeList();
    // The font box's text as typed (a name not in the list keeps the former font).
    void TakeFont(const QString& text);

    // Handlers.
    void OnAlignment(int id);
    void OnField(int id);
    // Runs a dialog of the edit (a field's, the variable's) without ending the edit.
    void RunEditDialog(const std::function<void()>& dialog);
    void OnFontListClosed();
    void OnSizeListClosed();
    void OnSizeKillFocus();
    // The window that becomes active when the toolbar loses the activation.
    void OnDeactivate(QWidget* newActive);
    // The toolbar was dragged by the offset: the text editor follows.
    void OnDragged(QPoint offset);
    void OnShowWindow(bool show);

    int GetSeparatorIndex() const { return m_nSeparator; }
    float GetCurrentSize() const { return m_fCurrentSize; }
    int GetUnit() const { return m_iUnit; }
    bool IsDeactivationSuppressed() const { return m_bSuppressDeactivation; }
    CUnicodeComboboxEx& GetFontBox() const { return *m_pFontBox; }
    QComboBox& GetSizeBox() const { return *m_pSizeBox; }
    CGraphToolTipCtrl& GetToolTips() const { return *m_pToolTips; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnOK() override { TakeValues(); }
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialise();
    void InsertSorted(const std::u16string& name);
    double Factor() const { return m_iUnit == 1 ? 25.4 : 1.0; }
    void FocusEditCtrl();

    std::unique_ptr<Editor> m_pEditor;
    CUnicodeComboboxEx* m_pFontBox = nullptr;
    QComboBox* m_pSizeBox = nullptr;
    std::unique_ptr<CGraphToolTipCtrl> m_pToolTips;
    std::string m_strCurrentFont;
    CGraphTextEditCtrl* m_pEditCtrl = nullptr;
    int m_bInitialised = 0;
    bool m_bSuppressDeactivation = false;
    int m_nSeparator = -1;
    bool m_bCurrentSystemFont = false;
    float m_fCurrentSize = 0.0f;
    bool m_bAlignmentEnabled = true;
    int m_iUnit = 0;
};

namespace qx::editcmds {

// The format toolbar of the floating text-edit window, driving that window.
std::unique_ptr<ITextEditToolbar> MakeTextEditToolbar(CGraphEditTextDialog& window);

}  // namespace qx::editcmds

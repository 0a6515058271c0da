#pragma once
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "app/ui/controls/ControlRecords.h"

class CImageList;

// An extended combo box (items with text, image indices and data) taking UTF-16 or UTF-8
// texts; a UTF-8 text that is empty or not valid UTF-8 gives -1 and changes nothing.
// Two extras: a blank item " " kept at the end of the list while the list is closed, so
// that "nothing" can be chosen with the keyboard (choosing it selects the item before
// it), and a tooltip that shows the whole text of the list item under the mouse, broken
// into lines as wide as the list.
class CUnicodeComboboxEx : public QComboBox {
public:
    explicit CUnicodeComboboxEx(QWidget* parent = nullptr);
    ~CUnicodeComboboxEx() override;

    // At the record's index (-1: the end); the index, -1 for an index past the end.
    int InsertItemW(const qx::appui::ComboBoxExItemW& item);
    int InsertItemUtf8(const qx::appui::ComboBoxExItemUtf8& item);
    // A text-only item at the end, or at the index.
    int AddTextW(std::u16string_view text);
    int AddTextUtf8(std::string_view utf8);
    int InsertTextW(int index, std::u16string_view text);
    int InsertTextUtf8(int index, std::string_view utf8);
    // The item's text (at most 259 characters); -1: the edit field's (the selected
    // item's without one). False for a missing item.
    bool GetItemTextW(int index, std::u16string& text) const;
    bool GetItemTextUtf8(int index, std::string& utf8) const;
    // The fields of the record's mask, of the item at its index.
    bool SetItemW(const qx::appui::ComboBoxExItemW& item);
    bool GetItemW(qx::appui::ComboBoxExItemW& item) const;
    // The first item at or after `start` (-1: the first) whose text equals `text` in any
    // case; -1 when none.
    int FindStringW(int start, std::u16string_view text) const;
    int FindStringUtf8(int start, std::string_view utf8) const;
    // Finds and selects; the index or -1.
    int SelectStringW(int start, std::u16string_view text);
    int SelectStringUtf8(int start, std::string_view utf8);
    // Inserts the record unless an item with an equal text exists; -1 then.
    int AddUniqueTextW(const qx::appui::ComboBoxExItemW& item);
    int AddUniqueTextUtf8(const qx::appui::ComboBoxExItemUtf8& item);
    // Keeps the blank item " " at the end while the list is closed.
    void EnableBlankItem();
    // The images the items' image indices choose (CBEM_SETIMAGELIST): each item shows its
    // image before its text, at the list's image size. Not owned; null shows none. The
    // previous list is returned.
    CImageList* SetImageList(CImageList* imageList);
    CImageList* GetImageList() const { return m_pImageList; }
    // True when there was a tooltip to destroy.
    bool DestroyToolTip();

    // Breaks a tip text into lines that fit `width` as measured: each line takes
    // characters until the next would make it wider, at least one; lines are joined by
    // "\n".
    static std::u16string BreakToolTipLines(std::u16string_view text, int width,
                                            const std::function<int(std::u16string_view)>& measure);

    // The combo box whose list is open (the last one opened); null when none.
    static CUnicodeComboboxEx* GetOpenList();

    // Rows of the drop-down list: 5 after construction; -1 all.
    int m_nVisibleItems = 5;
    // Non-zero: the list shows tooltips; set by the dialog before the list first opens.
    int m_bToolTips = 0;

    bool IsBlankItem() const { return m_bBlankItem; }
    bool IsDropped() const { return m_bDropped; }
    // The tooltip window (null before the list first showed with tooltips on) and the
    // text it was last given.
    QLabel* GetToolTip() const { return m_hToolTip; }
    const std::u16string& GetToolTipText() const { return m_ToolInfo.text; }

    void showPopup() override;
    void hidePopup() override;

protected:
    // The selection ended (CBN_SELENDOK): after the list closed, or from the keyboard.
    void OnSelEndOk();

private:
    class ListWatcher;

    void CreateToolTip();
    void OnListMouseMove(const QPoint& position);
    void HideToolTip();
    int FindEqual(int start, const QString& text) const;
    // Whether an item's text equals the text in any case, through an index of the texts
    // (kept up to date by this class's insertions, rebuilt after any other change).
    bool HasEqualText(const QString& text) const;
    QString TextOf(int index) const;
    // The item's image from the image list, as its icon.
    void ShowImage(int index);

    bool m_bBlankItem = false;
    bool m_bDropped = false;       // the list was opened here and has not closed yet
    QPointer<QWidget> m_hListWnd;  // the list's viewport, once the list showed
    struct ToolInfo {
        std::u16string text;  // as shown, broken into lines
        QPoint position;      // screen position of the tip's top-left corner
    } m_ToolInfo;
    QPointer<QLabel> m_hToolTip;
    QPointer<QObject> m_pListWatcher;
    mutable QSet<QString> m_foldedTexts;
    mutable bool m_bFoldedValid = false;
    bool m_bInserting = false;
    CImageList* m_pImageList = nullptr;
};

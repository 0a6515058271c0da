#pragma once
// What the font dialogs of the import share: the range list that also says when its list
// closes up, the database the dialogs build their fonts over, and the "%5.2f" of sizes.
#include <functional>
#include <string>

#include "app/ui/controls/CCheckComboBox.h"

class CPerDatabase;
class QWidget;

namespace qx::filemanager {

// A check-box list of Unicode ranges; onCloseUp runs when its list closes (CBN_CLOSEUP).
class RangeList : public CCheckComboBox {
public:
    std::function<void()> onCloseUp;
    void hidePopup() override;
};
QWidget* MakeRangeList(QWidget* dialog);

// The database a font is read into: the given one, else the process-wide default.
CPerDatabase* FontDatabase(CPerDatabase* database);

// The number as "%5.2f" would print it in the C locale (blanks up to five characters).
std::string FormatSize(double value);

}  // namespace qx::filemanager

#include <QFrame>
#include <QWidget>

namespace qx::filemanager {

// A window that draws one template text over a database, fitted into itself, on its
// background (the viewers' previews). A text that does not build draws nothing.
class TemplatePreviewArea : public QWidget {
public:
    explicit TemplatePreviewArea(QWidget* parent = nullptr);
    void SetTemplate(std::string text, CPerDatabase* database);
    const std::string& GetTemplateText() const { return m_strText; }
    int GetPaintCount() const { return m_nPaints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_strText;
    CPerDatabase* m_pDatabase = nullptr;
    int m_nPaints = 0;
};

// A frame that keeps its first child a fixed number of pixels inside its edges.
class InsetFrame : public QFrame {
public:
    explicit InsetFrame(int inset, QWidget* parent = nullptr) : QFrame(parent), m_nInset(inset) {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_nInset;
};

}  // namespace qx::filemanager

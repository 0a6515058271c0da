#pragma once
#include <QPointer>
#include <QWidget>

class CTreeDialog;

// The tree control's window. Without a tree dialog it draws the placeholder: white,
// a black frame and "Arbolix" in the middle. With one, the dialog fills it, and the
// first drawing sets the dialog's column widths from its width.
class CArbolixWidget : public QWidget {
public:
    explicit CArbolixWidget(QWidget* parent = nullptr);

    void SetTreeDialog(CTreeDialog* dialog);
    CTreeDialog* GetTreeDialog() const { return m_pTreeDialog.data(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitTreeDialog();

    QPointer<CTreeDialog> m_pTreeDialog;
};

#pragma once
#include <QWidget>

// A placeholder static that draws nothing: a dialog keeps a text in it (its window text)
// for a button or picture drawn elsewhere.
class CButtonText : public QWidget {
public:
    explicit CButtonText(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

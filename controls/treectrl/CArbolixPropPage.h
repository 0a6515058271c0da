#pragma once
#include <QWidget>

// The control's property page (dialog 200, "Allgemein"): empty, nothing to exchange.
class CArbolixPropPage : public QWidget {
public:
    static constexpr int kTemplateId = 200;
    explicit CArbolixPropPage(QWidget* parent = nullptr);
};

#include "app/ui/controls/ComboDropHeight.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QString>
#include <QVariant>
#include <algorithm>

namespace qx::appui {
namespace {

const char* const kRowsProperty = "qxDropRows";

// Sizes the list's popup whenever it shows: Qt sizes it by its own rules first.
class DropRowsFilter final : public QObject {
public:
    explicit DropRowsFilter(QComboBox& combo) : QObject(&combo), m_combo(combo)
    {
        setObjectName(QStringLiteral("qxDropRowsFilter"));
    }

    void Watch()
    {
        QWidget* popup = m_combo.view()->parentWidget();
        if (popup == m_pPopup)
            return;
        if (m_pPopup)
            m_pPopup->removeEventFilter(this);
        m_pPopup = popup;
        if (popup)
            popup->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_pPopup && event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        const int rows = GetDropRows(m_combo);
        QAbstractItemView* view = m_combo.view();
        const int rowHeight = m_combo.count() > 0 ? view->sizeHintForRow(0) : view->fontMetrics().height();
        if (rows <= 0 || rowHeight <= 0 || !m_pPopup)
            return;
        // Its frame and scroll bar may change with its height: twice.
        for (int pass = 0; pass < 2; ++pass) {
            const int missing = rows * rowHeight - view->viewport()->height();
            if (missing == 0)
                break;
            m_pPopup->resize(m_pPopup->width(), m_pPopup->height() + missing);
        }
    }

    QComboBox& m_combo;
    QPointer<QWidget> m_pPopup;
};

// Every combo box's list drops down below its field: the answer a style sheet of
// "combobox-popup: 0" gives, without a sheet on each combo box (a sheet builds the box's
// popup at once, where Qt otherwise builds it when it first opens).
class DropDownListStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

QStyle* MakeDropDownListStyle(QStyle* base)
{
    return new DropDownListStyle(base);
}

void UseDropDownList(QComboBox& combo)
{
    // Under the program's style the list drops down already.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    if (combo.style()->styleHint(QStyle::SH_ComboBox_Popup, &option, &combo) == 0)
        return;
    static const QString kDropDown = QStringLiteral("combobox-popup: 0;");
    const QString sheet = combo.styleSheet();
    if (!sheet.contains(kDropDown))
        combo.setStyleSheet(sheet.isEmpty() ? kDropDown : sheet + QLatin1Char('\n') + kDropDown);
}

void SetDropRows(QComboBox& combo, int rows)
{
    rows = std::max(rows, 1);
    UseDropDownList(combo);
    combo.setProperty(kRowsProperty, rows);
    combo.setMaxVisibleItems(rows);
    auto* filter = dynamic_cast<DropRowsFilter*>(
        combo.findChild<QObject*>(QStringLiteral("qxDropRowsFilter"), Qt::FindDirectChildrenOnly));
    if (!filter)
        filter = new DropRowsFilter(combo);
    filter->Watch();
}

int GetDropRows(const QComboBox& combo)
{
    return combo.property(kRowsProperty).toInt();
}

}  // namespace qx::appui

bool SetComboDropHeight(QWidget* dialog, int comboId, int rows)
{
    auto* combo = dialog ? dialog->findChild<QComboBox*>(QString::number(comboId)) : nullptr;
    if (!combo)
        return false;
    const int count = combo->count();
    if (rows < 0)
        rows = count;
    rows = std::min(rows, count + 1);
    qx::appui::SetDropRows(*combo, rows);
    return true;
}

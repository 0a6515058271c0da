/*
 * Measures text with Qt in pixels and converts to twips, rounding a fraction up: 10.01 px at 96
 * dpi gives 151.
 */
#include "jobrix/ui/QtTextMeasurer.h"

#include <QFontMetricsF>
#include <cmath>

#include "jobrix/ui/Twips.h"
#include "uikit/QtText.h"

namespace qx::jobrix::ui {

int QtTextMeasurer::TextWidth(std::string_view utf8) const {
    const QFontMetricsF metrics(m_font);
    return static_cast<int>(std::ceil(PxToTwips(metrics.horizontalAdvance(qx::ui::ToQString(utf8)), m_dpi)));
}

}  // namespace qx::jobrix::ui

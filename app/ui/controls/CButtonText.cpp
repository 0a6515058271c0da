/*
 * Painting is replaced by an empty body, so the window text is held but not shown.
 */
#include "app/ui/controls/CButtonText.h"

CButtonText::CButtonText(QWidget* parent) : QWidget(parent) {}

void CButtonText::paintEvent(QPaintEvent*) {}

#pragma once
#include <string_view>

#include "uikit/DeviceContext.h"

class CPerDatabase;
class CSysFontPool;
class CTemplate;

// Templates painted into dialogs through the fitted preview device.

// Builds a template from UTF-8 template text over the database (and the font pool, when
// given), scales it by 0.01, measures it and draws it fitted into the context's window.
// Serial-number fields show the value serialStep steps on (0: the current value).
// Text that does not build throws PPersistent::Exception and paints nothing.
void DrawTemplateToWindowDC(qx::ui::DeviceContext& dc, std::string_view text, CPerDatabase* database,
                            CSysFontPool* fontPool, int serialStep);

// Draws a template for a preview: built first (a template that does not build is not
// drawn), then drawn fitted into the context's window with a parameter set of one default
// Nd:YAG parameter of the template's database and default drawing options.
void DrawTemplatePreview(qx::ui::DeviceContext& dc, CTemplate& templ);

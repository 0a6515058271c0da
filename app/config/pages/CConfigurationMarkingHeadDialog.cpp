#include "app/config/pages/CConfigurationMarkingHeadDialog.h"

#include "app/ui/controls/DialogTemplate.h"

namespace {
constexpr qx::appui::DialogTemplate kHeadTemplate{0, 405, 254, {}, "MS Shell Dlg", 8};
}

CConfigurationMarkingHeadDialog::CConfigurationMarkingHeadDialog() : CConfigurationPage(kTemplateId, kHeadTemplate) {}

CConfigurationMarkingHeadDialog::~CConfigurationMarkingHeadDialog() = default;

bool CConfigurationMarkingHeadDialog::ApplyIfEnabled()
{
    return true;
}

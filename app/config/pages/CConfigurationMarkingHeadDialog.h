#pragma once
#include "app/config/pages/CConfigurationPage.h"

// "Markierkopf": the marking head of the system.
class CConfigurationMarkingHeadDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 5600;

    CConfigurationMarkingHeadDialog();
    ~CConfigurationMarkingHeadDialog() override;

    bool HasChanges() const override { return m_bChanged; }
    // Applies when "Übernehmen" is enabled; always true.
    bool ApplyIfEnabled();

private:
    bool m_bChanged = false;
};

/*
 * Sets up global state for dialog tests, a data root and an application profile, for the life of a
 * scope object, and offers helpers to type into and read controls.
 */
#include "tests/app/ui/dialogs/DialogsTestSupport.h"

#include <QTest>

#include "app/screen/DeviceColours.h"
#include "core/persist/PathHelpers.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"

namespace qx::test {

ScopedDataRoot::ScopedDataRoot()
{
    qx::SetDataRoot(m_root.path().string());
}

ScopedDataRoot::~ScopedDataRoot()
{
    qx::SetDataRoot({});
}

std::string ScopedDataRoot::Temp() const
{
    std::string temp;
    GetTempDirectory(temp);
    return temp;
}

ScopedUnit::ScopedUnit(int unit)
{
    m_profile.WriteProfileInt("Unit", "Unit", unit);
    SetAppProfile(&m_profile);
}

ScopedUnit::~ScopedUnit()
{
    // The profile was registered by address, so the pointer is cleared here, before the member
    // m_profile is destroyed.
    SetAppProfile(nullptr);
}

void TypeInto(QLineEdit& edit, const char* text)
{
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

std::string TextOf(const QWidget* control)
{
    return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string();
}

}  // namespace qx::test

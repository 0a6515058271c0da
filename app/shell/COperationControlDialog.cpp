#include "app/shell/COperationControlDialog.h"

#include "platform/ui/ScaleLayout.h"

bool COperationControlDialog::s_bStatePosted = true;
bool COperationControlDialog::s_bCountersPending = true;

namespace {
constexpr qx::appui::DialogTemplate kControlTemplate{0, 353, 202, {}, "MS Shell Dlg", 8};
}

COperationControlDialog::COperationControlDialog(QWidget* parent) : CUnicodeDialog(kControlTemplate, parent) {}
COperationControlDialog::~COperationControlDialog() = default;


void COperationControlDialog::Initialize()
{ }

void COperationControlDialog::OnConnected()
{ }

void COperationControlDialog::OnDisconnected()
{ }

void COperationControlDialog::Refresh()
{ }

void COperationControlDialog::OnStateChanged(const std::string& state)
{ }

void COperationControlDialog::MapStateText(const std::string& state)
{ }

void COperationControlDialog::UpdateStateDisplay()
{ }

bool COperationControlDialog::IsPilotMarkingPossible()
{ return false; }

void COperationControlDialog::UpdateLaserMaskControls()
{ }

void COperationControlDialog::ReadLaserMask()
{ }

void COperationControlDialog::OnLaserPropertyChanged(const std::string& name, const std::string& value)
{ }

void COperationControlDialog::SwitchOffPilotLaser()
{ }

void COperationControlDialog::OnLaserCheck()
{ }

void COperationControlDialog::OnPilotCheck()
{ }

void COperationControlDialog::OnApplyLaserMask()
{ }

void COperationControlDialog::OnStart()
{ }

void COperationControlDialog::OnStop()
{ }

void COperationControlDialog::OnJobChanged(const std::string& job, bool updateVariables)
{ }

void COperationControlDialog::ShowJobPreview(bool updateVariables)
{ }

void COperationControlDialog::UpdateMarkingTime()
{ }

int COperationControlDialog::GetMarkingTimeMs()
{ return 0; }

void COperationControlDialog::GetActualTemplateName(std::string& name)
{ }

void COperationControlDialog::OnCounterChanged(std::int32_t global, std::int32_t print, std::int32_t product, std::int32_t lot,
                          std::int32_t lotSize)
{ }

void COperationControlDialog::ReadCounters()
{ }

void COperationControlDialog::ToggleLotRows()
{ }

void COperationControlDialog::OnResetCounter(int id)
{ }

void COperationControlDialog::OnAdjustCounter(int id)
{ }

void COperationControlDialog::OnApplyLotSize()
{ }

void COperationControlDialog::OnCancelLotSize()
{ }

void COperationControlDialog::OnLotSizeChanged()
{ }

void COperationControlDialog::OnServiceButton()
{ }

void COperationControlDialog::AdviseEvents()
{ }

std::u16string COperationControlDialog::FormatMarkingTime(std::string_view value)
{ return u" "; }

bool COperationControlDialog::ParseMarkingTimeMs(std::string_view value, long long& ms)
{ return false; }

std::string COperationControlDialog::AbbreviateName(const std::string& name)
{ return {}; }

int COperationControlDialog::StateCode(std::string_view state, int previous)
{ return previous; }

qx::ui::Brush COperationControlDialog::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{ return CUnicodeDialog::OnCtlColor(dc, control, kind); }

bool COperationControlDialog::OnInitDialog()
{ return false; }

bool COperationControlDialog::OnCommand(int id)
{ return false; }

bool COperationControlDialog::OnControlNotify(int id, int code)
{ return false; }

void COperationControlDialog::showEvent(QShowEvent* event)
{ }

void COperationControlDialog::hideEvent(QHideEvent* event)
{ }

void COperationControlDialog::paintEvent(QPaintEvent* event)
{ }

void COperationControlDialog::OnShowWindow(bool show)
{ }

void COperationControlDialog::ApplyAccessLevel()
{ }

void COperationControlDialog::UpdateControlsFromMembers()
{ }

void COperationControlDialog::UpdateMembersFromControls()
{ }

void COperationControlDialog::ShowLamp(int id, bool show)
{ }

void COperationControlDialog::UpdateServiceButton()
{ }

void COperationControlDialog::SetValueText(int id, const std::string& utf8)
{ }

bool COperationControlDialog::GetLaserProperty(std::string_view name, std::string& value)
{ return false; }

bool COperationControlDialog::SetLaserProperty(std::string_view name, const std::string& value)
{ return false; }

void COperationControlDialog::OnLaserEvent(qx::DispId id, const std::vector<qx::Variant>& args)
{ }

std::string COperationControlDialog::FirstJobOfList()
{ return {}; }

int COperationControlDialog::Mode() const
{ return 0; }

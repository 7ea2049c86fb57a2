#include "dovrel/dialogs/HobriskDiagnosticsDlg.h"

#include <utility>

namespace {

struct Text {
  UINT id;
  const wchar_t* text;
};

// Headings and indicators with their texts, the indicators in the order of the radio and check
// id lists.
constexpr Text kHeadings[] = {
    {16152, L"Laser Height:"}, {16153, L"Laser Level"}, {16154, L"Laser Mode"}, {16151, L"Buzzer"}, {16009, L"Battery"}};
constexpr Text kRadios[] = {
    {15977, L"Upper out of range"}, {15976, L"Upper 4"}, {15975, L"Upper 3"}, {15974, L"Upper 2"},
    {15973, L"Upper 1"}, {15965, L"Centered"}, {15966, L"Lower 1"}, {15967, L"Lower 2"}, {15968, L"Lower 3"},
    {15969, L"Lower 4"}, {15970, L"Lower out of range"}, {15971, L"No Laser"}, {15972, L"Unknown"},
    {15979, L"Mode 1"}, {15980, L"Mode 2"}, {15981, L"Mode 3"}, {15982, L"Mode 4"}, {15983, L"Unknown"},
    {15954, L"Off"}, {15953, L"Low"}, {15952, L"Loud"}, {15955, L"Unknown"},
    {15947, L"Low"}, {15946, L"Less"}, {15948, L"Normal"}, {15949, L"Unknown"}};
constexpr Text kChecks[] = {{15216, L"On Laser"}, {15190, L"LCD On"},      {15191, L"LED On"},
                            {15180, L"Hi Alert"}, {15163, L"Battery Low"}, {15162, L"Backlight On"}};

template <std::size_t N> std::array<UINT, N> Ids(const Text (&texts)[N])
{
  std::array<UINT, N> ids{};
  for (std::size_t i = 0; i < N; ++i)
    ids[i] = texts[i].id;
  return ids;
}

} // namespace

BEGIN_MESSAGE_MAP(CHobriskDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CHobriskDiagnosticsDlg::CHobriskDiagnosticsDlg(CHalvexHobrisk* receiver, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_pReceiver(receiver)
{
}

CHobriskDiagnosticsDlg::CHobriskDiagnosticsDlg(ILaserSensor* sensor, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_pLaserSensor(sensor)
{
}

CHobriskDiagnosticsDlg::CHobriskDiagnosticsDlg(vendrak::CHobriskSensor* sensor, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_pHubSensor(sensor)
{
}

const std::array<UINT, CHobriskDiagnosticsDlg::kRadioCount>& CHobriskDiagnosticsDlg::RadioIds()
{
  static const auto ids = Ids(kRadios);
  return ids;
}

const std::array<UINT, CHobriskDiagnosticsDlg::kCheckCount>& CHobriskDiagnosticsDlg::CheckIds()
{
  static const auto ids = Ids(kChecks);
  return ids;
}

void CHobriskDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, kLaserHeight, m_laserHeight);
  for (std::size_t i = 0; i < kRadioCount; ++i)
    DDX_Control(pDX, static_cast<int>(kRadios[i].id), m_radios[i]);
  for (std::size_t i = 0; i < kCheckCount; ++i)
    DDX_Control(pDX, static_cast<int>(kChecks[i].id), m_checks[i]);
}

BOOL CHobriskDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const Text& t : kHeadings)
    SetDlgItemText(t.id, t.text);
  for (const Text& t : kRadios)
    SetDlgItemText(t.id, t.text);
  for (const Text& t : kChecks)
    SetDlgItemText(t.id, t.text);
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CHobriskDiagnosticsDlg::ClearIndicators()
{
  for (VU21RadioButton& r : m_radios)
    if (r.GetSafeHwnd())
      r.SetCheck(BST_UNCHECKED);
  for (VU21CheckBox& c : m_checks)
    if (c.GetSafeHwnd())
      c.SetCheck(BST_UNCHECKED);
}

void CHobriskDiagnosticsDlg::SetData()
{
  ClearIndicators();
}

void CHobriskDiagnosticsDlg::SetDataDostrel()
{
  ClearIndicators();
}

void CHobriskDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id != kRefreshTimer) {
    VU21TabDialog::OnTimer(id);
    return;
  }
  if (m_pHubSensor)
    SetDataDostrel();
  UpdateData(FALSE);
}

void CHobriskDiagnosticsDlg::OnDestroy()
{
  KillTimer(kRefreshTimer);
  VU21TabDialog::OnDestroy();
}

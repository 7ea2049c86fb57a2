#include "rigvane/excavators/KomatsuDiagnosticsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "platform/mfc/DataExchange.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>

namespace komatsu_diagnostics {

int Thousandths(double value)
{
  if (value == 2e-308 || !std::isfinite(value))
    return kNoValue;
  const double scaled = std::trunc(value * 1000.0);
  if (scaled >= static_cast<double>(INT_MAX) || scaled <= static_cast<double>(INT_MIN))
    return kNoValue;
  return static_cast<int>(scaled);
}

const wchar_t* ErrorText(int status)
{
  switch (status) {
  case 0:
    return L"Normal";
  case 1:
    return L"Cylinder stroke reading abnormal";
  case 2:
    return L"Komatsu CAN communication abnormal";
  case 3:
    return L"Machine trouble";
  default:
    return L"";
  }
}

const wchar_t* CylinderText(int cylinder)
{
  switch (cylinder) {
  case 0:
    return L"Normal";
  case 1:
    return L"Lift cylinder";
  case 2:
    return L"Tilt cylinder";
  case 3:
    return L"Angle cylinder";
  default:
    return L"";
  }
}

} // namespace komatsu_diagnostics

using namespace komatsu_diagnostics;

IMPLEMENT_DYNCREATE(CKomatsuDiagnosticsDlg, CExcavatorRefreshedTab)

CKomatsuDiagnosticsDlg::CKomatsuDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_receiver(receiver)
{
  Show(KomatsuReceiverReadout{});
}

CKomatsuDiagnosticsDlg::CKomatsuDiagnosticsDlg() : CKomatsuDiagnosticsDlg(nullptr, nullptr) {}

CKomatsuDiagnosticsDlg::~CKomatsuDiagnosticsDlg() = default;

void CKomatsuDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  for (std::size_t i = 0; i < kReals.size(); ++i)
    DDX_RealControl(pDX, static_cast<int>(kReals[i]), m_reals[i]);
  for (std::size_t i = 0; i < kBody.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kBody[i]), m_body[i]);
  DDX_IntegerControl(pDX, kErrorCode, m_errorCode);
  DDX_DescriptionControl(pDX, kErrorText, m_errorText);
  DDX_IntegerControl(pDX, kCylinderCode, m_cylinderCode);
  DDX_DescriptionControl(pDX, kCylinderText, m_cylinderText);
  DDX_IntegerControl(pDX, kAlarm, m_alarm);
  DDX_IntegerControl(pDX, kBladeType, m_bladeType);
  DDX_IntegerControl(pDX, kTableIndex, m_index);
  DDX_IntegerControl(pDX, kTableValue, m_value);
  if (pDX && !pDX->m_bSaveAndValidate)
    for (std::size_t i = 0; i < kFlags.size(); ++i)
      CheckDlgButton(static_cast<int>(kFlags[i]), m_flags[i] ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CKomatsuDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  CString left, right;
  left.LoadString(13568);
  right.LoadString(13848);
  for (UINT id : {14423, 14424, 14425, 14426})
    SetDlgItemText(static_cast<int>(id), left);
  for (UINT id : {14586, 14587, 14588, 14589})
    SetDlgItemText(static_cast<int>(id), right);
  {
    std::lock_guard hold(m_tableLock);
    m_table.clear();
    if (m_receiver)
      m_receiver->GetVodozoriBladeCalibration(m_table);
  }
  m_tableIndex = 0;
  ShowTableEntry();
  UpdateData(FALSE);
  StartRefresh(false);
  return TRUE;
}

void CKomatsuDiagnosticsDlg::ShowTableEntry()
{
  std::lock_guard hold(m_tableLock);
  m_index.SetValue(m_tableIndex);
  const auto found = m_table.find(m_tableIndex);
  m_value.SetValue(found == m_table.end() ? kNoValue : Thousandths(found->second));
}

void CKomatsuDiagnosticsDlg::Show(const KomatsuReceiverReadout& r)
{
  const std::array<double, 9> reals = {r.apc[0],  r.apc[1],   r.apc[2],   r.left[0], r.left[1],
                                       r.left[2], r.right[0], r.right[1], r.right[2]};
  for (std::size_t i = 0; i < reals.size(); ++i)
    m_reals[i].SetValue(reals[i]);
  for (std::size_t point = 0; point < 4; ++point) {
    for (std::size_t k = 0; k < 3; ++k)
      m_body[4 * point + k].SetValue(Thousandths(r.body[point][k]));
    m_body[4 * point + 3].SetValue(Thousandths(r.scalars[point]));
  }
  m_errorCode.SetValue(r.errorStatus);
  m_errorText.SetValue(ErrorText(r.errorStatus));
  m_cylinderCode.SetValue(r.cylinder);
  m_cylinderText.SetValue(CylinderText(r.cylinder));
  m_alarm.SetValue(r.alarm);
  m_bladeType.SetValue(r.bladeType);
  m_flags = r.flags;
}

void CKomatsuDiagnosticsDlg::Tick()
{
  if (m_receiver) {
    KomatsuReceiverReadout r;
    geo_vector idlerLeft{}, idlerRight{}, sprocketLeft{}, sprocketRight{}, apc{}, left{}, right{};
    double shoeWidth = 0.0;
    m_receiver->GetVodozoriBodyData(idlerLeft, idlerRight, sprocketLeft, sprocketRight, r.scalars[0],
                                    r.scalars[1], r.scalars[2], r.scalars[3], shoeWidth);
    r.scalars[4] = shoeWidth; // read, not shown
    bool flags[5] = {};
    m_receiver->GetVodozoriData(left, right, flags[0], flags[1], flags[2], flags[3], flags[4]);
    m_receiver->GetBodyAPC(apc);
    m_receiver->GetVodozoriErrorStatus(r.errorStatus, r.cylinder, r.alarm);
    r.bladeType = m_receiver->GetVodozoriBladeType();
    const auto triple = [](const geo_vector& v) { return std::array<double, 3>{v.x, v.y, v.z}; };
    r.apc = triple(apc);
    r.left = triple(left);
    r.right = triple(right);
    r.body = {triple(idlerLeft), triple(idlerRight), triple(sprocketLeft), triple(sprocketRight)};
    for (std::size_t i = 0; i < 5; ++i)
      r.flags[i] = flags[i];
    Show(r);
    // The table again, as the receiver holds it now.
    std::lock_guard hold(m_tableLock);
    m_receiver->GetVodozoriBladeCalibration(m_table);
  }
  ShowTableEntry();
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

double CKomatsuDiagnosticsDlg::Real(UINT id) const
{
  for (std::size_t i = 0; i < kReals.size(); ++i)
    if (kReals[i] == id)
      return m_reals[i].Value();
  return 2e-308;
}

int CKomatsuDiagnosticsDlg::Integer(UINT id) const
{
  for (std::size_t i = 0; i < kBody.size(); ++i)
    if (kBody[i] == id)
      return m_body[i].Value();
  switch (id) {
  case kErrorCode:
    return m_errorCode.Value();
  case kCylinderCode:
    return m_cylinderCode.Value();
  case kAlarm:
    return m_alarm.Value();
  case kBladeType:
    return m_bladeType.Value();
  case kTableIndex:
    return m_index.Value();
  case kTableValue:
    return m_value.Value();
  default:
    return kNoValue;
  }
}

CString CKomatsuDiagnosticsDlg::Description(UINT id) const
{
  return id == kErrorText      ? CString(m_errorText.Value())
         : id == kCylinderText ? CString(m_cylinderText.Value())
                               : CString();
}

bool CKomatsuDiagnosticsDlg::Checked(UINT id) const
{
  for (std::size_t i = 0; i < kFlags.size(); ++i)
    if (kFlags[i] == id)
      return m_flags[i];
  return false;
}

#include "rigvane/excavators/ExcavatorCalibrationDiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"
#include "rigvane/excavators/Excavator.h"

#include <climits>

namespace excavator_calibration_tab {
namespace {

constexpr double kUnset = 2e-308;

CString TwoHexDigits(int value)
{
  CString text;
  text.Format(L"%02x", value);
  return text;
}

} // namespace
} // namespace excavator_calibration_tab

using namespace excavator_calibration_tab;

IMPLEMENT_DYNCREATE(CExcavatorCalibrationDiagnosticsDlg, CExcavatorRefreshedTab)

BEGIN_MESSAGE_MAP(CExcavatorCalibrationDiagnosticsDlg, CExcavatorRefreshedTab)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorCalibrationDiagnosticsDlg::CExcavatorCalibrationDiagnosticsDlg(CExcavator* excavator,
                                                                         VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_excavator(excavator)
{
  m_shownDistances.fill(kUnset);
  m_shownValues.fill(kUnset);
}

CExcavatorCalibrationDiagnosticsDlg::CExcavatorCalibrationDiagnosticsDlg()
    : CExcavatorCalibrationDiagnosticsDlg(nullptr, nullptr)
{
}

CExcavatorCalibrationDiagnosticsDlg::~CExcavatorCalibrationDiagnosticsDlg() = default;

std::wstring CExcavatorCalibrationDiagnosticsDlg::TabName()
{
  CString name;
  return name.LoadString(kTitle) ? std::wstring(name.GetString()) : std::wstring(L"Calibration");
}

void CExcavatorCalibrationDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  for (std::size_t i = 0; i < kDistances.size(); ++i)
    DDX_VerticalDistanceControl(pDX, static_cast<int>(kDistances[i]), m_distances[i]);
  DDX_IntegerControl(pDX, kFirst, m_first);
  for (std::size_t i = 0; i < kHex.size(); ++i)
    DDX_DescriptionControl(pDX, static_cast<int>(kHex[i]), m_hex[i]);
  DDX_BearingControl(pDX, kValues[0], m_bearings[0]);
  DDX_VerticalDistanceControl(pDX, kValues[1], m_height);
  for (std::size_t i = 2; i < kValues.size(); ++i)
    DDX_BearingControl(pDX, static_cast<int>(kValues[i]), m_bearings[i - 1]);
}

BOOL CExcavatorCalibrationDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  m_picture.Load(*this);
  const CSiteParameters* site = CSiteParameters::Instance();
  m_slew = m_slewForTest ? *m_slewForTest : site && site->Slew();
  if (!m_slew) {
    std::vector<UINT> hidden = {kFirst};
    hidden.insert(hidden.end(), kHex.begin(), kHex.end());
    hidden.insert(hidden.end(), kValues.begin(), kValues.end());
    for (UINT id : hidden)
      if (CWnd* field = GetDlgItem(static_cast<int>(id)))
        field->ShowWindow(SW_HIDE);
  }
  StartRefresh(false);
  return TRUE;
}

void CExcavatorCalibrationDiagnosticsDlg::Tick()
{
  // Read between two event passes: the pass moves the body frame and the attachment's points.
  ExcavatorCalibrationReadout read;
  if (m_excavator)
    m_excavator->ReadCalibrationBetweenPasses(read, m_slew);
  m_shownDistances = {read.horizontal, read.vertical, read.slope};
  for (std::size_t i = 0; i < m_distances.size(); ++i)
    m_distances[i].m_value = m_shownDistances[i];
  if (m_slew && m_excavator) {
    const int* n = read.slewInts;
    const double* d = read.slewValues;
    m_first.SetValue(n[0]);
    // The third, second, fourth and fifth integers.
    const int hexOrder[] = {n[2], n[1], n[3], n[4]};
    for (std::size_t i = 0; i < m_hex.size(); ++i)
      m_hex[i].SetValue(TwoHexDigits(hexOrder[i]));
    for (std::size_t i = 0; i < 5; ++i)
      m_shownValues[i] = d[i];
    m_bearings[0].m_value = d[0];
    m_height.m_value = d[1];
    for (std::size_t i = 2; i < 5; ++i)
      m_bearings[i - 1].m_value = d[i];
  }
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CExcavatorCalibrationDiagnosticsDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorCalibrationDiagnosticsDlg::OnDestroy()
{
  m_picture.Release();
  CExcavatorRefreshedTab::OnDestroy();
}

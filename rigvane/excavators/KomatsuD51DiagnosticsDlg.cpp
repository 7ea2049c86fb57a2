#include "rigvane/excavators/KomatsuD51DiagnosticsDlg.h"

#include "platform/mfc/DataExchange.h"

#include <algorithm>

namespace komatsu_d51_diagnostics {
namespace {

constexpr double kUnset = 2e-308;
// Where each value goes: its kind and its place among the edits of the kind.
enum Kind { Angle, Height, Distance, Real, Grade, Bearing };
struct Place {
  Kind kind;
  std::size_t index;
};
constexpr Place kPlaces[15] = {{Angle, 0},  {Angle, 1}, {Height, 0}, {Distance, 0}, {Distance, 1},
                               {Height, 1}, {Angle, 2}, {Angle, 3},  {Bearing, 0},  {Real, 0},
                               {Height, 2}, {Angle, 4}, {Grade, 0},  {Grade, 1},    {Bearing, 1}};
constexpr std::size_t kNegated = 7; // the eighth value is shown with its sign reversed

} // namespace
} // namespace komatsu_d51_diagnostics

using namespace komatsu_d51_diagnostics;

IMPLEMENT_DYNCREATE(CKomatsuD51QelvtoWEDiagnosticsDlg, CExcavatorRefreshedTab)

CKomatsuD51QelvtoWEDiagnosticsDlg::CKomatsuD51QelvtoWEDiagnosticsDlg(CVodozoriDozer* dozer,
                                                                     VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_dozer(dozer)
{
  Show(CVodozoriDozer::D51QelvtoWEData{});
}

CKomatsuD51QelvtoWEDiagnosticsDlg::CKomatsuD51QelvtoWEDiagnosticsDlg()
    : CKomatsuD51QelvtoWEDiagnosticsDlg(nullptr, nullptr)
{
}

CKomatsuD51QelvtoWEDiagnosticsDlg::~CKomatsuD51QelvtoWEDiagnosticsDlg() = default;

void CKomatsuD51QelvtoWEDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  for (std::size_t n = 0; n < kFields.size(); ++n) {
    const int id = static_cast<int>(kFields[n]);
    const Place p = kPlaces[n];
    switch (p.kind) {
    case Angle:
      DDX_VerticalAngleControl(pDX, id, m_angles[p.index]);
      break;
    case Height:
      DDX_VerticalDistanceControl(pDX, id, m_heights[p.index]);
      break;
    case Distance:
      DDX_HorizontalDistanceControl(pDX, id, m_distances[p.index]);
      break;
    case Real:
      DDX_RealControl(pDX, id, m_real);
      break;
    case Grade:
      DDX_GradeControl(pDX, id, m_grades[p.index]);
      break;
    case Bearing:
      DDX_BearingControl(pDX, id, m_bearings[p.index]);
      break;
    }
  }
}

BOOL CKomatsuD51QelvtoWEDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  StartRefresh();
  return TRUE;
}

void CKomatsuD51QelvtoWEDiagnosticsDlg::Show(const CVodozoriDozer::D51QelvtoWEData& data)
{
  for (std::size_t n = 0; n < kFields.size(); ++n) {
    double value = data.values[n];
    if (n == kNegated && value != kUnset)
      value = -value;
    m_shown[n] = value;
    const Place p = kPlaces[n];
    switch (p.kind) {
    case Angle:
      m_angles[p.index].m_value = value;
      break;
    case Height:
      m_heights[p.index].m_value = value;
      break;
    case Distance:
      m_distances[p.index].m_value = value;
      break;
    case Real:
      m_real.SetValue(value);
      break;
    case Grade:
      m_grades[p.index].m_value = value;
      break;
    case Bearing:
      m_bearings[p.index].m_value = value;
      break;
    }
  }
}

void CKomatsuD51QelvtoWEDiagnosticsDlg::Tick()
{
  if (m_dozer)
    Show(m_dozer->GetD51QelvtoWEData());
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

double CKomatsuD51QelvtoWEDiagnosticsDlg::Value(UINT id) const
{
  const auto found = std::find(kFields.begin(), kFields.end(), id);
  return found == kFields.end() ? kUnset : m_shown[static_cast<std::size_t>(found - kFields.begin())];
}

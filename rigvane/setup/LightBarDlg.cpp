#include "rigvane/setup/LightBarDlg.h"

#include "dovrel/implement/FixedBlade.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

using namespace light_bar;

BEGIN_MESSAGE_MAP(CLightBarDlg, VU21GenericDlg)
ON_CBN_SELENDOK(light_bar::kIdList, &CLightBarDlg::OnSelendokId)
ON_CONTROL_RANGE(BN_CLICKED, light_bar::kFirstBox, light_bar::kLastBox, &CLightBarDlg::OnBoxClicked)
ON_BN_CLICKED(light_bar::kSearch, &CLightBarDlg::OnSearch)
ON_BN_CLICKED(light_bar::kIdentify, &CLightBarDlg::OnIdentify)
ON_BN_CLICKED(CLightBarDlg::kOk, &CLightBarDlg::OnOK)
ON_BN_CLICKED(CLightBarDlg::kCancel, &CLightBarDlg::OnCancel)
ON_NOTIFY(UDN_DELTAPOS, light_bar::kPatternSpin, &CLightBarDlg::OnDeltaPosPattern)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLightBarDlg::CLightBarDlg(CWnd* parent, UINT option)
    : VU21GenericDlg(IDD, parent, option), m_implementName(CFixedBlade::StaticIdentifier())
{
}

CLightBarDlg::~CLightBarDlg() = default;

LightBarEntry CLightBarDlg::FreshEntry()
{
  LightBarEntry entry;
  XMLLightBar& s = entry.settings;
  s.LateralOffset = s.Extents = s.Deadband = 0.0;
  s.Extents2DSlope = s.Deadband2DSlope = s.Extents2DElevation = s.Deadband2DElevation = 0.0;
  s.ColorPattern = 0;
  s.Centred = true;
  s.Inverted = s.IsAutoLeft = s.IsAutoRight = s.Is2DLeft = s.Is2DRight = false;
  return entry;
}

void CLightBarDlg::AddGuidanceSource(const CString& name, UINT textId, const std::array<double, 10>& steps)
{
  m_sources.push_back(LightBarGuidanceSource::Make(name, textId, steps));
}

void CLightBarDlg::SetLightBars(const std::vector<LightBarEntry>& entries)
{
  m_lightBars.clear();
  for (const LightBarEntry& entry : entries)
    m_lightBars[entry.settings.ID] = entry;
}

void CLightBarDlg::GetLightBars(std::vector<LightBarEntry>& entries) const
{
  entries.clear();
  for (const auto& [id, entry] : m_lightBars)
    entries.push_back(entry);
}

void CLightBarDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  m_controls.Exchange(dx);
}

BOOL CLightBarDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_controls.Initialise(*this, &m_sources);
  FillIdList();
  m_controls.ShowGroups(!m_hide2D, !m_hideAuto, !m_hideExtraLabel);
  SetOKCancelButtons(kOk, kCancel);
  CString title = gnss_page::Text(kTitleText);
  SetTitle(kTitle, title);
  UpdateData(FALSE);
  return TRUE;
}

void CLightBarDlg::FillIdList()
{
  VU21ComboBox& ids = m_controls.m_ids;
  CString remembered;
  ids.GetWindowText(remembered);
  ids.ResetContent();
  for (const auto& [id, entry] : m_lightBars) {
    const long number = IdNumber(id);
    if (number != 0 && ids.FindString(-1, id) == CB_ERR)
      ids.AddString(id, 0, static_cast<DWORD>(number));
  }
  if (ids.SelectString(-1, remembered) == CB_ERR)
    ids.SetCurSel(0);
  LoadShown();
  UpdateData(FALSE);
}

void CLightBarDlg::LoadShown()
{
  VU21ComboBox& ids = m_controls.m_ids;
  CString shown;
  if (ids.GetCurSel() >= 0)
    ids.GetLBText(ids.GetCurSel(), shown);
  const auto found = m_lightBars.find(shown);
  const LightBarEntry entry = found != m_lightBars.end() ? found->second : FreshEntry();
  m_controls.Show(*this, entry.settings);
  m_currentId = entry.settings.ID;
}

void CLightBarDlg::SaveCurrent()
{
  if (m_currentId.IsEmpty())
    return;
  const auto found = m_lightBars.find(m_currentId);
  LightBarEntry entry = found != m_lightBars.end() ? found->second : FreshEntry();
  entry.settings.ID = m_currentId;
  if (!m_controls.Take(entry.settings, SaveRules{m_implementName, m_hide2D, m_hideAuto}))
    m_lightBars.erase(m_currentId);
  else
    m_lightBars[m_currentId] = entry;
}

void CLightBarDlg::OnSelendokId()
{
  SaveCurrent();
  LoadShown();
}

void CLightBarDlg::OnSearch()
{
  SaveCurrent();
  FillIdList();
  LoadShown();
}

void CLightBarDlg::OnOK()
{
  UpdateData(TRUE);
  SaveCurrent();
  EndDialog(IDOK);
}

void CLightBarDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CLightBarDlg::OnBoxClicked(UINT id)
{
  m_controls.BoxClicked(*this, id);
}

void CLightBarDlg::OnDeltaPosPattern(NMHDR* header, LRESULT* result)
{
  m_controls.SpinChanged(*this, header);
  *result = 0;
}

void CLightBarDlg::OnPaint()
{
  VU21GenericDlg::OnPaint();
  CClientDC dc(this);
  m_controls.Paint(dc);
}

void CLightBarDlg::OnDestroy()
{
  m_controls.Release();
  VU21GenericDlg::OnDestroy();
}

#include "rigvane/setup/LightBarWizardDlg.h"

#include "dovrel/implement/FixedBlade.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/CommCtrl.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"

namespace lightbarpage {

// Records read when the ID list is filled, at most: a bound against a file that never ends.
constexpr int kMaximumRecords = 10000;

} // namespace lightbarpage

using namespace light_bar;
using namespace lightbarpage;

IMPLEMENT_DYNCREATE(CLightBarWizardDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CLightBarWizardDlg, CRigvanePage)
ON_CBN_SELENDOK(light_bar::kIdList, &CLightBarWizardDlg::OnSelendokId)
ON_CONTROL_RANGE(BN_CLICKED, light_bar::kFirstBox, light_bar::kLastBox, &CLightBarWizardDlg::OnBoxClicked)
ON_BN_CLICKED(light_bar::kSearch, &CLightBarWizardDlg::OnSearch)
ON_BN_CLICKED(light_bar::kIdentify, &CLightBarWizardDlg::OnIdentify)
ON_NOTIFY(UDN_DELTAPOS, light_bar::kPatternSpin, &CLightBarWizardDlg::OnDeltaPosPattern)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLightBarWizardDlg::CLightBarWizardDlg() : CRigvanePage(IDD), m_implementName(CFixedBlade::StaticIdentifier())
{
}

CLightBarWizardDlg::~CLightBarWizardDlg() = default;

void CLightBarWizardDlg::AddGuidanceSource(const CString& name, UINT textId,
                                           const std::array<double, 10>& steps)
{
  m_sources.push_back(LightBarGuidanceSource::Make(name, textId, steps));
}

void CLightBarWizardDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  m_controls.Exchange(dx);
}

BOOL CLightBarWizardDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  m_controls.Initialise(*this, &m_sources);
  return TRUE;
}

BOOL CLightBarWizardDlg::OnSetActive()
{
  FillIdList();
  m_controls.ShowGroups(!m_hide2D, !m_hideAuto, true);
  gnss_page::SetSheetTitle(*this, kTitleText);
  return CRigvanePage::OnSetActive();
}

BOOL CLightBarWizardDlg::OnKillActive()
{
  SaveCurrent();
  return CRigvanePage::OnKillActive();
}

void CLightBarWizardDlg::FillIdList()
{
  VU21ComboBox& ids = m_controls.m_ids;
  CString remembered;
  ids.GetWindowText(remembered);
  ids.ResetContent();
  for (int index = 0; m_xml && index < kMaximumRecords; ++index) {
    XMLLightBar record;
    if (!m_xml->ExtractRecord(record, index))
      break;
    const long number = IdNumber(record.ID);
    if (number != 0 && ids.FindStringExact(-1, record.ID) == CB_ERR)
      ids.AddString(record.ID, 0, static_cast<DWORD>(number));
  }
  const int found = ids.FindStringExact(-1, remembered);
  ids.SetCurSel(found != CB_ERR ? found : 0);
  LoadSelected();
  UpdateData(FALSE);
}

void CLightBarWizardDlg::LoadSelected()
{
  VU21ComboBox& ids = m_controls.m_ids;
  CString id;
  if (ids.GetCurSel() >= 0)
    ids.GetLBText(ids.GetCurSel(), id);
  XMLLightBar record;
  record.ID = id;
  if (id.IsEmpty() || !m_xml || !m_xml->ExtractRecord(record)) {
    record = XMLLightBar();
    record.ID = id;
  }
  m_controls.Show(*this, record);
  m_currentId = id;
}

void CLightBarWizardDlg::SaveCurrent()
{
  if (m_currentId.IsEmpty() || !m_xml)
    return;
  XMLLightBar record;
  record.ID = m_currentId;
  if (!m_xml->ExtractRecord(record)) {
    record = XMLLightBar();
    record.ID = m_currentId;
  }
  record.ID = m_currentId;
  const bool shown = m_controls.Take(record, SaveRules{m_implementName, m_hide2D, m_hideAuto});
  if (!shown)
    record_store::RemoveEvery(*m_xml, record);
  else
    record_store::ModifyOrCreate(*m_xml, record, record_store::Replace::RemoveEvery);
}

void CLightBarWizardDlg::OnSelendokId()
{
  SaveCurrent();
  LoadSelected();
}

void CLightBarWizardDlg::OnSearch()
{
  SaveCurrent();
  FillIdList();
  LoadSelected();
}

void CLightBarWizardDlg::OnBoxClicked(UINT id)
{
  m_controls.BoxClicked(*this, id);
}

void CLightBarWizardDlg::OnDeltaPosPattern(NMHDR* header, LRESULT* result)
{
  m_controls.SpinChanged(*this, header);
  *result = 0;
}

void CLightBarWizardDlg::OnPaint()
{
  CPaintDC dc(this);
  m_controls.Paint(dc);
}

void CLightBarWizardDlg::OnDestroy()
{
  m_controls.Release();
  CRigvanePage::OnDestroy();
}

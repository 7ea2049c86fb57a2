#include "rigvane/dozers/RazorivTracksDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"

BEGIN_MESSAGE_MAP(CRazorivTracksDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRazorivTracksDlg::CRazorivTracksDlg() : CRigvanePage(IDD, nullptr) {}

CRazorivTracksDlg::~CRazorivTracksDlg() = default;

void CRazorivTracksDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  m_edits.Exchange(dx);
}

BOOL CRazorivTracksDlg::OnInitDialog()
{
  m_edits.SetUnits();
  CRigvanePage::OnInitDialog();
  m_edits.SetLabels(*this);
  m_picture.Initialise(*this, kPicturePlaceholder);
  return TRUE;
}

BOOL CRazorivTracksDlg::OnSetActive()
{
  XMLRazoriv razoriv;
  XMLPropulsion propulsion;
  if (m_xml) {
    m_xml->ExtractRecord(razoriv, 0);
    m_xml->ExtractRecord(propulsion, 0);
  }
  m_edits[kTrackLength].m_value = propulsion.TrackLength;
  m_edits[kBladeOffset].m_value = razoriv.IMUTrackDistance;
  m_shown = m_edits.Values();
  gnss_page::SetSheetTitle(*this, kTitle);
  m_picture.Load(kPicture);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CRazorivTracksDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLPropulsion propulsion;
    m_xml->ExtractRecord(propulsion, 0);
    propulsion.TrackLength = m_edits[kTrackLength].m_value;
    m_xml->ModifyRecord(propulsion, true);
    XMLRazoriv razoriv;
    m_xml->ExtractRecord(razoriv, 0);
    razoriv.IMUTrackDistance = m_edits[kBladeOffset].m_value;
    record_store::ModifyOrCreate(*m_xml, razoriv, record_store::Replace::RemoveEvery);
  }
  m_stored = m_edits.Values();
  m_picture.Unload();
  return CRigvanePage::OnKillActive();
}

LRESULT CRazorivTracksDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!dozer_page::MeasurementsAcceptable(this, m_edits.Values()))
    return -1;
  return CRigvanePage::OnWizardNext();
}

bool CRazorivTracksDlg::GeometryChanged()
{
  return dozer_page::GeometryChanged(m_shown, m_stored);
}

void CRazorivTracksDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CRazorivTracksDlg::OnDestroy()
{
  m_picture.Release();
  CRigvanePage::OnDestroy();
}

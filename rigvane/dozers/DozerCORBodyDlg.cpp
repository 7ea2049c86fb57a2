/*
 * Carries two lengths between the machine file, the page's own record and the edits: activation
 * fills the edits from the file, and leaving the page takes the same path backwards. The record
 * member outlives each activation, so its values stand in when the file has none.
 */
#include "rigvane/dozers/DozerCORBodyDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"

BEGIN_MESSAGE_MAP(CDozerCORBodyDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDozerCORBodyDlg::CDozerCORBodyDlg() : CRigvanePage(IDD, nullptr)
{
  m_record.Name = kRecordName;
}

CDozerCORBodyDlg::~CDozerCORBodyDlg() = default;

void CDozerCORBodyDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  m_edits.Exchange(dx);
}

BOOL CDozerCORBodyDlg::OnInitDialog()
{
  // Units are set before the base call because MFC's OnInitDialog runs the first data exchange,
  // which passes through these edits.
  m_edits.SetUnits();
  CRigvanePage::OnInitDialog();
  m_edits.SetLabels(*this);
  m_picture.Initialise(*this, kPicturePlaceholder);
  return TRUE;
}

BOOL CDozerCORBodyDlg::OnSetActive()
{
  m_record.Name = kRecordName;
  if (m_xml) {
    // A file without the record leaves the page's values (those it stored last).
    XMLOffset3D read = m_record;
    // Extraction works on a copy, so a failed read cannot alter m_record.
    if (m_xml->ExtractRecord(read, 0))
      m_record = read;
  }
  m_edits[kAheadValue].m_value = m_record.Ahead;
  m_edits[kRightValue].m_value = m_record.Right;
  gnss_page::SetSheetTitle(*this, kTitle);
  m_picture.Load(kPicture);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CDozerCORBodyDlg::OnKillActive()
{
  // Must come first: it brings the typed text into the values copied below.
  UpdateData(TRUE);
  m_record.Name = kRecordName;
  m_record.Ahead = m_edits[kAheadValue].m_value;
  m_record.Right = m_edits[kRightValue].m_value;
  // A record that cannot be rewritten in place: every one of that name goes, one new is made.
  if (m_xml)
    record_store::ModifyOrCreate(*m_xml, m_record, record_store::Replace::RemoveEvery);
  m_picture.Unload();
  return CRigvanePage::OnKillActive();
}

LRESULT CDozerCORBodyDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // Returning -1 keeps the wizard on this page.
  if (!dozer_page::MeasurementsComplete(this, {m_edits[kRightValue].m_value, m_edits[kAheadValue].m_value}))
    return -1;
  return CRigvanePage::OnWizardNext();
}

void CDozerCORBodyDlg::OnPaint()
{
  // Constructing CPaintDC validates the update region; without it Windows would keep sending
  // WM_PAINT.
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CDozerCORBodyDlg::OnDestroy()
{
  m_picture.Release();
  CRigvanePage::OnDestroy();
}

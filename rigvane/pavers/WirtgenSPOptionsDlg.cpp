// The slipform paver controller's options page: the chassis-to-mould X offset, read from the
// controller's record on activation and written back into that record when the page is left.
#include "rigvane/pavers/WirtgenSPOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"

IMPLEMENT_DYNCREATE(CWirtgenSPOptionsDlg, CRigvanePage)

CWirtgenSPOptionsDlg::CWirtgenSPOptionsDlg() : CRigvanePage(IDD) { m_offset.m_value = 0.0; }

CWirtgenSPOptionsDlg::~CWirtgenSPOptionsDlg() = default;

void CWirtgenSPOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, static_cast<int>(kOffset), m_offset);
}

BOOL CWirtgenSPOptionsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kOffsetLabel), gnss_page::Text(kOffsetText));
  gnss_page::SetSheetTitle(*this, kTitle);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CWirtgenSPOptionsDlg::OnSetActive()
{
  XMLWirtgenSP record;
  if (m_xml)
    m_xml->ExtractRecord(record, 0);
  m_offset.m_value = record.XOffsetChassisMold;
  if (m_hWnd)
    UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CWirtgenSPOptionsDlg::OnKillActive()
{
  if (m_hWnd)
    UpdateData(TRUE);
  if (m_xml) {
    // The offset goes into the record as stored: the controller's other settings (its time-out,
    // slope offsets and gains) are kept, not set back to a fresh record's defaults.
    XMLWirtgenSP record;
    m_xml->ExtractRecord(record, 0);
    record.XOffsetChassisMold = m_offset.m_value;
    if (!m_xml->ModifyRecord(record, false, 0)) {
      // No record to change (or one that cannot be changed): the record is made anew.
      while (m_xml->RemoveRecord(record, 0)) {
      }
      m_xml->CreateRecord(record);
    }
  }
  return CRigvanePage::OnKillActive();
}

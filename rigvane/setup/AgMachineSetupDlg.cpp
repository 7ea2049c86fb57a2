/*
 * Carries two radio choices, scraper system and switch type, between the page and the machine
 * file. On activation ReadRecords turns the stored codes into m_scraperSystem and m_switchType,
 * and UpdateData shows them. On leaving, OnKillActive takes the buttons back into those members,
 * sets the wizard's jump, then creates or removes the rear records and writes the count and the
 * control box. The four record writers use m_xml without testing it, so they may be called only
 * under OnKillActive's check.
 */
#include "rigvane/setup/AgMachineSetupDlg.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/RecordStore.h"

namespace ag_page {

constexpr UINT kSheetTitle = 13080; // "Ag Scraper System"
constexpr DWORD kSingleScrapers = 1;
constexpr DWORD kDualScrapers = 2;
// The control box's switch configurations.
constexpr DWORD kSingleScraperSwitches = 1;
constexpr DWORD kDualScraperSwitches = 2;
constexpr DWORD kSmartKnobSwitches = 3;
constexpr DWORD kRemoteSwitches = 4;
// The control box's connection as the page writes it.
constexpr const wchar_t* kSerialCable = L"Serial Cable";
constexpr DWORD kControlBoxBaud = 57600;
// The rear implement's one point of interest.
constexpr const wchar_t* kRearPoint = L"Implement Middle";
constexpr double kRearPointAbove = 0.5;

// The GPS record of that name, of the GNSS receiver's type; true when the file holds it.
bool FindReceiver(CXMLMachineFile& file, const CString& name, XMLGPS& gps)
{
  // The record is reset and PresentFields cleared before the lookup, so a non-zero PresentFields
  // afterwards can only come from the file. That counts as found even when ExtractRecord returns
  // false.
  gps = XMLGPS();
  gps.Name = name;
  gps.Type = CGPS::StaticIdentifier();
  gps.PresentFields = 0;
  return file.ExtractRecord(gps) || gps.PresentFields != 0;
}

} // namespace ag_page

using namespace ag_page;

BEGIN_MESSAGE_MAP(CAgMachineSetupDlg, CRigvanePage)
  ON_BN_CLICKED(CAgMachineSetupDlg::kTitleButton, &CAgMachineSetupDlg::OnTitleButton)
END_MESSAGE_MAP()

CAgMachineSetupDlg::CAgMachineSetupDlg() : CRigvanePage(IDD) {}

CAgMachineSetupDlg::~CAgMachineSetupDlg() = default;

DWORD CAgMachineSetupDlg::WizardButtons() { return 2; }

void CAgMachineSetupDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  // DDX_Radio takes the first button of a group and exchanges a zero-based index, so the enum
  // values must follow the order of the buttons in the dialog.
  DDX_Radio(dx, kSingle, m_scraperSystem);
  DDX_Radio(dx, kSimple, m_switchType);
}

BOOL CAgMachineSetupDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kSheetTitle);
  return TRUE;
}

void CAgMachineSetupDlg::ReadRecords()
{
  XMLKordel controlBox;
  controlBox.SwitchConfiguration = kSingleScraperSwitches; // a missing record counts as 1
  XMLAgScraper scraper;
  if (m_xml) {
    m_xml->ExtractRecord(controlBox);
    m_xml->ExtractRecord(scraper);
  }
  // Codes 1 and 2 both show as simple switches, because the scraper count tells them apart again
  // on writing. An unlisted code shows as simple too, and leaving the page replaces it with 1 or
  // 2.
  m_switchType = controlBox.SwitchConfiguration == kSmartKnobSwitches ? SmartKnobs
                 : controlBox.SwitchConfiguration == kRemoteSwitches  ? RemoteSwitchInterface
                                                                      : SimpleSwitches;
  // A count other than 2 reads as a single scraper.
  m_scraperSystem = scraper.Scrapers == kDualScrapers ? DualScraper : SingleScraper;
}

BOOL CAgMachineSetupDlg::OnSetActive()
{
  ReadRecords();
  if (CWnd* dual = GetDlgItem(kDual))
    dual->EnableWindow(TRUE);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

LRESULT CAgMachineSetupDlg::OnWizardNext()
{
  UpdateData(TRUE);
  return CRigvanePage::OnWizardNext();
}

CRigvanePage* CAgMachineSetupDlg::JumpTarget() const
{
  // The cast gives null for a null page as well as for one of another class, and OnKillActive then
  // leaves the wizard's jumps alone.
  CPropertyPage* to = m_jumpToPage ? m_jumpToPage : CWizardPage::m_finishedPage;
  return dynamic_cast<CRigvanePage*>(to);
}

// Adds only what is missing: a rear receiver or implement already in the file keeps its settings
// when the page is left again with dual chosen. An empty name skips that record.
void CAgMachineSetupDlg::CreateRearRecords()
{
  if (!m_rearGPSName.IsEmpty()) {
    XMLGPS gps;
    if (!FindReceiver(*m_xml, m_rearGPSName, gps)) {
      // FindReceiver left the record fresh, named and of the receiver's type.
      gps.Antenna.Type = CAntennaHalvexMCType1::StaticIdentifier().c_str();
      m_xml->CreateRecord(gps);
    }
  }
  if (!m_rearImplementName.IsEmpty()) {
    XMLImplement implement;
    implement.Name = m_rearImplementName;
    if (!m_xml->ExtractRecord(implement)) {
      // The record is reset after the failed lookup, so the new one holds defaults plus the name
      // and the single point set here.
      implement = XMLImplement();
      implement.Name = m_rearImplementName;
      XMLOffset3D point;
      point.Name = kRearPoint;
      point.Above = kRearPointAbove;
      implement.PointsOfInterest.push_back(point);
      m_xml->CreateRecord(implement);
    }
  }
}

// Switching to single discards the rear records with their settings; a later switch back to dual
// starts from the defaults in CreateRearRecords.
void CAgMachineSetupDlg::RemoveRearRecords()
{
  // An empty name would match the first record of any name: nothing is removed then.
  if (!m_rearGPSName.IsEmpty()) {
    XMLGPS gps;
    gps.Name = m_rearGPSName;
    gps.Type = CGPS::StaticIdentifier();
    record_store::RemoveEvery(*m_xml, gps);
  }
  if (!m_rearImplementName.IsEmpty()) {
    XMLImplement implement;
    implement.Name = m_rearImplementName;
    record_store::RemoveEvery(*m_xml, implement);
  }
}

void CAgMachineSetupDlg::WriteScraperCount()
{
  XMLAgScraper scraper;
  scraper.Scrapers = m_scraperSystem == DualScraper ? kDualScrapers : kSingleScrapers;
  m_xml->ModifyRecord(scraper, false);
}

void CAgMachineSetupDlg::WriteControlBox()
{
  XMLKordel controlBox;
  // The stored record is read first so that the fields not set below go back unchanged.
  m_xml->ExtractRecord(controlBox);
  XMLComms& comms = controlBox.Comms;
  comms.ConnectionType = kSerialCable;
  comms.ComPortNum = 1;
  comms.BaudRateIndex = 0;
  // The list is emptied so that the one rate sits in slot 0, the slot BaudRateIndex names.
  comms.BaudRate = {};
  comms.BaudRate[0] = kControlBoxBaud;
  comms.Parity = 0;
  comms.DataBits = 8;
  comms.StopBits = 0;
  // Smart knobs and the remote interface have one code each, whatever the scraper count. Simple
  // switches split by it: dual writes 2, single writes 1.
  controlBox.SwitchConfiguration = m_switchType == SmartKnobs              ? kSmartKnobSwitches
                                   : m_switchType == RemoteSwitchInterface ? kRemoteSwitches
                                   : m_scraperSystem == DualScraper        ? kDualScraperSwitches
                                                                           : kSingleScraperSwitches;
  m_xml->ModifyRecord(controlBox, false);
}

BOOL CAgMachineSetupDlg::OnKillActive()
{
  // Must come first: the jump, the rear records and both writers work from the members, not from
  // the buttons.
  UpdateData(TRUE);
  CRigvanePage* target = JumpTarget();
  const bool dual = m_scraperSystem == DualScraper;
  if (m_jumpFromPage && m_wizard && target) {
    // A dual machine needs the rear scraper's pages, so the jump past them goes; a single one gets
    // it. Without a from-page, wizard or target the jumps stay as they are.
    if (dual)
      m_wizard->RemoveJump(m_jumpFromPage, target);
    else
      m_wizard->AddJump(m_jumpFromPage, target);
  }
  if (m_xml) {
    if (dual)
      CreateRearRecords();
    else
      RemoveRearRecords();
    WriteScraperCount();
    WriteControlBox();
  }
  return CRigvanePage::OnKillActive();
}

void CAgMachineSetupDlg::OnTitleButton() { m_checkBoxDialog.DoModal(); }

#include "rigvane/excavators/ExcavatorBodyPages.h"

#include "pemrin/BitmapButton.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

namespace {

constexpr double kUnset = 2e-308;

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Excavator"); }

XMLExcavator ReadExcavator(CXMLMachineFile* xml)
{
  XMLExcavator excavator;
  if (xml)
    xml->ExtractRecord(excavator);
  return excavator;
}

void WriteExcavator(CXMLMachineFile& xml, const XMLExcavator& excavator)
{
  if (!xml.ModifyRecord(excavator, true))
    Log().error("A body page could not write the excavator record");
}

// An empty edit keeps what the record holds.
void StoreLength(double& field, double value)
{
  if (value != kUnset)
    field = value;
}

void InsertTabs(VU21TabCtrl& tabs)
{
  if (!tabs.GetSafeHwnd())
    return;
  tabs.DeleteAllItems();
  tabs.InsertItem(0, gnss_page::Text(CExcavatorBodyPlanDlg::kDimensionsTab));
  tabs.InsertItem(1, gnss_page::Text(CExcavatorBodyPlanDlg::kImageTab));
}

void SelectFirstTab(VU21TabCtrl& tabs)
{
  if (tabs.GetSafeHwnd())
    tabs.SetCurSel(0);
}

void Show(CWnd& page, UINT id, bool show)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

const wchar_t* CompassType(DWORD choice)
{
  switch (choice) {
  case CExcavatorBodyPlanDlg::kHub: return L"Vendrak";
  case CExcavatorBodyPlanDlg::kSerial: return L"Serial";
  default: return L"";
  }
}

} // namespace

// ---- CExcavatorBodyPlanDlg ----

IMPLEMENT_DYNCREATE(CExcavatorBodyPlanDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorBodyPlanDlg, CRigvanePage)
ON_CBN_SELENDOK(CExcavatorBodyPlanDlg::kCompass, &CExcavatorBodyPlanDlg::OnCompassChanged)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBodyPlanDlg::CExcavatorBodyPlanDlg() : CRigvanePage(IDD) {}

CExcavatorBodyPlanDlg::~CExcavatorBodyPlanDlg()
{
  delete m_configureButton;
}

void CExcavatorBodyPlanDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kAhead, m_ahead);
  DDX_LengthControl(dx, kRight, m_right);
  DDX_Control(dx, kCompass, m_compass);
  DDX_Control(dx, kPort, m_port);
  DDX_Control(dx, kTabs, m_tabs);
}

BOOL CExcavatorBodyPlanDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  const CString format = gnss_page::Text(kPortFormat);
  m_port.ResetContent();
  for (int port = 1; port <= kPorts; ++port) {
    CString text;
    text.Format(format.GetString(), port);
    m_port.AddString(text, 0, static_cast<DWORD>(port));
  }
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, kPicture, kBitmap, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  delete m_configureButton;
  m_configureButton = new VU21BitmapButton(this, kConfigure, L"CONFIGURE", L"CONFIGURE", false);
  if (CWnd* button = GetDlgItem(static_cast<int>(kConfigure))) {
    // What the compass would be configured with is not in this library: no command.
    button->ShowWindow(SW_HIDE);
    button->EnableWindow(FALSE);
  }
  InsertTabs(m_tabs);
  return TRUE;
}

void CExcavatorBodyPlanDlg::FillCompassCombo(const CString& storedType, bool storedInUse)
{
  XMLMachine header;
  if (m_xml)
    m_xml->ExtractMachineParameters(header);
  m_compass.ResetContent();
  m_compass.AddString(gnss_page::Text(kNoneText), 0, kNone);
  const bool hubOffered = header.CurrentSensorInput != L"Pindlow";
  if (hubOffered || (storedInUse && storedType == L"Vendrak"))
    m_compass.AddString(gnss_page::Text(kHubText), 0, kHub);
  // The serial compass is not offered; a stored one keeps its entry so that passing through the
  // page does not drop it.
  if (storedInUse && storedType == L"Serial")
    m_compass.AddString(gnss_page::Text(kSerialText), 0, kSerial);
}

CExcavatorBodyPlanDlg::CompassChoice CExcavatorBodyPlanDlg::SelectedCompass()
{
  const int selection = m_compass.GetSafeHwnd() ? m_compass.GetCurSel() : -1;
  return selection < 0 ? kNone : static_cast<CompassChoice>(m_compass.GetItemData(selection));
}

void CExcavatorBodyPlanDlg::ShowForChoice(CompassChoice choice)
{
  Show(*this, kPort, choice == kSerial);
  Show(*this, kConfigure, choice != kNone);
}

BOOL CExcavatorBodyPlanDlg::OnSetActive()
{
  SelectFirstTab(m_tabs);
  gnss_page::SetSheetTitle(*this, kTitle);
  m_port.SetCurSel(0);
  gnss_page::SetLabels(*this, {{kCompassLabel, kCompassText}});
  m_compass.ShowWindow(SW_SHOW);
  const XMLExcavator excavator = ReadExcavator(m_xml);
  m_ahead.m_value = excavator.BoomPivotAheadOfCenterOfRotation;
  m_right.m_value = excavator.BoomPivotRightOfCenterOfRotation;
  UpdateData(FALSE);

  XMLTnrCompass compass;
  const bool stored = m_xml && m_xml->ExtractRecord(compass) && compass.InUse;
  FillCompassCombo(compass.Type, stored);
  m_compass.SetCurSel(0);
  if (stored) {
    const DWORD choice = compass.Type == L"Serial" ? kSerial : compass.Type == L"Vendrak" ? kHub : kNone;
    for (int i = 0; i < m_compass.GetCount(); ++i)
      if (m_compass.GetItemData(i) == choice)
        m_compass.SetCurSel(i);
    if (compass.ComPortNum >= 1 && compass.ComPortNum <= kPorts)
      m_port.SetCurSel(compass.ComPortNum - 1);
  }
  ShowForChoice(SelectedCompass());
  return CRigvanePage::OnSetActive();
}

void CExcavatorBodyPlanDlg::OnCompassChanged()
{
  ShowForChoice(SelectedCompass());
}

LRESULT CExcavatorBodyPlanDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_ahead.m_value == kUnset || m_right.m_value == kUnset) {
    V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CExcavatorBodyPlanDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CExcavatorBodyPlanDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLExcavator excavator = ReadExcavator(m_xml);
    StoreLength(excavator.BoomPivotAheadOfCenterOfRotation, m_ahead.m_value);
    StoreLength(excavator.BoomPivotRightOfCenterOfRotation, m_right.m_value);
    WriteExcavator(*m_xml, excavator);

    // The laser receiver's record: the defaults under what is stored, in 2D use and in 3D use as
    // this page was made.
    XMLHobrisk laser = ExcavatorLaserReceiverDefaults();
    m_xml->ExtractRecord(laser);
    laser.Use2DMode = true;
    laser.Use3DMode = m_3D;
    if (!m_xml->ModifyRecord(laser, true))
      Log().error("The body plan page could not write the laser receiver record");

    StoreCompass();
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorBodyPlanDlg::StoreCompass()
{
  XMLTnrCompass compass;
  const bool existed = m_xml->ExtractRecord(compass);
  const bool wasInUse = compass.InUse;
  const int oldPort = compass.ComPortNum;
  const CString oldType = compass.Type;

  const int portSelection = m_port.GetSafeHwnd() ? m_port.GetCurSel() : -1;
  compass.ComPortNum = portSelection < 0 ? 1 : static_cast<int>(m_port.GetItemData(portSelection));
  const CompassChoice choice = SelectedCompass();
  compass.Type = CompassType(choice);
  compass.InUse = choice != kNone;
  compass.Enabled = compass.InUse;

  const bool changed = compass.InUse != wasInUse ||
                       (compass.InUse && (compass.ComPortNum != oldPort || compass.Type != oldType));
  if (!existed) {
    if (choice != kNone && !m_xml->CreateRecord(compass))
      Log().error("The body plan page could not create the compass record");
    return;
  }
  if (!changed || m_xml->ModifyRecord(compass))
    return;
  // A record that cannot be modified is replaced.
  while (m_xml->RemoveRecord(XMLTnrCompass{}, 0)) {
  }
  if (!m_xml->CreateRecord(compass))
    Log().error("The body plan page could not replace the compass record");
}

void CExcavatorBodyPlanDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CExcavatorBodyPlanDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  delete m_configureButton;
  m_configureButton = nullptr;
  CRigvanePage::OnDestroy();
}

// ---- CExcavatorBodyProfileDlg ----

IMPLEMENT_DYNCREATE(CExcavatorBodyProfileDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorBodyProfileDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBodyProfileDlg::CExcavatorBodyProfileDlg() : CRigvanePage(IDD) {}

CExcavatorBodyProfileDlg::~CExcavatorBodyProfileDlg() = default;

void CExcavatorBodyProfileDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kPivotHeight, m_height);
  DDX_Control(dx, kTabs, m_tabs);
}

BOOL CExcavatorBodyProfileDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, kPicture, kBitmap, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  InsertTabs(m_tabs);
  return TRUE;
}

BOOL CExcavatorBodyProfileDlg::OnSetActive()
{
  SelectFirstTab(m_tabs);
  gnss_page::SetSheetTitle(*this, kTitle);
  m_height.m_value = ReadExcavator(m_xml).BoomPivotHeightAboveTracks;
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

LRESULT CExcavatorBodyProfileDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_height.m_value == kUnset) {
    V21MessageBoxB(CExcavatorBodyPlanDlg::kCaption, CExcavatorBodyPlanDlg::kIncomplete, MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CExcavatorBodyProfileDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CExcavatorBodyProfileDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLExcavator excavator = ReadExcavator(m_xml);
    StoreLength(excavator.BoomPivotHeightAboveTracks, m_height.m_value);
    WriteExcavator(*m_xml, excavator);
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorBodyProfileDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CExcavatorBodyProfileDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

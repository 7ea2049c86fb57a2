/*
 * Lets the user choose slope sensors and a 2D source by list position, and carries the matching
 * records between the machine file and the page. The choice lists must be complete before the
 * window is made, since the combos are filled from them at that point and selections are later
 * turned back into names by index. Activation reads the records and selects the stored names,
 * selection changes adjust which ID controls are visible, and leaving the page writes everything
 * back. The 2D source first found is kept apart from the one confirmed with Next, and their
 * difference decides whether a reload is needed.
 */
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"

#include <initializer_list>

namespace paver_slope {

// The 2D source assumed when none is stored or selected. Loading, saving and OnWizardNext share
// this fallback, so a file without a source and a page without a selection do not count as a
// change.
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kLeft = L"Left";
constexpr const wchar_t* kRight = L"Right";

// A sensor that needs a sensor ID.
bool NeedsID(const CString& name)
{
  return name == L"DO1" || name == L"Vendrak";
}

// Clearing first keeps a second initialization from doubling the entries. Combo positions must
// stay equal to list positions, because SelectByName and SelectedName translate by index; a combo
// that sorts its entries would return the wrong names.
void Fill(VU21ComboBox& combo, const std::vector<CPaverSlopeOptionsDlg::Choice>& list)
{
  combo.ResetContent();
  for (const CPaverSlopeOptionsDlg::Choice& choice : list)
    combo.AddString(choice.text, 0, 0);
}

// Selects the entry named `name`, else the first.
void SelectByName(VU21ComboBox& combo, const std::vector<CPaverSlopeOptionsDlg::Choice>& list, const CString& name)
{
  if (!combo.GetSafeHwnd() || combo.GetCount() <= 0)
    return;
  // Position 0 stands when the name is empty or not in the list, and leaving the page then stores
  // that first entry's name. With duplicate names the first match wins.
  int item = 0;
  for (size_t i = 0; i < list.size() && static_cast<int>(i) < combo.GetCount(); ++i)
    if (list[i].name == name) {
      item = static_cast<int>(i);
      break;
    }
  combo.SetCurSel(item);
}

// Writes a tilt offset: modified, else every record of its name removed and one created.
void StoreTilt(CXMLMachineFile& file, const XMLTiltOffset& tilt)
{
  record_store::ModifyOrCreate(file, tilt, record_store::Replace::RemoveEvery);
}

} // namespace paver_slope

IMPLEMENT_DYNCREATE(CPaverSlopeOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CPaverSlopeOptionsDlg, CRigvanePage)
ON_CBN_SELENDOK(CPaverSlopeOptionsDlg::kCrossSlope, &CPaverSlopeOptionsDlg::OnSensorSelected)
ON_CBN_SELENDOK(CPaverSlopeOptionsDlg::kLeftMain, &CPaverSlopeOptionsDlg::OnSensorSelected)
ON_CBN_SELENDOK(CPaverSlopeOptionsDlg::kRightMain, &CPaverSlopeOptionsDlg::OnSensorSelected)
ON_CBN_SELENDOK(CPaverSlopeOptionsDlg::kLeftID, &CPaverSlopeOptionsDlg::OnLeftIDSelected)
ON_CBN_SELENDOK(CPaverSlopeOptionsDlg::kRightID, &CPaverSlopeOptionsDlg::OnRightIDSelected)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPaverSlopeOptionsDlg::CPaverSlopeOptionsDlg() : CRigvanePage(IDD)
{
  m_leftInclinometer.MountedOn = paver_slope::kLeft;
  m_rightInclinometer.MountedOn = paver_slope::kRight;
}

CPaverSlopeOptionsDlg::~CPaverSlopeOptionsDlg() = default;

void CPaverSlopeOptionsDlg::AddCrossSlopeSensor(const CString& text, const CString& name)
{
  m_crossSlopeSensors.push_back({text, name});
}

void CPaverSlopeOptionsDlg::AddMainSlopeSensor(const CString& text, const CString& name)
{
  m_mainSlopeSensors.push_back({text, name});
}

void CPaverSlopeOptionsDlg::Add2DControl(const CString& text, const CString& name)
{
  m_controls2D.push_back({text, name});
}

void CPaverSlopeOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  // These calls tie the combo members to their controls and transfer no selection; choices are
  // read through SelectedName. Before the first exchange the members have no window, hence the
  // GetSafeHwnd checks elsewhere.
  DDX_Control(dx, kCrossSlope, m_crossSlopeCombo);
  DDX_Control(dx, kLeftMain, m_leftMainCombo);
  DDX_Control(dx, kRightMain, m_rightMainCombo);
  DDX_Control(dx, kLeftID, m_leftIDCombo);
  DDX_Control(dx, kRightID, m_rightIDCombo);
  DDX_Control(dx, k2D, m_2DCombo);
}

void CPaverSlopeOptionsDlg::Show(UINT id, bool show)
{
  if (CWnd* item = m_hWnd ? GetDlgItem(static_cast<int>(id)) : nullptr)
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPaverSlopeOptionsDlg::ShowButton(VU21BitmapButton* button, bool show)
{
  // The pointer is null before OnInitDialog and after OnDestroy, and visibility updates may come
  // at either time.
  if (button && button->GetSafeHwnd())
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// An empty result covers a combo without a window, no selection (index -1) and an index beyond the
// list. Callers rely on this: an empty name needs no ID, and an empty 2D source becomes kKordel.
CString CPaverSlopeOptionsDlg::SelectedName(VU21ComboBox& combo, const std::vector<Choice>& list) const
{
  if (!combo.GetSafeHwnd())
    return CString();
  const int item = combo.GetCurSel();
  return item >= 0 && item < static_cast<int>(list.size()) ? list[static_cast<size_t>(item)].name : CString();
}

BOOL CPaverSlopeOptionsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kCrossSlopeLabel), L"Cross Slope");
  SetDlgItemText(static_cast<int>(kLeftMainLabel), L"Main Slope");
  SetDlgItemText(static_cast<int>(kRightMainLabel), L"Main Slope");
  SetDlgItemText(static_cast<int>(kLeftCaption), L"Left");
  SetDlgItemText(static_cast<int>(kRightCaption), L"Right");
  SetDlgItemText(static_cast<int>(kLeftIDLabel), L"ID");
  SetDlgItemText(static_cast<int>(kRightIDLabel), L"ID");
  SetDlgItemText(static_cast<int>(k2DLabel), L"2D Control");
  m_leftConfigure.reset(gnss_page::TextButton(this, kLeftConfigure, L"CONFIGURE"));
  m_rightConfigure.reset(gnss_page::TextButton(this, kRightConfigure, L"CONFIGURE"));

  // With fewer than two sources there is nothing to choose, so the combo stays hidden and empty.
  // SelectedName then returns an empty name and kKordel is what gets stored.
  const bool choose2D = m_controls2D.size() >= 2;
  Show(k2DLabel, choose2D);
  Show(k2D, choose2D);
  m_2DCombo.ResetContent();
  if (choose2D)
    paver_slope::Fill(m_2DCombo, m_controls2D);
  gnss_page::SetSheetTitle(*this, m_titleId);
  paver_slope::Fill(m_crossSlopeCombo, m_crossSlopeSensors);
  paver_slope::Fill(m_leftMainCombo, m_mainSlopeSensors);
  paver_slope::Fill(m_rightMainCombo, m_mainSlopeSensors);
  SetSensorPlacement(kLeftPlacement, m_leftInclinometer.NodeID);
  SetSensorPlacement(kRightPlacement, m_rightInclinometer.NodeID);
  // A machine that offers no slope sensors shows none of the sensor controls. UpdateIDVisibility
  // keeps the ID controls and buttons hidden later on, since the empty combos yield names that
  // need no ID.
  if (m_crossSlopeSensors.empty() && m_mainSlopeSensors.empty()) {
    for (UINT id : {kLeftCaption, kRightCaption, kCrossSlopeLabel, kCrossSlope, kLeftMainLabel, kLeftMain,
                    kRightMainLabel, kRightMain, kLeftIDLabel, kLeftID, kRightIDLabel, kRightID})
      Show(id, false);
    ShowButton(m_leftConfigure.get(), false);
    ShowButton(m_rightConfigure.get(), false);
  }
  return TRUE;
}

void CPaverSlopeOptionsDlg::OnDestroy()
{
  // The page owns the buttons and gives them up before the base class handles the destruction,
  // while their parent window still exists.
  m_leftConfigure.reset();
  m_rightConfigure.reset();
  CRigvanePage::OnDestroy();
}

void CPaverSlopeOptionsDlg::UpdateIDVisibility()
{
  using paver_slope::NeedsID;
  // A cross slope sensor that needs an ID shows the ID choice on both sides, whatever the main
  // slope sensors are. Otherwise each side follows its own main slope sensor: with "Vendrak" on
  // the left and neither ID sensor elsewhere, only the left choice appears.
  const bool cross = NeedsID(SelectedName(m_crossSlopeCombo, m_crossSlopeSensors));
  const bool left = cross || NeedsID(SelectedName(m_leftMainCombo, m_mainSlopeSensors));
  const bool right = cross || NeedsID(SelectedName(m_rightMainCombo, m_mainSlopeSensors));
  Show(kLeftIDLabel, left);
  Show(kLeftID, left);
  Show(kRightIDLabel, right);
  Show(kRightID, right);
  // The first entry of an ID list does not count as a choice to configure, so the button needs an
  // index above 0.
  ShowButton(m_leftConfigure.get(), left && m_leftIDCombo.GetSafeHwnd() && m_leftIDCombo.GetCurSel() > 0);
  ShowButton(m_rightConfigure.get(), right && m_rightIDCombo.GetSafeHwnd() && m_rightIDCombo.GetCurSel() > 0);
}

void CPaverSlopeOptionsDlg::OnSensorSelected()
{
  UpdateIDVisibility();
}

void CPaverSlopeOptionsDlg::IDSelected(bool left)
{
  VU21ComboBox& mine = left ? m_leftIDCombo : m_rightIDCombo;
  VU21ComboBox& other = left ? m_rightIDCombo : m_leftIDCombo;
  VU21BitmapButton* myButton = (left ? m_leftConfigure : m_rightConfigure).get();
  VU21BitmapButton* otherButton = (left ? m_rightConfigure : m_leftConfigure).get();
  const int item = mine.GetCurSel();
  // No selection gives 0 as the placement's node. The two sides are compared by item data, not by
  // index, as their lists need not have the same order.
  const DWORD data = item >= 0 ? static_cast<DWORD>(mine.GetItemData(item)) : 0;
  SetSensorPlacement(left ? kLeftPlacement : kRightPlacement, data);
  ShowButton(myButton, item > 0);
  const int otherItem = other.GetCurSel();
  // When both sides name the same ID, only the side just changed keeps its button. If the left
  // picks an entry with data 7 while the right already has 7, the left button shows and the right
  // one is hidden. With different IDs the other button depends on its own selection alone.
  const bool same = item >= 0 && otherItem >= 0 && static_cast<DWORD>(other.GetItemData(otherItem)) == data;
  ShowButton(otherButton, !same && otherItem > 0);
}

void CPaverSlopeOptionsDlg::OnLeftIDSelected()
{
  IDSelected(true);
}

void CPaverSlopeOptionsDlg::OnRightIDSelected()
{
  IDSelected(false);
}

BOOL CPaverSlopeOptionsDlg::OnSetActive()
{
  using namespace paver_slope;
  // The side name is the key of each inclinometer record, so it is set before the records are
  // extracted.
  m_leftInclinometer.MountedOn = kLeft;
  m_rightInclinometer.MountedOn = kRight;
  XMLPaver paver;
  XMLMachine header;
  if (m_xml) {
    for (XMLTiltOffset* tilt : {&m_leftTilt, &m_rightTilt}) {
      XMLTiltOffset read;
      read.Name = tilt == &m_leftTilt ? kLeft : kRight;
      // A failed read leaves a fresh offset that holds only its side name, so values from an
      // earlier activation do not linger.
      if (!m_xml->ExtractRecord(read, 0))
        read = XMLTiltOffset{read.Name};
      *tilt = read;
    }
    m_xml->ExtractRecord(m_leftInclinometer, 0);
    m_xml->ExtractRecord(m_rightInclinometer, 0);
    m_xml->ExtractRecord(paver, 0);
    m_xml->ExtractMachineParameters(header);
  }
  // The window was made before the records were read: the placements follow the file's nodes.
  SetSensorPlacement(kLeftPlacement, m_leftInclinometer.NodeID);
  SetSensorPlacement(kRightPlacement, m_rightInclinometer.NodeID);
  // The cross slope selection comes from the machine parameters, not from the paver record;
  // OnKillActive writes the same name to both.
  const CString cross = header.CurrentSensorInput;
  CString leftMain = paver.LeftMainSlopeSensor;
  CString rightMain = paver.RightMainSlopeSensor;
  // The machine-wide sensor stands in only when neither side has a main slope sensor. If just one
  // is empty it stays empty, and SelectByName picks the first entry for that side.
  if (leftMain.IsEmpty() && rightMain.IsEmpty())
    leftMain = rightMain = header.CurrentSensorInput;

  if (m_hWnd) {
    SelectByName(m_2DCombo, m_controls2D, paver.Source2D);
    SelectByName(m_crossSlopeCombo, m_crossSlopeSensors, cross);
    SelectByName(m_leftMainCombo, m_mainSlopeSensors, leftMain);
    SelectByName(m_rightMainCombo, m_mainSlopeSensors, rightMain);
  }
  // Captured once per page object. On a later activation the file already holds the newly saved
  // source, and taking that over would make ReloadRequired compare the new choice with itself.
  if (m_stored2D.IsEmpty())
    m_stored2D = paver.Source2D.IsEmpty() ? CString(kKordel) : paver.Source2D;
  // Must follow the selections above, because it works from what the combos currently show.
  UpdateIDVisibility();
  gnss_page::SetSheetTitle(*this, m_titleId);
  if (m_hWnd)
    UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CPaverSlopeOptionsDlg::OnKillActive()
{
  using namespace paver_slope;
  if (m_hWnd)
    UpdateData(TRUE);
  if (m_xml) {
    m_leftInclinometer.MountedOn = kLeft;
    m_rightInclinometer.MountedOn = kRight;
    m_xml->ModifyRecord(m_leftInclinometer, true);
    m_leftTilt.Name = kLeft;
    StoreTilt(*m_xml, m_leftTilt);
    m_xml->ModifyRecord(m_rightInclinometer, true);
    // Two inclinometers on one bus node are one sensor: the right side takes the left's offsets.
    XMLTiltOffset right = m_leftInclinometer.NodeID == m_rightInclinometer.NodeID ? m_leftTilt : m_rightTilt;
    // The copy may come from the left tilt and still carry its name. Without this line it would be
    // stored as a second "Left" and the right side would get nothing. With both inclinometers on
    // node 5, for example, the left offsets end up under both names.
    right.Name = kRight;
    StoreTilt(*m_xml, right);

    XMLPaver paver;
    // Extracting first keeps the paver fields this page does not edit.
    m_xml->ExtractRecord(paver, 0);
    const CString source = SelectedName(m_2DCombo, m_controls2D);
    paver.Source2D = source.IsEmpty() ? CString(kKordel) : source;
    paver.CrossSlopeSensor = SelectedName(m_crossSlopeCombo, m_crossSlopeSensors);
    paver.LeftMainSlopeSensor = SelectedName(m_leftMainCombo, m_mainSlopeSensors);
    paver.RightMainSlopeSensor = SelectedName(m_rightMainCombo, m_mainSlopeSensors);
    m_xml->ModifyRecord(paver, true);

    XMLMachine header;
    if (m_xml->ExtractMachineParameters(header)) {
      // OnSetActive selects the cross slope sensor from this field, so without this write the next
      // visit would show the old sensor.
      header.CurrentSensorInput = paver.CrossSlopeSensor;
      m_xml->ModifyMachineParameters(header);
    }
  }
  return CRigvanePage::OnKillActive();
}

LRESULT CPaverSlopeOptionsDlg::OnWizardNext()
{
  // This is the only place that records the confirmed source. Until the user has pressed Next it
  // stays empty, and ReloadRequired reports false.
  const CString source = SelectedName(m_2DCombo, m_controls2D);
  m_chosen2D = source.IsEmpty() ? CString(paver_slope::kKordel) : source;
  return CRigvanePage::OnWizardNext();
}

LRESULT CPaverSlopeOptionsDlg::OnWizardBack()
{
  CRigvanePage::OnWizardBack();
  return 1;
}

bool CPaverSlopeOptionsDlg::ReloadRequired()
{
  // Both names must be known before they are compared. Stored "Kordel" and chosen "Kordel" give
  // false; any other chosen name gives true.
  return !m_stored2D.IsEmpty() && !m_chosen2D.IsEmpty() && m_stored2D != m_chosen2D;
}

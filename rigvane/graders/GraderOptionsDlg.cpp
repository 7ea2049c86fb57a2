/*
 * Carries three equipment choices and four invert flags between the machine file and a wizard
 * page. OnSetActive reads the file, fills gaps with defaults, translates older names, loads the
 * combos and then calls SaveSelections, which takes the choices back from the combos and shows or
 * hides the invert boxes. OnKillActive reads the window and writes the file, extracting each
 * record before modifying it so that fields the page doesn't handle keep their values. The page
 * also works without a file: m_xml is tested before it is used.
 */
#include "rigvane/graders/GraderOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"

namespace grader_options {

constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kImuKordel = L"IMU Enhanced Kordel";
constexpr const wchar_t* kFarnookCat = L"Farnook CAT";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr DWORD kSwitchConfigurationUnset = 4294967295u;
// Slope-sensor records read in search of the IMU-enhanced box; far more than a file holds.
constexpr int kMaxSlopeSensors = 64;

// This order is shared by kInvertTexts, Flags, m_invert and m_inverted, which are all walked with
// the same index, so a change to one must be made in all. Index 3, for example, is the body main
// slope: text 14884 and the record's InvertMainSlope.
constexpr std::array<UINT, 4> kInvertIds = {
    CGraderOptionsDlg::kInvertBladeCrossSlope, CGraderOptionsDlg::kInvertBladeMainSlope,
    CGraderOptionsDlg::kInvertBladeRotation, CGraderOptionsDlg::kInvertBodyMainSlope};
// The boxes' texts. The string id of the blade main-slope box's text holds another text in this
// library's table: that one is built in.
constexpr std::array<UINT, 4> kInvertTexts = {14881, 0, 14883, 14884};
constexpr const wchar_t* kBladeMainSlopeText = L"Blade main-slope";

// The file's flags in the boxes' order.
std::array<bool*, 4> Flags(XMLVerevedod& record)
{
  // The pointers lead into the caller's record, which must outlive the array. They let OnSetActive
  // read the flags and OnKillActive write them with the same kind of loop.
  return {&record.InvertCrossSlope, &record.InvertBladeMainSlope, &record.InvertRotation,
          &record.InvertMainSlope};
}

} // namespace grader_options

using namespace grader_options;

IMPLEMENT_DYNCREATE(CGraderOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CGraderOptionsDlg, CMachineOptionsDlg)
END_MESSAGE_MAP()

CGraderOptionsDlg::CGraderOptionsDlg() : CMachineOptionsDlg(IDD) {}

CGraderOptionsDlg::~CGraderOptionsDlg() = default;

void CGraderOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  for (size_t i = 0; i < kInvertIds.size(); ++i) {
    DDX_Control(dx, static_cast<int>(kInvertIds[i]), m_invert[i]);
    DDX_Check(dx, static_cast<int>(kInvertIds[i]), m_inverted[i]);
  }
}

BOOL CGraderOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, 13771},
                               {kControlOutputLabel, 13297},
                               {kSensorInputLabel, 13909},
                               {kInvertLabel, 14880}});
  // A zero in kInvertTexts, at index 1, selects the built-in text in place of a string resource.
  for (size_t i = 0; i < kInvertIds.size(); ++i)
    SetDlgItemText(static_cast<int>(kInvertIds[i]),
                   kInvertTexts[i] ? gnss_page::Text(kInvertTexts[i]) : CString(kBladeMainSlopeText));
  // The combos start with no choice; OnSetActive fills them again once it has read the file.
  FillCombos(CString(), CString(), CString());
  m_inverted = {TRUE, FALSE, FALSE, FALSE};
  UpdateData(FALSE);
  return TRUE;
}

std::array<bool, 4> CGraderOptionsDlg::InvertStates() const
{
  return {m_inverted[0] != FALSE, m_inverted[1] != FALSE, m_inverted[2] != FALSE, m_inverted[3] != FALSE};
}

void CGraderOptionsDlg::ShowInvertGroup(bool show)
{
  for (UINT id : {kInvertLabel, kInvertBladeCrossSlope, kInvertBladeMainSlope, kInvertBladeRotation,
                  kInvertBodyMainSlope})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CGraderOptionsDlg::SaveSelections()
{
  // The choices must be stored before the last line, which decides from m_sensorInput whether the
  // boxes are shown.
  CMachineOptionsDlg::SaveSelections();
  StoreSelections();
  ShowInvertGroup(m_sensorInput == kFarnookCat);
}

BOOL CGraderOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  // These are references, so the defaults below change this local copy of the parameters. The copy
  // is not written back: OnKillActive extracts a new one and puts the choices into that.
  CString& position = parameters.CurrentPositionInput;
  CString& control = parameters.CurrentControlType;
  CString& sensor = parameters.CurrentSensorInput;
  // Only empty choices are filled, so what a new machine's file already names is kept.
  if (m_newMachine) {
    if (position.IsEmpty())
      position = kKordel;
    if (control.IsEmpty())
      control = kKordel;
    if (sensor.IsEmpty())
      sensor = kOrvanSquared;
  }
  // Reached empty only by a machine that is not new. Its control type and sensor input may stay
  // empty, unless the search below finds the box.
  if (position.IsEmpty())
    position = kGeneric;

  if (sensor.IsEmpty()) {
    // An older file names the IMU-enhanced box only in its slope-sensor records.
    for (int i = 0; m_xml && i < kMaxSlopeSensors; ++i) {
      XMLSlopeSensor record;
      record.Axis = L""; // by position, whatever the axis
      if (!m_xml->ExtractRecord(record, i))
        break;
      // A match replaces the control type too, whatever the header gave.
      if (record.Type == kImuKordel) {
        sensor = kOrvanSquared;
        control = kKordel;
        break;
      }
    }
  } else if (sensor == kImuKordel) {
    sensor = kOrvanSquared;
    control = kKordel;
  } else if (sensor == kFarnookCat) {
    XMLVerevedod record;
    // Without a record the boxes keep the states they have.
    if (m_xml && m_xml->ExtractRecord(record, 0)) {
      const std::array<bool*, 4> flags = Flags(record);
      for (size_t i = 0; i < flags.size(); ++i)
        m_inverted[i] = *flags[i] ? TRUE : FALSE;
    }
  }

  FillCombos(position, control, sensor);
  SaveSelections();
  // A stored value that is already set is kept, so coming back to the page does not replace it
  // here.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = position;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = control;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = sensor;
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CGraderOptionsDlg::OnKillActive()
{
  // This must come first: it reads the boxes into m_inverted, which is written to the record
  // below.
  UpdateData(TRUE);
  StoreSelections();
  if (m_xml) {
    XMLMachine parameters;
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);

    XMLKordel box;
    m_xml->ExtractRecord(box);
    // Only the unset marker is replaced, so a configuration the file already holds is left alone.
    if (box.SwitchConfiguration == kSwitchConfigurationUnset) {
      box.SwitchConfiguration = kDefaultSwitchConfiguration;
      m_xml->ModifyRecord(box, true);
    }

    // For another sensor input the record is neither created nor changed, so flags saved earlier
    // stay in the file.
    if (m_sensorInput == kFarnookCat) {
      XMLVerevedod record;
      bool present = m_xml->ExtractRecord(record, 0);
      if (!present)
        present = m_xml->CreateRecord(record);
      // If the record could be neither read nor created, the flags are not written.
      if (present) {
        const std::array<bool*, 4> flags = Flags(record);
        for (size_t i = 0; i < flags.size(); ++i)
          *flags[i] = m_inverted[i] != FALSE;
        m_xml->ModifyRecord(record, true);
      }
    }
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CGraderOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CGraderOptionsDlg::OnWizardBack()
{
  // The wizard object makes the move itself; without one the call only returns 1.
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

/*
 * Fills the options page's combos from the machine file and writes the user's picks back when the
 * page is left. On activation the file's values and the earlier wizard choices set the selections,
 * and a control output may join the sensor-input list; on leaving, the picks go to the parameters
 * and the model becomes the type in the propulsion record. Sensor-input items come from two lists,
 * so their item data must be read through the one lookup that tells them apart. The model first
 * shown is kept, and a different one later calls for a reload.
 */
#include "rigvane/smallmachines/SkidSteerOptionsDlg.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/RecordStore.h"

namespace skid_steer_options {

constexpr const wchar_t* kGeneric = L"Generic";
// The item data of a sensor-input entry taken from the control outputs: this base plus the
// control output's index (the base's own entries carry their index in the sensor inputs).
constexpr DWORD_PTR kControlEntry = 0x10000;

} // namespace skid_steer_options

using namespace skid_steer_options;

IMPLEMENT_DYNCREATE(CSkidSteerOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CSkidSteerOptionsDlg, CMachineOptionsDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSkidSteerOptionsDlg::CSkidSteerOptionsDlg() : CMachineOptionsDlg(IDD) {}

CSkidSteerOptionsDlg::~CSkidSteerOptionsDlg() = default;

// An identifier other than the two-track one, an empty or unknown one included, reads as model 0.
int CSkidSteerOptionsDlg::ModelOfPropulsion(const CString& identifier)
{
  return identifier == C2Track::StaticIdentifier() ? 1 : 0;
}

CString CSkidSteerOptionsDlg::PropulsionOfModel(int model)
{
  return model != 0 ? C2Track::StaticIdentifier() : C4Track::StaticIdentifier();
}

void CSkidSteerOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_V21ComboControl(dx, static_cast<int>(kModel), m_model);
}

BOOL CSkidSteerOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, 13771},
                               {kControlOutputLabel, 13297},
                               {kSensorInputLabel, 13909},
                               {kModelLabel, 13673}});
  gnss_page::SetSheetTitle(*this, kTitle);
  // The selection index itself is used as the model number, so the wheeled text must sit at 0 and
  // the tracked one at 1.
  m_model.AddString(gnss_page::Text(kWheeledText), 0, 0);
  m_model.AddString(gnss_page::Text(kTrackedText), 0, 1);
  UpdateData(FALSE);
  return TRUE;
}

void CSkidSteerOptionsDlg::OnDestroy() { CMachineOptionsDlg::OnDestroy(); }

void CSkidSteerOptionsDlg::AddControlOutputAsSensorInput()
{
  if (!m_auxiliaryCombo.GetSafeHwnd())
    return;
  for (size_t i = 0; i < m_controlInterfaces.size(); ++i) {
    const ControlInterfaceOption& entry = m_controlInterfaces[i];
    // Just the control output chosen now can double as a sensor input, and just when its first
    // flag is set.
    if (entry.identifier != m_controlType || !entry.flags[0])
      continue;
    // The lists keep one entry per text: a sensor input of the same text stands for it.
    if (m_auxiliaryCombo.FindStringExact(-1, entry.text) >= 0)
      continue;
    const int item = m_auxiliaryCombo.AddString(entry.text, 0, 0);
    // The output at index 2 gets 0x10002, which SensorInputOfItem turns back into index 2.
    m_auxiliaryCombo.SetItemData(item, kControlEntry + i);
  }
}

CString CSkidSteerOptionsDlg::SensorInputOfItem(int item)
{
  const DWORD_PTR index = m_auxiliaryCombo.GetItemData(item);
  if (index < m_auxiliarySystems.size())
    return m_auxiliarySystems[index].identifier;
  // The base is tested before it is subtracted: the type is unsigned, so a smaller value would
  // wrap round to a huge one.
  if (index >= kControlEntry && index - kControlEntry < m_controlInterfaces.size())
    return m_controlInterfaces[index - kControlEntry].identifier;
  // The callers take an empty result as no choice and keep what they had.
  return CString();
}

// A missing window, no selection or an index past its list leaves the earlier position or sensor
// input standing.
void CSkidSteerOptionsDlg::ReadSkidSteerChoices()
{
  if (m_positionCombo.GetSafeHwnd() && m_positionCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_positionCombo.GetItemData(m_positionCombo.GetCurSel());
    if (index < m_positionInputs.size())
      m_positionInput = m_positionInputs[index].identifier;
  }
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    const CString identifier = SensorInputOfItem(m_auxiliaryCombo.GetCurSel());
    if (!identifier.IsEmpty())
      m_sensorInput = identifier;
  }
  if (m_model.GetSafeHwnd())
    m_currentModel = m_model.GetCurSel();
}

BOOL CSkidSteerOptionsDlg::OnSetActive()
{
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  if (parameters.CurrentPositionInput.IsEmpty())
    parameters.CurrentPositionInput = kGeneric;
  // A position input already chosen in the wizard goes before the file's.
  if (m_positionInput.IsEmpty())
    m_positionInput = parameters.CurrentPositionInput;
  FillCombos(m_positionInput, m_controlType, m_sensorInput);
  AddControlOutputAsSensorInput();
  // The file's sensor input, the control output's entry among them.
  for (int item = 0; item < m_auxiliaryCombo.GetCount(); ++item) {
    const CString identifier = SensorInputOfItem(item);
    if (!identifier.IsEmpty() && identifier == parameters.CurrentSensorInput) {
      m_auxiliaryCombo.SetCurSel(item);
      break;
    }
  }
  // The stored values are set while still empty, so returning to the page does not overwrite them.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  ReadSkidSteerChoices();

  XMLPropulsion propulsion;
  const bool hasPropulsion = m_xml && m_xml->ExtractRecord(propulsion, 0);
  if (m_model.GetSafeHwnd()) {
    m_model.SetCurSel(hasPropulsion ? ModelOfPropulsion(propulsion.Type) : 0);
    m_currentModel = m_model.GetCurSel();
  }
  // Minus one means not shown yet. If the page opens at 0 and the user picks 1, a later activation
  // shows 1 but this stays 0, and ReloadRequired still answers true.
  if (m_initialModel < 0)
    m_initialModel = m_currentModel;

  UpdateData(FALSE);
  SaveSelections();
  // The refill of the base drops the control output's entry: it comes back, still chosen.
  const CString chosen = m_sensorInput;
  AddControlOutputAsSensorInput();
  // Just entries from the control outputs are reselected here; a choice from the base's own list
  // is left as the refill set it.
  for (int item = 0; item < m_auxiliaryCombo.GetCount(); ++item)
    if (m_auxiliaryCombo.GetItemData(item) >= kControlEntry && SensorInputOfItem(item) == chosen)
      m_auxiliaryCombo.SetCurSel(item);
  return CRigvanePage::OnSetActive();
}

BOOL CSkidSteerOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  ReadSkidSteerChoices();
  // The selections are read first, as the parameters are written from the members they fill.
  WriteChoicesToParameters();
  if (m_xml) {
    XMLPropulsion propulsion;
    const bool hasPropulsion = m_xml->ExtractRecord(propulsion, 0);
    // Without a model combo, index 0 stands in and the type becomes the four-track one.
    propulsion.Type = PropulsionOfModel(m_model.GetSafeHwnd() ? m_model.GetCurSel() : 0);
    // The record read above is written back with a new type, so its other fields carry over.
    if (!hasPropulsion)
      m_xml->CreateRecord(propulsion);
    else
      record_store::ModifyOrCreate(*m_xml, propulsion, record_store::Replace::RemoveEvery);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CSkidSteerOptionsDlg::OnWizardNext()
{
  ReadSkidSteerChoices();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CSkidSteerOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  // Zero would let the property sheet step back by itself; the move is left to PreviousPage.
  return 1;
}

bool CSkidSteerOptionsDlg::ReloadRequired()
{
  return CMachineOptionsDlg::ReloadRequired() || m_currentModel != m_initialModel;
}

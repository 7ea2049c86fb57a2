/*
 * Each time the page becomes active, the machine file's choices are read, gaps are filled with
 * defaults, and the result goes into both the members and the combos. On leaving, TakeChosenInputs
 * turns the selected combo texts back into identifiers, and OnKillActive writes the members into
 * the file. The members are the go-between, so a combo with no selection leaves the earlier choice
 * standing.
 */
#include "rigvane/excavators/ExcavatorOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

namespace excavator_options {

namespace {

constexpr UINT kPositionText = 13771, kControlText = 13297, kSensorText = 13909;

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void SetText(CWnd& page, UINT id, const CString& text)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->SetWindowText(text);
}

// The identifier of the selected item of `combo` among `options`; nothing when none is selected.
template <class Options>
bool SelectedIdentifier(VU21ComboBox& combo, const Options& options, CString& identifier)
{
  // A combo that has no window counts as having no selection.
  const int index = combo.GetSafeHwnd() ? combo.GetCurSel() : -1;
  if (index < 0)
    return false;
  CString text;
  combo.GetLBText(index, text);
  // Matching goes by the displayed text, so the combo's order need not follow that of `options`;
  // if two options share a text, the first one wins. On failure `identifier` is left untouched.
  for (const auto& option : options)
    if (option.text == text) {
      identifier = option.identifier;
      return true;
    }
  return false;
}

} // namespace

} // namespace excavator_options

IMPLEMENT_DYNCREATE(CExcavatorOptionsDlg, CRigvanePage)

CExcavatorOptionsDlg::CExcavatorOptionsDlg() : CMachineOptionsDlg(IDD) {}

CExcavatorOptionsDlg::~CExcavatorOptionsDlg() = default;

CString CExcavatorOptionsDlg::DefaultSensorInput(bool machineInterface, bool secondDigitalInput)
{
  // The machine interface outranks the digital input: with both flags set the result is still
  // Komatsu.
  if (machineInterface)
    return L"Komatsu";
  return secondDigitalInput ? L"DI2" : L"DO1";
}

BOOL CExcavatorOptionsDlg::OnInitDialog()
{
  using namespace excavator_options;
  CMachineOptionsDlg::OnInitDialog();
  // With no position inputs to offer, the row is hidden and its label emptied.
  const bool positions = !m_positionInputs.empty();
  Show(*this, kPositionInput, positions);
  Show(*this, kPositionLabel, positions);
  SetText(*this, kPositionLabel, positions ? gnss_page::Text(kPositionText) : CString());
  SetText(*this, kSensorLabel, gnss_page::Text(kSensorText));
  SetText(*this, kControlLabel, gnss_page::Text(kControlText));
  Show(*this, kControlLabel, true);
  Show(*this, kControlInterface, true);
  return TRUE;
}

BOOL CExcavatorOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  // Without a machine file both records keep their constructed values, and the page still opens on
  // the defaults below.
  XMLMachine parameters;
  XMLExcavator excavator;
  if (m_xml) {
    m_xml->ExtractMachineParameters(parameters);
    m_xml->ExtractRecord(excavator);
  }
  // Called before the defaults are filled in, so it sees the blanks as the file has them.
  InitChoicesFromXML(parameters);
  if (parameters.CurrentPositionInput.IsEmpty())
    parameters.CurrentPositionInput = L"Generic";
  if (parameters.CurrentSensorInput.IsEmpty())
    parameters.CurrentSensorInput = DefaultSensorInput(excavator.KomatsuInterface, excavator.DI2);
  // The defaults are choices too: a page offering no sensor inputs still stores the one shown.
  if (m_positionInput.IsEmpty())
    m_positionInput = parameters.CurrentPositionInput;
  if (m_sensorInput.IsEmpty())
    m_sensorInput = parameters.CurrentSensorInput;
  FillCombos(parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput);
  SaveSelections();
  // Whatever SaveSelections left empty takes the value shown, so the stored choices name the
  // default rather than a blank.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  // A list with entries but no selection falls to its first entry, which TakeChosenInputs then
  // picks up on leaving. The control combo is not treated this way.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  UpdateData(FALSE);
  // Calls CRigvanePage directly, so any OnSetActive of CMachineOptionsDlg is bypassed.
  return CRigvanePage::OnSetActive();
}

void CExcavatorOptionsDlg::TakeChosenInputs()
{
  using excavator_options::SelectedIdentifier;
  CString identifier;
  if (SelectedIdentifier(m_positionCombo, m_positionInputs, identifier))
    m_positionInput = identifier;
  if (SelectedIdentifier(m_auxiliaryCombo, m_auxiliarySystems, identifier))
    m_sensorInput = identifier;
}

BOOL CExcavatorOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  TakeChosenInputs();
  CString control;
  // The control output is taken only here; TakeChosenInputs covers just the other two combos.
  if (excavator_options::SelectedIdentifier(m_controlCombo, m_controlInterfaces, control))
    m_controlType = control;
  if (m_xml) {
    XMLMachine parameters;
    // The record is read afresh so that its other fields go back as they were when the three
    // choices are replaced.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    // A failed write is only logged; the page is still left.
    if (!m_xml->ModifyMachineParameters(parameters))
      Poco::Logger::get("Rigvane.Excavator").error("The options page could not write the machine's choices");
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CExcavatorOptionsDlg::OnWizardNext()
{
  TakeChosenInputs();
  return CMachineOptionsDlg::OnWizardNext();
}

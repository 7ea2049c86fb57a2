/*
 * Runs the wizard page on which position input, control type and sensor input are chosen together.
 * FillChoices supplies the entries and the pairings that are allowed. Each activation loads the
 * machine parameters, fills the combos from them and brings the selection members into line with
 * what is shown. Leaving the page stores the selections and writes them back to the parameters, so
 * the XML carries the choice from one visit to the next.
 */
#include "rigvane/haul/ElevatingScraperOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"

#include <algorithm>
#include <array>

namespace elevating_scraper_options {

// Identifiers, not display text: OnKillActive writes the chosen ones into the machine parameters
// and OnSetActive reads them back. A changed spelling would no longer match files already written.
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kDostrel = L"Dostrel";
constexpr const wchar_t* kDostrelSerial = L"Dostrel-UHF/SS";
constexpr const wchar_t* kGeneric = L"Generic";

// The controls of the page's own: the three choices and their labels.
constexpr std::array<UINT, 6> kOwnControls = {CMachineOptionsDlg::kPositionInput,
                                              CMachineOptionsDlg::kControlInterface,
                                              CMachineOptionsDlg::kAuxiliarySystem,
                                              CElevatingScraperOptionsDlg::kPositionInputLabel,
                                              CElevatingScraperOptionsDlg::kControlOutputLabel,
                                              CElevatingScraperOptionsDlg::kSensorInputLabel};

} // namespace elevating_scraper_options

using namespace elevating_scraper_options;

IMPLEMENT_DYNCREATE(CElevatingScraperOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CElevatingScraperOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CElevatingScraperOptionsDlg::OnSensorInputChosen)
END_MESSAGE_MAP()

CElevatingScraperOptionsDlg::CElevatingScraperOptionsDlg() : CMachineOptionsDlg(IDD) {}

CElevatingScraperOptionsDlg::~CElevatingScraperOptionsDlg() = default;

void CElevatingScraperOptionsDlg::FillChoices(CMachineOptionsDlg& page)
{
  using gnss_page::Text;
  page.AddPositionInput(Text(13643), kDostrel);
  page.AddPositionInput(Text(13644), kDostrelSerial);
  page.AddControlInterface(Text(13707), kNone, false, false, false);
  page.AddControlInterface(Text(14042), kKordel, false, false, false);
  page.AddAuxiliarySystem(Text(13707), kNone);
  page.AddAuxiliarySystem(Text(14042), kKordel);
  page.AddAuxiliarySystem(Text(13993), kVendrak);
  // Pairings go by identifier. Vendrak is listed with kDostrelSerial only, while Kordel as sensor
  // input is listed with both position inputs.
  page.AddValidCombination(kDostrelSerial, L"", kVendrak);
  page.AddValidCombination(kDostrelSerial, L"", kKordel);
  page.AddValidCombination(kDostrel, L"", kKordel);
  page.AddValidCombination(kDostrelSerial, kKordel, L"");
  page.AddValidCombination(kDostrel, kKordel, L"");
}

BOOL CElevatingScraperOptionsDlg::OnInitDialog()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(
      *this, {{kPositionInputLabel, 13771}, {kControlOutputLabel, 13297}, {kSensorInputLabel, 13909}});
  // Runs after the base's initialisation, so controls the base has shown are hidden too. Static
  // texts sharing the ID -1 are not in kOwnControls and disappear as well; a new control stays
  // invisible until its ID is added there.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(child->GetDlgCtrlID());
    if (std::find(kOwnControls.begin(), kOwnControls.end(), id) == kOwnControls.end())
      child->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

BOOL CElevatingScraperOptionsDlg::OnSetActive()
{
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  // What a new machine would start from is not offered here: the combos' first entries win.
  if (m_newMachine) {
    // Only empty values are filled, so a choice already written to the XML survives a return to
    // the page.
    for (CString* choice :
         {&parameters.CurrentPositionInput, &parameters.CurrentControlType, &parameters.CurrentSensorInput})
      if (choice->IsEmpty())
        *choice = kKordel;
  } else if (parameters.CurrentPositionInput.IsEmpty()) {
    // FillChoices offers no such entry; it marks a machine whose file names no position input.
    parameters.CurrentPositionInput = kGeneric;
  }
  FillCombos(parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput);
  CMachineOptionsDlg::SaveSelections();
  // Set only while empty: later visits keep the value first recorded, even after the user has
  // chosen differently.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  // SetCurSel sends no CBN_SELENDOK, so the handler is called by hand to take over a selection
  // made above.
  OnSensorInputChosen();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

void CElevatingScraperOptionsDlg::OnSensorInputChosen()
{
  // The base's handling of a choice (the rules) first; the sensor input is then what is shown.
  CMachineOptionsDlg::SaveSelections();
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_auxiliaryCombo.GetItemData(m_auxiliaryCombo.GetCurSel());
    // The item data is an index into m_auxiliarySystems, not the row in the combo. CB_ERR,
    // converted to DWORD_PTR, is huge and fails this test, leaving m_sensorInput unchanged.
    if (index < m_auxiliarySystems.size())
      m_sensorInput = m_auxiliarySystems[index].identifier;
  }
}

BOOL CElevatingScraperOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  StoreSelections();
  if (m_xml) {
    XMLMachine parameters;
    // Reads the current parameters afresh and replaces three fields, so the other settings are
    // written back unaltered.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CElevatingScraperOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CElevatingScraperOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  // Zero would let the property sheet step back by itself, although m_wizard has already been
  // asked to change the page.
  return 1;
}

/*
 * Carries the three choices of the page between the machine file's header, the member strings and
 * the combos. OnSetActive reads the header, fills the combos and notes the starting choices;
 * OnKillActive takes the selections back and writes them into the header. Both work without a
 * machine file, in which case activation starts from default parameters and leaving the page
 * writes nothing.
 */
#include "rigvane/smallmachines/WheelLoaderOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/setup/GnssPageSupport.h"

namespace wheelloader_options {
namespace {

constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kDO1 = L"DO1";

} // namespace
} // namespace wheelloader_options

IMPLEMENT_DYNCREATE(CWheelLoaderOptionsDlg, CRigvanePage)

CWheelLoaderOptionsDlg::CWheelLoaderOptionsDlg() : CMachineOptionsDlg(IDD) {}

CWheelLoaderOptionsDlg::~CWheelLoaderOptionsDlg() = default;

BOOL CWheelLoaderOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kTitle);
  return TRUE;
}

BOOL CWheelLoaderOptionsDlg::OnSetActive()
{
  using namespace wheelloader_options;
  gnss_page::SetSheetTitle(*this, kTitle);
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  // The fallbacks serve only to fill the combos; the control type has none and is passed as it is,
  // even when empty.
  const CString position = m_positionInput.IsEmpty() ? CString(kGeneric) : m_positionInput;
  const CString sensor = m_sensorInput.IsEmpty() ? CString(kDO1) : m_sensorInput;
  FillCombos(position, m_controlType, sensor);
  SaveSelections();

  // The choices the page started from, for ReloadRequired.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = m_positionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = m_controlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = m_sensorInput;
  // A combo that exists and has entries but no selection gets its first entry; an empty one is
  // left alone.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CWheelLoaderOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  // Each combo's entry by its item data: the identifier of its list, not the shown text.
  StoreSelections();
  if (m_xml) {
    XMLMachine parameters;
    // The header is read again before writing, so that only these three fields change and the
    // others keep what the file holds now.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CWheelLoaderOptionsDlg::OnWizardNext()
{
  StoreSelections();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CWheelLoaderOptionsDlg::OnWizardBack()
{
  // Goes straight to CRigvanePage, past CMachineOptionsDlg, and unlike OnWizardNext stores no
  // selections itself.
  return CRigvanePage::OnWizardBack();
}

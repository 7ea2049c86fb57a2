/*
 * Moves the user's choices between the machine file, this page's members and its combos.
 * OnSetActive reads the file into the members and FillCombos builds the lists from them;
 * StoreChoices, ChosenModel and ChosenAttachment carry the selections back, and OnKillActive
 * writes them to the file. The models on offer depend on the control output and the attachments on
 * the model, so the three maps behind the registration methods must be filled before FillCombos
 * runs.
 */
#include "rigvane/trenchers/TrencherOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

namespace {

// All bits of the DWORD set: OnKillActive takes this as no switch configuration yet and stores 1
// instead.
constexpr DWORD kSwitchConfigurationUnset = 4294967295u;

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// A combo without a window, or an index outside 0 to count - 1, gives an empty text, so
// GetCurSel's -1 for no selection can be passed straight in.
CString ItemText(VU21ComboBox& combo, int index)
{
  CString text;
  if (combo.GetSafeHwnd() && index >= 0 && index < combo.GetCount())
    combo.GetLBText(index, text);
  return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CTrencherOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CTrencherOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CTrencherOptionsDlg::kModel, &CTrencherOptionsDlg::OnModelChosen)
END_MESSAGE_MAP()

CTrencherOptionsDlg::CTrencherOptionsDlg() : CMachineOptionsDlg(IDD) {}

CTrencherOptionsDlg::~CTrencherOptionsDlg() = default;

void CTrencherOptionsDlg::AddModel(const CString& controlType, const CString& model)
{
  m_modelsByControlType[controlType].push_back(model);
}

void CTrencherOptionsDlg::SetModelAttachments(const CString& model,
                                              const std::vector<CString>& attachmentTypes)
{
  m_attachmentsByModel[model] = attachmentTypes;
}

// The display name is the key: adding it again changes its type, while two names may share one
// type.
void CTrencherOptionsDlg::AddAttachmentType(const CString& displayName, const CString& attachmentType)
{
  m_attachmentsByDisplayName[displayName] = attachmentType;
}

CString CTrencherOptionsDlg::GetAttachmentDisplayName(const CString& attachmentType) const
{
  for (const auto& [name, type] : m_attachmentsByDisplayName)
    if (type == attachmentType)
      return name;
  return CString();
}

CString CTrencherOptionsDlg::GetAttachmentTypeFromDisplayName(const CString& displayName) const
{
  const auto found = m_attachmentsByDisplayName.find(displayName);
  return found == m_attachmentsByDisplayName.end() ? CString() : found->second;
}

void CTrencherOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_Control(dx, kModel, m_model);
  DDX_Control(dx, kAttachment, m_attachment);
}

BOOL CTrencherOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionLabel, 13771},
                               {kControlLabel, 13297},
                               {kSensorLabel, 13909},
                               {kModelLabel, 13673},
                               {kAttachmentLabel, 14425}});
  if (m_hideSensorInput)
    for (UINT id : {kSensorLabel, kAuxiliarySystem})
      Show(*this, id, false);
  return TRUE;
}

void CTrencherOptionsDlg::FillCombos(const CString& positionInput, const CString& controlType,
                                     const CString& sensorInput)
{
  CMachineOptionsDlg::FillCombos(positionInput, controlType, sensorInput);
  // The chosen control output's flags: offered as a sensor input too; or standing in for one.
  for (const ControlInterfaceOption& option : m_controlInterfaces) {
    if (option.identifier != m_controlType)
      continue;
    if (option.flags[0] && m_auxiliaryCombo.GetSafeHwnd())
      m_auxiliaryCombo.AddString(option.text, 0, 0);
    const bool hide = option.flags[1];
    for (UINT id : {kSensorLabel, kAuxiliarySystem})
      Show(*this, id, !hide);
    // With the combo hidden the user cannot pick a sensor, so the member has to follow the control
    // output here.
    if (hide)
      m_sensorInput = m_controlType;
    break;
  }
  if (!m_model.GetSafeHwnd() || !m_attachment.GetSafeHwnd())
    return;

  // The models follow the control output the combo shows, not m_controlType: its text is turned
  // back into an identifier, and with no selection or no matching text control stays empty.
  CString control;
  const int controlIndex = m_controlCombo.GetSafeHwnd() ? m_controlCombo.GetCurSel() : -1;
  if (controlIndex >= 0) {
    const CString text = ItemText(m_controlCombo, controlIndex);
    for (const ControlInterfaceOption& option : m_controlInterfaces)
      if (option.text == text)
        control = option.identifier;
  }
  const auto models = m_modelsByControlType.find(control);
  m_modelShown = controlIndex >= 0 && models != m_modelsByControlType.end();
  for (UINT id : {kModel, kModelLabel})
    Show(*this, id, m_modelShown);
  if (m_modelShown) {
    m_model.ResetContent();
    // The no-model entry goes in first and is preselected, so it stays chosen when m_modelName is
    // empty or not among the models offered.
    m_model.AddString(gnss_page::Text(kOther), 0, 0);
    m_model.SetCurSel(0);
    for (const CString& model : models->second) {
      const int index = m_model.AddString(model, 0, 0);
      if (!m_modelName.IsEmpty() && model == m_modelName)
        m_model.SetCurSel(index);
    }
  }

  m_attachment.ResetContent();
  const auto own = m_attachmentsByModel.find(m_modelName);
  // A model with its own attachment list narrows the combo to that list and locks the control
  // output, on which the offered models depend. Otherwise all registered attachments are offered
  // and the control output is open.
  if (m_modelShown && !m_modelName.IsEmpty() && own != m_attachmentsByModel.end()) {
    for (const CString& type : own->second)
      m_attachment.AddString(GetAttachmentDisplayName(type), 0, 0);
    m_controlCombo.EnableWindow(FALSE);
  } else {
    for (const auto& [name, type] : m_attachmentsByDisplayName)
      m_attachment.AddString(name, 0, 0);
    m_controlCombo.EnableWindow(TRUE);
  }
  // A single attachment is selected and the combo disabled, as there is nothing to choose. With
  // none, SetCurSel(0) selects nothing and ChosenAttachment answers empty.
  if (m_attachment.GetCount() < 2) {
    m_attachment.SetCurSel(0);
    m_attachment.EnableWindow(FALSE);
  } else {
    // Searches from the end and stops at 0 without comparing it, so the first item is the
    // fallback. Of three items with the stored type at 1, index goes 2, 1 and breaks; with no
    // match it goes 2, 1, 0.
    int index = m_attachment.GetCount() - 1;
    for (; index > 0; --index)
      if (GetAttachmentTypeFromDisplayName(ItemText(m_attachment, index)) == m_attachmentType)
        break;
    m_attachment.SetCurSel(index);
    m_attachment.EnableWindow(TRUE);
  }
  m_attachment.Refresh();
}

bool CTrencherOptionsDlg::ControlIsSensorInput() const
{
  for (const ControlInterfaceOption& option : m_controlInterfaces)
    if (option.identifier == m_controlType)
      return option.flags[1];
  return false;
}

void CTrencherOptionsDlg::StoreChoices()
{
  StoreSelections();
  if (ControlIsSensorInput())
    m_sensorInput = m_controlType;
}

void CTrencherOptionsDlg::SaveSelections()
{
  CMachineOptionsDlg::SaveSelections();
  if (ControlIsSensorInput())
    m_sensorInput = m_controlType;
}

CString CTrencherOptionsDlg::ChosenModel()
{
  if (!m_modelShown || !m_model.GetSafeHwnd() || m_model.GetCurSel() < 0)
    return CString();
  // The no-model entry is told by its text and becomes an empty name, the same answer as for a
  // hidden combo or no selection.
  const CString text = ItemText(m_model, m_model.GetCurSel());
  return text == gnss_page::Text(kOther) ? CString() : text;
}

CString CTrencherOptionsDlg::ChosenAttachment()
{
  if (!m_attachment.GetSafeHwnd() || m_attachment.GetCurSel() < 0)
    return CString();
  return GetAttachmentTypeFromDisplayName(ItemText(m_attachment, m_attachment.GetCurSel()));
}

void CTrencherOptionsDlg::OnModelChosen()
{
  if (!m_modelShown || m_model.GetCurSel() < 0)
    return;
  // Set before SaveSelections, since FillCombos goes by this member, not by the combo, when it
  // picks the model and its attachments.
  m_modelName = ChosenModel();
  SaveSelections();
}

BOOL CTrencherOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  XMLMachine parameters;
  XMLTrencher trencher;
  XMLImplement implement;
  if (m_xml) {
    m_xml->ExtractMachineParameters(parameters);
    m_xml->ExtractRecord(trencher);
    trencher_pages::ReadFirstImplement(*m_xml, implement);
  }
  InitChoicesFromXML(parameters);
  // A file without a position input counts as Generic, the input for which PlanSetupPages keeps
  // the communication pages when there is an options page. InitChoicesFromXML is given the value
  // as the file had it.
  if (parameters.CurrentPositionInput.IsEmpty())
    parameters.CurrentPositionInput = L"Generic";
  // FillCombos reads m_controlType, m_modelName and m_attachmentType as members, so they must be
  // set before the call.
  m_positionInput = parameters.CurrentPositionInput;
  m_controlType = parameters.CurrentControlType;
  m_sensorInput = parameters.CurrentSensorInput;
  m_modelName = trencher.Model;
  m_attachmentType = implement.Type;
  FillCombos(m_positionInput, m_controlType, m_sensorInput);
  // Filled while still empty, so a second visit to the page leaves the first non-empty values in
  // place.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo, &m_model})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0)
      combo->SetCurSel(0);
  if (m_attachment.GetSafeHwnd() && m_attachment.GetCurSel() < 0 && m_attachment.GetCount() > 0)
    m_attachment.SetCurSel(0);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CTrencherOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  StoreChoices();
  if (m_xml) {
    XMLMachine parameters;
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);

    XMLKordel controlBox;
    m_xml->ExtractRecord(controlBox);
    // A value already set is left alone; the unset one becomes 1, by changing the record or, when
    // ModifyRecord fails, by creating it.
    if (controlBox.SwitchConfiguration == kSwitchConfigurationUnset) {
      controlBox.SwitchConfiguration = 1;
      if (!m_xml->ModifyRecord(controlBox, false))
        m_xml->CreateRecord(controlBox);
    }

    XMLTrencher trencher;
    m_xml->ExtractRecord(trencher);
    const CString model = ChosenModel();
    // Written on a difference alone; choosing the no-model entry clears a model stored earlier.
    if (model != trencher.Model) {
      trencher.Model = model;
      m_xml->ModifyRecord(trencher, true);
    }

    // With no attachment types offered there is nothing to store: the implements stay as they are.
    // Once the records were replaced the machine must be rebuilt, even when a later visit of the
    // page (Back, then Next) finds the file's type already chosen.
    if (m_attachment.GetSafeHwnd() && m_attachment.GetCount() > 0) {
      const CString type = ChosenAttachment();
      XMLImplement implement;
      trencher_pages::ReadFirstImplement(*m_xml, implement);
      const bool changed = type != implement.Type;
      m_attachmentChanged = m_attachmentChanged || changed;
      if (changed) {
        XMLImplement any;
        any.Name = L"";
        // Removes implements until RemoveRecord reports failure or the limit is reached. This must
        // come before CreateRecord, or the new record could be removed too.
        for (int i = 0; i < trencher_pages::kMaxRecordsOfAKind && m_xml->RemoveRecord(any); ++i) {
        }
        // The first implement read above is the pattern for the new record: its other fields carry
        // over, and type and name both become the chosen type.
        implement.Type = type;
        implement.Name = type;
        m_xml->CreateRecord(implement);
      }
    }
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CTrencherOptionsDlg::OnWizardNext()
{
  StoreChoices();
  // GetSetupPages takes the model and attachment from these two members, so they are brought up to
  // date before the base class handles Next.
  m_modelName = ChosenModel();
  m_attachmentType = ChosenAttachment();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CTrencherOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

// OnKillActive can set m_attachmentChanged but not clear it, so after one change the answer stays
// true without asking the base class.
bool CTrencherOptionsDlg::ReloadRequired()
{
  return m_attachmentChanged || CMachineOptionsDlg::ReloadRequired();
}

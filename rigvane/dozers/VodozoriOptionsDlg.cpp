/*
 * Lets the operator name the machine while three other choices stay fixed. On activation the
 * header's name goes into the edit, and the fixed choices are set before the combos are filled
 * from them. On leaving, a changed, non-empty name is written to the file's header and then to
 * m_machineName. m_initialName, taken in OnInitDialog, is what ReloadRequired compares against.
 */
#include "rigvane/dozers/VodozoriOptionsDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"

IMPLEMENT_DYNCREATE(CVodozoriOptionsDlg, CRigvanePage)

CVodozoriOptionsDlg::CVodozoriOptionsDlg() : CMachineOptionsDlg(IDD) {}

CVodozoriOptionsDlg::~CVodozoriOptionsDlg() = default;

void CVodozoriOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_NameControl(dx, static_cast<int>(kName), m_nameEdit);
}

CString CVodozoriOptionsDlg::HeaderName()
{
  XMLMachine header;
  header.Name = m_machineName;
  if (m_xml && m_xml->ExtractHeader(header, true))
    return header.Name;
  return m_machineName;
}

void CVodozoriOptionsDlg::FixChoices()
{
  m_positionInput = kFixedPositionInput;
  m_controlType = kFixedControlType;
  m_sensorInput = kFixedSensorInput;
}

BOOL CVodozoriOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kNameLabel), gnss_page::Text(kNameLabelText));
  gnss_page::SetSheetTitle(*this, kTitle);
  m_initialName = HeaderName();
  return TRUE;
}

BOOL CVodozoriOptionsDlg::OnSetActive()
{
  gnss_page::SetSheetTitle(*this, kTitle);
  m_nameEdit.SetValue(HeaderName());
  FixChoices();
  FillCombos(m_positionInput, m_controlType, m_sensorInput);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CVodozoriOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  const CString name = m_nameEdit.Value();
  if (m_xml && !name.IsEmpty()) {
    const CString oldName = HeaderName();
    XMLMachine header;
    header.Name = oldName;
    if (m_xml->ExtractHeader(header, true) && header.Name != name) {
      // oldName stays in its own variable because header.Name is overwritten here and ModifyHeader
      // is given both names.
      header.Name = name;
      m_xml->ModifyHeader(header, oldName);
    }
  }
  // An empty edit is not a rename: the file and m_machineName both keep the name they had.
  if (!name.IsEmpty())
    m_machineName = name;
  // The choices are this machine's whatever the hidden combos hold.
  FixChoices();
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CVodozoriOptionsDlg::OnWizardNext()
{
  if (m_xml)
    m_currentXMLPath = m_xml->FilePath();
  if (m_wizard)
    m_wizard->NextPage(this);
  return 1;
}

LRESULT CVodozoriOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

bool CVodozoriOptionsDlg::ReloadRequired()
{
  // Compares names, not events: renaming A to B gives true, and renaming B back to A gives false
  // again.
  return m_machineName != m_initialName;
}

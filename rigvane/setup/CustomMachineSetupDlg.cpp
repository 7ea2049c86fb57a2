/*
 * Lets the user pick a custom machine's primary and auxiliary antennas and the offset that goes
 * with the auxiliary one. The choices live in two records, the receiver's and the custom
 * machine's: OnSetActive merges both into the controls, and OnKillActive writes both back. Changes
 * run one way, from OnPrimaryChanged to OnAuxChanged to ShowOffsets, so a new primary choice also
 * settles the auxiliary combo and the offsets' visibility. Both writers and the Next check read
 * the combos through ChosenIdentifier.
 */
#include "rigvane/setup/CustomMachineSetupDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

// An offset equal to this counts as not entered; the comparison is exact.
constexpr double kUnsetOffset = 2e-308;
// Stands for "no antenna" within the page: both the "None" entry and an empty selection turn into
// it.
constexpr const wchar_t* kUnknownAntenna = L"Unknown";

CString StringOf(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The receiver record the page edits, as the file holds it; false when the file has none.
bool ReadReceiver(CXMLMachineFile& file, XMLGPS& record)
{
  // Name and type are set first because the lookup goes by them.
  record.Name = CCustomMachineSetupDlg::kReceiverName;
  record.Type = CGPS::StaticIdentifier();
  return file.ExtractRecord(record, 0);
}

// Stores `record` whatever the file holds: rewritten in place, or written anew alone.
template <class Record> void StoreRecord(CXMLMachineFile& file, const Record& record)
{
  // If the record can't be modified, matching ones are removed until RemoveRecord returns false,
  // so the new record has no duplicate beside it.
  if (file.ModifyRecord(record, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

} // namespace

BEGIN_MESSAGE_MAP(CCustomMachineSetupDlg, CRigvanePage)
ON_CBN_SELCHANGE(CCustomMachineSetupDlg::kPrimaryAntenna, &CCustomMachineSetupDlg::OnPrimaryChanged)
ON_CBN_SELCHANGE(CCustomMachineSetupDlg::kAuxAntenna, &CCustomMachineSetupDlg::OnAuxChanged)
END_MESSAGE_MAP()

CCustomMachineSetupDlg::CCustomMachineSetupDlg() : CRigvanePage(IDD) {}

CCustomMachineSetupDlg::~CCustomMachineSetupDlg() = default;

void CCustomMachineSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kPrimaryAntenna, m_primary);
  DDX_V21ComboControl(pDX, kAuxAntenna, m_aux);
  DDX_LengthControl(pDX, kOffsetRight, m_right);
  DDX_LengthControl(pDX, kOffsetAhead, m_ahead);
  DDX_LengthControl(pDX, kOffsetAbove, m_above);
}

BOOL CCustomMachineSetupDlg::OnInitDialog()
{
  // These starting offsets also stay in the edits when the file has no dual-antenna machine, since
  // OnSetActive then leaves the edits alone.
  m_right.m_value = 1.0;
  m_ahead.m_value = 0.0;
  m_above.m_value = 0.0;
  for (CLengthEdit* edit : {&m_right, &m_ahead, &m_above})
    edit->SetUnits(CQuantityUnits::Instance());
  CRigvanePage::OnInitDialog();
  const std::pair<UINT, UINT> labels[] = {{kPrimaryLabel, IDS_PRIMARY_GPS}, {kAuxLabel, IDS_AUX_GPS},
                                          {kOffsetGroup, IDS_AUX_OFFSET},   {kRightLabel, IDS_OFFSET_RIGHT},
                                          {kAheadLabel, IDS_OFFSET_AHEAD},  {kAboveLabel, IDS_OFFSET_ABOVE}};
  for (const auto& [control, text] : labels)
    SetDlgItemText(control, StringOf(text));
  if (GetParent())
    GetParent()->SetTitle(StringOf(IDS_TITLE));
  return TRUE;
}

BOOL CCustomMachineSetupDlg::OnSetActive()
{
  XMLGPS receiver;
  std::wstring primaryId, auxId;
  if (m_xml && ReadReceiver(*m_xml, receiver)) {
    // An empty antenna name means no antenna, whatever the type says; WriteReceiverRecord empties
    // both when no auxiliary is chosen.
    if (!receiver.Antenna.Name.IsEmpty())
      primaryId = receiver.Antenna.Type.GetString();
    if (!receiver.SecondAntenna.Name.IsEmpty())
      auxId = receiver.SecondAntenna.Type.GetString();
  }
  CAntennaFactory* catalogue = CAntennaFactory::Instance();
  catalogue->PopulateCombo(m_primary, primaryId, kAntennaRequired, kPrimaryExcluded);
  // The primary antenna has no "None" entry, so the first one is taken when the stored type
  // selects nothing.
  if (m_primary.GetCurSel() == CB_ERR && m_primary.GetCount() > 0)
    m_primary.SetCurSel(0);
  catalogue->PopulateCombo(m_aux, auxId, kAntennaRequired, kAuxExcluded);
  // "None" goes in front; the choice made by the catalogue stays chosen.
  const int auxChoice = m_aux.GetCurSel();
  m_aux.InsertString(0, StringOf(IDS_NONE));
  // ChosenIdentifier recognises the entry by this item data, not by its position or text.
  m_aux.SetItemData(0, IDS_NONE);
  // Inserting in front moves the others down: a catalogue choice at 2 is now at 3, and no choice
  // becomes "None" at 0.
  m_aux.SetCurSel(auxChoice == CB_ERR ? 0 : auxChoice + 1);

  XMLCustomMachine custom;
  // The custom record decides whether there is an auxiliary antenna: without it, or with DualGPS
  // off, the combo goes to "None" even if the receiver record names a second antenna.
  if (m_xml && m_xml->ExtractRecord(custom, 0) && custom.DualGPS) {
    m_right.m_value = custom.PointOfInterest.Right;
    m_ahead.m_value = custom.PointOfInterest.Ahead;
    m_above.m_value = custom.PointOfInterest.Above;
  } else {
    m_aux.SetCurSel(0);
  }
  UpdateData(FALSE);
  // Selecting an entry from code sends no CBN_SELCHANGE, so the handler is called by hand to bring
  // the auxiliary combo and the offsets into line.
  OnPrimaryChanged();
  return CRigvanePage::OnSetActive();
}

std::wstring CCustomMachineSetupDlg::ChosenIdentifier(VU21ComboBox& combo)
{
  const DWORD stringId = combo.GetCurSelItemData();
  // With nothing selected the item data is CB_ERR, which is -1, hence the cast before comparing it
  // with an unsigned value.
  if (stringId == static_cast<DWORD>(CB_ERR) || stringId == IDS_NONE)
    return kUnknownAntenna;
  return CAntennaFactory::Instance()->Identifier(stringId);
}

bool CCustomMachineSetupDlg::AuxChosen()
{
  return ChosenIdentifier(m_aux) != kUnknownAntenna;
}

void CCustomMachineSetupDlg::ShowOffsets(bool show)
{
  for (UINT id :
       {kOffsetGroup, kOffsetRight, kOffsetAhead, kOffsetAbove, kRightLabel, kAheadLabel, kAboveLabel})
    if (CWnd* control = GetDlgItem(id))
      control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CCustomMachineSetupDlg::OnPrimaryChanged()
{
  // A primary antenna whose identifier contains kInLineTwin rules out an auxiliary one: the combo
  // is set to "None" and disabled. Choosing another primary enables it again but leaves "None"
  // selected.
  const bool inLineTwin = ChosenIdentifier(m_primary).find(kInLineTwin) != std::wstring::npos;
  if (inLineTwin)
    m_aux.SetCurSel(0);
  m_aux.EnableWindow(inLineTwin ? FALSE : TRUE);
  OnAuxChanged();
}

void CCustomMachineSetupDlg::OnAuxChanged()
{
  ShowOffsets(AuxChosen());
}

LRESULT CCustomMachineSetupDlg::OnWizardNext()
{
  UpdateData(TRUE);
  const bool offsetsSet =
      m_right.m_value != kUnsetOffset && m_ahead.m_value != kUnsetOffset && m_above.m_value != kUnsetOffset;
  // Empty offsets matter only with an auxiliary antenna; without one they are hidden and Next
  // ignores them.
  if (AuxChosen() && !offsetsSet) {
    V21MessageBoxB(IDS_ERROR, IDS_NULL_VALUE, MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CCustomMachineSetupDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CCustomMachineSetupDlg::OnKillActive()
{
  // The base call comes first: MFC's CPropertyPage::OnKillActive runs UpdateData(TRUE), and
  // WriteCustomRecord needs the offsets from the edits.
  const BOOL leave = CRigvanePage::OnKillActive();
  if (m_xml) {
    WriteReceiverRecord();
    WriteCustomRecord();
  }
  return leave;
}

void CCustomMachineSetupDlg::WriteReceiverRecord()
{
  XMLGPS receiver;
  // A stored receiver keeps its connection and other fields; the default connection is used only
  // for a new record.
  if (!ReadReceiver(*m_xml, receiver))
    receiver.Comms = m_primaryCommsDefault;
  receiver.Name = kReceiverName;
  receiver.Type = CGPS::StaticIdentifier();
  receiver.Antenna.Type = ChosenIdentifier(m_primary).c_str();
  receiver.Antenna.Name = kPrimaryAntennaName;
  const std::wstring aux = ChosenIdentifier(m_aux);
  const bool noAux = aux == kUnknownAntenna;
  // Type and name are emptied together, so the next activation reads this as no auxiliary antenna.
  receiver.SecondAntenna.Type = noAux ? CString() : CString(aux.c_str());
  receiver.SecondAntenna.Name = noAux ? CString() : CString(kAuxAntennaName);
  StoreRecord(*m_xml, receiver);
}

void CCustomMachineSetupDlg::WriteCustomRecord()
{
  XMLCustomMachine custom;
  // Read first to keep the record's other settings.
  m_xml->ExtractRecord(custom, 0);
  custom.DualGPS = AuxChosen();
  // Without an auxiliary antenna the stored point stays as read. The initialiser's order is above,
  // ahead, right, the reverse of the page's, so mixing them up would swap offsets without an
  // error.
  if (custom.DualGPS)
    custom.PointOfInterest =
        XMLOffset3D{kAuxOffsetName, 0, m_above.m_value, m_ahead.m_value, m_right.m_value};
  StoreRecord(*m_xml, custom);
}

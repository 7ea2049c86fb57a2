#include "rigvane/setup/LPSCommsLRBtDlg.h"

#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/SitePageTexts.h"

using site_pages::Text;

namespace {

constexpr UINT kTitle = 14331;
constexpr UINT kListFontFace = 13110;
constexpr int kListFontPoints = 14;
constexpr UINT kImportText = 14527;
constexpr UINT kDeleteQuestion = 14352;
constexpr UINT kYesText = 14400;
constexpr UINT kNoText = 14401;
constexpr UINT kMainText = 14525, kPrimaryText = 13785, kLeftText = 13568;
constexpr UINT kAuxText = 14526, kIdleText = 14326, kRightText = 13848;

struct Column {
  UINT textId;
  int percent;
};
constexpr Column kColumnsOfList[] = {{13499, 36}, {14301, 30}, {14302, 12}, {14243, 12}, {14406, 10}};

bool OnSerialLink(const XMLTotalStation& record)
{
  return record.Comms.ConnectionType.Left(6) == L"Serial";
}

// The index-th total station of `file`; false past the last.
bool ReadStation(CXMLMachineFile& file, int index, XMLTotalStation& record)
{
  record = XMLTotalStation();
  record.Type = CTotalStation::StaticIdentifier();
  return file.ExtractRecord(record, index);
}

VU21BitmapButton* MakeButton(CWnd* parent, UINT id, const wchar_t* text)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  return new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}

} // namespace

BEGIN_MESSAGE_MAP(CLPSCommsLRBtDlg, CRigvanePage)
ON_BN_CLICKED(CLPSCommsLRBtDlg::kEdit, &CLPSCommsLRBtDlg::OnButtonEdit)
ON_BN_CLICKED(CLPSCommsLRBtDlg::kNew, &CLPSCommsLRBtDlg::OnButtonNew)
ON_BN_CLICKED(CLPSCommsLRBtDlg::kDelete, &CLPSCommsLRBtDlg::OnButtonDelete)
ON_BN_CLICKED(CLPSCommsLRBtDlg::kImport, &CLPSCommsLRBtDlg::OnButtonImport)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLPSCommsLRBtDlg::CLPSCommsLRBtDlg() : CRigvanePage(IDD) {}

CLPSCommsLRBtDlg::~CLPSCommsLRBtDlg()
{
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
}

void CLPSCommsLRBtDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

BOOL CLPSCommsLRBtDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  if (m_wizardSheet)
    m_wizardSheet->SetTitle(Text(kTitle));
  // Edit, New and Delete keep their template captions.
  m_buttons = {MakeButton(this, kEdit, nullptr), MakeButton(this, kNew, nullptr),
               MakeButton(this, kDelete, nullptr), MakeButton(this, kImport, Text(kImportText))};
  CRect client;
  m_list.GetClientRect(&client);
  int column = 0;
  for (const Column& c : kColumnsOfList)
    m_list.InsertColumn(column++, Text(c.textId), LVCFMT_LEFT, client.Width() * c.percent / 100);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (m_listFont.CreatePointFont(kListFontPoints * 10, Text(kListFontFace)))
    m_list.SetFont(&m_listFont);
  m_firstReadingPending = true;
  return TRUE;
}

BOOL CLPSCommsLRBtDlg::OnSetActive()
{
  RefreshList();
  return CRigvanePage::OnSetActive();
}

BOOL CLPSCommsLRBtDlg::OnKillActive()
{
  return CRigvanePage::OnKillActive();
}

LRESULT CLPSCommsLRBtDlg::OnWizardNext()
{
  return CRigvanePage::OnWizardNext();
}

void CLPSCommsLRBtDlg::OnDestroy()
{
  for (VU21BitmapButton*& button : m_buttons) {
    delete button;
    button = nullptr;
  }
  CRigvanePage::OnDestroy();
}

XMLTervascLPS CLPSCommsLRBtDlg::ReadNames()
{
  XMLTervascLPS names;
  if (m_xml)
    m_xml->ExtractRecord(names, 0);
  return names;
}

CString CLPSCommsLRBtDlg::RoleText(const XMLTervascLPS& names, const CString& name) const
{
  if (name == names.PrimaryLPSName)
    return Text(m_mainAux ? kMainText : m_primaryIdle ? kPrimaryText : kLeftText);
  if (name == names.SecondaryLPSName)
    return Text(m_mainAux ? kAuxText : m_primaryIdle ? kIdleText : kRightText);
  return Text(kIdleText);
}

void CLPSCommsLRBtDlg::RefreshList()
{
  if (m_list.GetSafeHwnd())
    m_list.DeleteAllItems();
  const XMLTervascLPS names = ReadNames();
  (m_firstReadingPending ? m_firstPrimary : m_currentPrimary) = names.PrimaryLPSName;
  (m_firstReadingPending ? m_firstSecondary : m_currentSecondary) = names.SecondaryLPSName;
  Instruments& instruments = m_firstReadingPending ? m_firstInstruments : m_currentInstruments;
  instruments.clear();
  XMLTotalStation record;
  for (int index = 0; m_xml && ReadStation(*m_xml, index, record); ++index) {
    if (OnSerialLink(record))
      continue;
    instruments[record.Name] = record;
    if (!m_list.GetSafeHwnd())
      continue;
    const int row = m_list.InsertItem(m_list.GetItemCount(), record.Name);
    m_list.SetItemText(row, 1, record.Comms.LRBluetoothMACAddress);
    m_list.SetItemText(row, 2, record.Comms.LRBluetoothPIN);
    m_list.SetItemText(row, 3, RoleText(names, record.Name));
    m_list.SetItemText(row, 4, Text(record.InUse ? kYesText : kNoText));
  }
  if (m_list.GetSafeHwnd() && m_list.GetItemCount() > 0) {
    m_list.EnsureVisible(0, FALSE);
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(0);
    m_list.SetFocus();
  }
  m_firstReadingPending = false;
}

bool CLPSCommsLRBtDlg::ReloadRequired()
{
  if (m_currentInstruments.empty())
    return false;
  if (m_firstInstruments.size() != m_currentInstruments.size() ||
      (!m_currentPrimary.IsEmpty() && m_currentPrimary != m_firstPrimary) ||
      (!m_currentSecondary.IsEmpty() && m_currentSecondary != m_firstSecondary))
    return true;
  for (const auto& [name, first] : m_firstInstruments) {
    auto current = m_currentInstruments.find(name);
    if (current == m_currentInstruments.end())
      return true;
    const XMLComms& was = first.Comms;
    const XMLComms& is = current->second.Comms;
    if (was.LRBluetoothMACAddress != is.LRBluetoothMACAddress || was.LRBluetoothPIN != is.LRBluetoothPIN ||
        first.InUse != current->second.InUse)
      return true;
  }
  return false;
}

CString CLPSCommsLRBtDlg::SelectedName()
{
  const int row = m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
  return row < 0 ? CString() : m_list.GetItemText(row, 0);
}

bool CLPSCommsLRBtDlg::TakeRole(XMLTervascLPS& names, int role, const CString& name)
{
  CString* held = role == 1 ? &names.PrimaryLPSName : role == 2 ? &names.SecondaryLPSName : nullptr;
  if (!held || *held == name)
    return false;
  *held = name;
  return true;
}

void CLPSCommsLRBtDlg::ChangeInstrument(const CString& name, const Instrument& edited)
{
  if (!m_xml)
    return;
  XMLTervascLPS names = ReadNames();
  XMLTotalStation record;
  if (!FindInstrument(name, record))
    return;
  m_xml->RemoveRecord(record, 0);
  record.Name = edited.name;
  record.Comms.LRBluetoothMACAddress = edited.address;
  record.Comms.LRBluetoothPIN = edited.passkey;
  record.InUse = edited.inUse;
  m_xml->CreateRecord(record);
  if (TakeRole(names, edited.role, edited.name))
    m_xml->ModifyRecord(names, true, 0);
  RefreshList();
}

void CLPSCommsLRBtDlg::AddInstrument(const Instrument& added)
{
  if (!m_xml)
    return;
  XMLTervascLPS names = ReadNames();
  XMLTotalStation record;
  if (!ReadStation(*m_xml, 0, record))
    record = XMLTotalStation();
  record.Type = CTotalStation::StaticIdentifier();
  record.Name = added.name;
  record.Comms.LRBluetoothMACAddress = added.address;
  record.Comms.LRBluetoothPIN = added.passkey;
  record.InUse = added.inUse;
  record.Comms.ConnectionType = L"LRBluetooth";
  m_xml->CreateRecord(record);
  TakeRole(names, added.role, added.name);
  m_xml->ModifyRecord(names, true, 0);
  RefreshList();
}

void CLPSCommsLRBtDlg::ImportInstruments(const CString& path)
{
  CXMLMachineFile other;
  XMLMachine header;
  if (m_xml && other.ReadFromFile(path) && other.ExtractHeader(header, 0)) {
    XMLTotalStation record;
    for (int index = 0; ReadStation(other, index, record); ++index) {
      if (OnSerialLink(record))
        continue;
      CString name = record.Name;
      while (m_firstInstruments.count(name) || m_currentInstruments.count(name))
        name += L"_";
      record.Name = name;
      record.InUse = false;
      m_currentInstruments[name] = record;
      m_xml->CreateRecord(record);
    }
  }
  RefreshList();
}

void CLPSCommsLRBtDlg::OnButtonDelete()
{
  const CString name = SelectedName();
  if (name.IsEmpty() || !m_xml)
    return;
  if (V21MessageBoxB(0, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION) == IDNO)
    return;
  XMLTotalStation record;
  record.Name = name;
  record.Type = CTotalStation::StaticIdentifier();
  m_xml->RemoveRecord(record, 0);
  RefreshList();
}

// The instrument dialog on `instrument`, labelled as the page labels the roles; true on OK with
// the dialog's values in `instrument`.
bool CLPSCommsLRBtDlg::AskInstrument(Instrument& instrument)
{
  return s_instrumentDialog && s_instrumentDialog(instrument, m_primaryIdle, m_mainAux, this);
}

bool CLPSCommsLRBtDlg::FindInstrument(const CString& name, XMLTotalStation& record)
{
  for (int index = 0; m_xml && ReadStation(*m_xml, index, record); ++index)
    if (record.Name == name)
      return true;
  return false;
}

void CLPSCommsLRBtDlg::OnButtonEdit()
{
  const CString name = SelectedName();
  XMLTotalStation record;
  if (name.IsEmpty() || !FindInstrument(name, record))
    return;
  const XMLTervascLPS names = ReadNames();
  Instrument instrument{name, record.Comms.LRBluetoothMACAddress, record.Comms.LRBluetoothPIN,
                        name == names.PrimaryLPSName     ? 1
                        : name == names.SecondaryLPSName ? 2
                                                         : 0,
                        record.InUse};
  if (AskInstrument(instrument))
    ChangeInstrument(name, instrument);
}

void CLPSCommsLRBtDlg::OnButtonNew()
{
  Instrument instrument;
  if (AskInstrument(instrument))
    AddInstrument(instrument);
}

// The machine list dialog picks another machine's file; its instruments are imported on OK.
void CLPSCommsLRBtDlg::OnButtonImport()
{
  const CString path = s_machineFileDialog ? s_machineFileDialog(m_machineName, this) : CString();
  if (!path.IsEmpty())
    ImportInstruments(path);
}

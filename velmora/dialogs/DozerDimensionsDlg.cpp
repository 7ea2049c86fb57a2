/*
 * Edits one dozer record at a time through the working copy m_current. ShowRecord moves the record
 * into the member values and UpdateData(FALSE) moves those into the windows; OnOK goes the other
 * way with UpdateData(TRUE), SaveRecord and StoreDozer. Choosing another id replaces the working
 * copy with a fresh lookup, so edits typed but not stored are dropped.
 */
#include "velmora/dialogs/DozerDimensionsDlg.h"

#include "velmora/AppSettings.h"
#include "velmora/resources/DozerProductionResource.h"

BEGIN_MESSAGE_MAP(CDozerDimensionsDlg, CDialog)
ON_CBN_SELCHANGE(IDC_DD_RADIO_ID, &CDozerDimensionsDlg::OnRadioIdChosen)
ON_BN_CLICKED(IDC_DD_ACTIVE, &CDozerDimensionsDlg::OnActive)
ON_BN_CLICKED(IDC_DD_NEW, &CDozerDimensionsDlg::OnNew)
ON_BN_CLICKED(IDC_DD_DELETE, &CDozerDimensionsDlg::OnDelete)
END_MESSAGE_MAP()

CDozerDimensionsDlg::CDozerDimensionsDlg(CAppSettings& settings, CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_DOZER_DIMENSIONS, parent), m_settings(settings), m_units(units)
{
  m_fromGround.m_value = m_fromLeft.m_value = m_fromBlade.m_value = DozerDimensions::kUnset;
  m_length.m_value = m_width.m_value = m_height.m_value = DozerDimensions::kUnset;
}

CString CDozerDimensionsDlg::ItemText(const DozerDimensions& record)
{
  CString text;
  // The padding makes text order equal number order: unpadded, "10" would sort before "9", but
  // padded to 30 characters the 9 has one more leading space and comes first.
  text.Format(L"%30d - %s", record.number, record.description.GetString());
  return text;
}

void CDozerDimensionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DD_RADIO_ID, m_radioIds);
  DDX_Text(pDX, IDC_DD_RADIO_ID, m_radioIdText);
  DDX_Check(pDX, IDC_DD_ACTIVE, m_active);
  DDX_DescriptionControl(pDX, IDC_DD_DESCRIPTION, m_description);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_FROM_GROUND, m_fromGround);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_FROM_LEFT, m_fromLeft);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_FROM_BLADE, m_fromBlade);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_LENGTH, m_length);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_WIDTH, m_width);
  DDX_HorizontalDistanceControl(pDX, IDC_DD_HEIGHT, m_height);
}

BOOL CDozerDimensionsDlg::OnInitDialog()
{
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{&m_description, &m_fromGround, &m_fromLeft, &m_fromBlade,
                                                         &m_length, &m_width, &m_height})
    edit->SetUnits(m_units);
  CDialog::OnInitDialog();
  if (m_settings.Dozers().empty()) {
    AfxMessageBox(L"No Dozers in Ini file.");
    return TRUE;
  }
  for (const DozerDimensions& record : m_settings.Dozers()) {
    const int item = m_radioIds.AddString(ItemText(record));
    // Going through 32 unsigned bits avoids sign extension in a 64-bit DWORD_PTR. An id of -1 is
    // kept as 0xFFFFFFFF, and OnRadioIdChosen's reverse casts give -1 again.
    m_radioIds.SetItemData(item, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(record.number)));
    // With several active records the last one visited ends up in m_current; with none, m_current
    // stays as constructed.
    if (record.active) {
      m_radioIds.SetCurSel(item);
      m_current = record;
      ShowRecord();
    }
  }
  UpdateData(FALSE);
  return TRUE;
}

void CDozerDimensionsDlg::ShowRecord()
{
  const auto& d = m_current.dimensions;
  m_radioIdText.Format(L"%30d", m_current.number);
  m_active = m_current.active ? TRUE : FALSE;
  m_description.SetValue(m_current.description);
  m_fromGround.m_value = d[0];
  m_fromLeft.m_value = d[1];
  m_fromBlade.m_value = d[3];
  // The record holds the receiver's distance from the blade and the rest of the length, not the
  // length itself: d[3] = 1.5 and d[4] = 4.5 show 6.0. The width is the sum of d[1] and d[2] in
  // the same way.
  m_length.m_value = d[3] + d[4];
  m_width.m_value = d[1] + d[2];
  m_height.m_value = d[5];
}

void CDozerDimensionsDlg::SaveRecord()
{
  // Inverse of ShowRecord. d[1] and d[3] must be stored before d[2] and d[4], which subtract them:
  // length 6.0 less 1.5 gives 4.5 again. The values must be set, or the unset marker would enter
  // the subtraction.
  auto& d = m_current.dimensions;
  m_current.description = m_description.Value();
  d[0] = m_fromGround.m_value;
  d[1] = m_fromLeft.m_value;
  d[2] = m_width.m_value - d[1];
  d[3] = m_fromBlade.m_value;
  d[4] = m_length.m_value - d[3];
  d[5] = m_height.m_value;
}

void CDozerDimensionsDlg::OnRadioIdChosen()
{
  const int item = m_radioIds.GetCurSel();
  if (item < 0)
    return;
  const int id = static_cast<int>(static_cast<std::uint32_t>(m_radioIds.GetItemData(item)));
  DozerDimensions found;
  if (!m_settings.FindDozerDimensions(id, found))
    return;
  m_current = found;
  ShowRecord();
  UpdateData(FALSE);
}

void CDozerDimensionsDlg::OnActive()
{
  // SaveRecord does not take over the active state, so this handler is what carries the check box
  // into the record.
  m_current.active = IsDlgButtonChecked(IDC_DD_ACTIVE) == BST_CHECKED ? 1 : 0;
}

void CDozerDimensionsDlg::OnNew()
{
  m_settings.AddDozer(m_current);
  ShowRecord();
  UpdateData(FALSE);
}

void CDozerDimensionsDlg::OnDelete()
{
  if (!m_settings.RemoveDozer(m_current))
    return;
  const int item = m_radioIds.GetCurSel();
  if (item >= 0) {
    m_radioIds.DeleteString(item);
    const int left = m_radioIds.GetCount();
    // Selects the item that moved into the gap, or the last one: deleting index 0 of 3 selects 0,
    // deleting index 2 selects 1.
    if (left > 0)
      m_radioIds.SetCurSel(item < left ? item : left - 1);
  }
  ShowRecord();
  UpdateData(FALSE);
}

bool CDozerDimensionsDlg::AnyDistanceUnset() const
{
  for (const CHorizontalDistanceEdit* edit : {&m_fromGround, &m_fromLeft, &m_fromBlade, &m_length, &m_width, &m_height})
    if (edit->m_value == DozerDimensions::kUnset)
      return true;
  return false;
}

void CDozerDimensionsDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // Must come before SaveRecord, whose differences would turn an unset marker into an
  // ordinary-looking number.
  if (AnyDistanceUnset()) {
    AfxMessageBox(L"Null value not allowed", MB_ICONERROR);
    return;
  }
  SaveRecord();
  CString added;
  added.Format(L"Data for Dozer #%d was added !", m_current.number);
  AfxMessageBox(added, MB_ICONINFORMATION);
  m_settings.StoreDozer(m_current);
  CDialog::OnOK();
}

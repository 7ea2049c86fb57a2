/*
 * Edits a machine file's points in memory and mirrors them in a list control. OnSetActive loads
 * m_points, the button handlers change it and refill the list, and OnKillActive replaces the
 * file's records with it. The list shows names only, and its row numbers double as indexes into
 * m_points, so both have to keep the same order.
 */
#include "rigvane/views/POISetupDialog.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

CString StringOf(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The points a machine file without any starts with: the two edges, a metre up and half a metre
// ahead of the antenna's reference, two metres to either side.
std::vector<XMLOffset3D> DefaultPoints()
{
  return {XMLOffset3D{L"Left Edge", 0, 1.0, 0.5, -2.0}, XMLOffset3D{L"Right Edge", 0, 1.0, 0.5, 2.0}};
}

} // namespace

BEGIN_MESSAGE_MAP(CPOISetupDialog, CRigvanePage)
ON_BN_CLICKED(CPOISetupDialog::kAdd, &CPOISetupDialog::OnAdd)
ON_BN_CLICKED(CPOISetupDialog::kEdit, &CPOISetupDialog::OnEdit)
ON_BN_CLICKED(CPOISetupDialog::kDelete, &CPOISetupDialog::OnDelete)
END_MESSAGE_MAP()

CPOISetupDialog::CPOISetupDialog() : CRigvanePage(IDD) {}

CPOISetupDialog::~CPOISetupDialog() = default;

void CPOISetupDialog::DoDataExchange(CDataExchange* pDX)
{
  CRigvanePage::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CPOISetupDialog::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  if (GetParent())
    GetParent()->SetTitle(StringOf(IDS_POINTS_OF_INTEREST));
  const std::pair<UINT, UINT> buttons[] = {{kAdd, IDS_ADD}, {kEdit, IDS_EDIT}, {kDelete, IDS_DELETE}};
  for (const auto& [id, text] : buttons) {
    const COLORREF standard = static_cast<COLORREF>(-1);
    m_buttons.push_back(std::make_unique<VU21BitmapButton>(this, id, StringOf(text).GetString(), standard,
                                                           standard, standard, nullptr, standard, 1, false));
  }
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, StringOf(IDS_POINTS_OF_INTEREST), LVCFMT_LEFT, client.Width());
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillList();
  return TRUE;
}

BOOL CPOISetupDialog::OnSetActive()
{
  m_points.clear();
  // Records are read by rising index until one cannot be extracted. Without a machine file the
  // loop does not run, and the default points below are used.
  for (int index = 0; m_xml; ++index) {
    XMLOffset3D point;
    if (!m_xml->ExtractRecord(point, index))
      break;
    m_points.push_back(point);
  }
  if (m_points.empty())
    m_points = DefaultPoints();
  FillList();
  return CRigvanePage::OnSetActive();
}

BOOL CPOISetupDialog::OnKillActive()
{
  if (m_xml) {
    // Removing index 0 again and again empties the file's point records; the loop ends when a
    // removal reports false. Clearing first keeps deleted points from surviving and kept ones from
    // being doubled.
    while (m_xml->RemoveRecord(XMLOffset3D{}, 0)) {
    }
    for (const XMLOffset3D& point : m_points)
      m_xml->CreateRecord(point);
  }
  return CRigvanePage::OnKillActive();
}

void CPOISetupDialog::FillList()
{
  // Without a list window only m_points holds the data; OnInitDialog calls this again once the
  // list is there.
  if (!m_list.m_hWnd)
    return;
  // Refilling from scratch keeps row n equal to m_points[n], which SelectedRow depends on. It also
  // drops the selection.
  m_list.DeleteAllItems();
  for (const XMLOffset3D& point : m_points)
    m_list.InsertItem(m_list.GetItemCount(), point.Name);
}

bool CPOISetupDialog::NameTaken(const CString& name, int skip) const
{
  for (int i = 0; i < static_cast<int>(m_points.size()); ++i)
    if (i != skip && m_points[static_cast<size_t>(i)].Name == name)
      return true;
  return false;
}

int CPOISetupDialog::SelectedRow()
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  return row >= 0 && row < static_cast<int>(m_points.size()) ? row : -1;
}

void CPOISetupDialog::OnAdd()
{
  XMLOffset3D point;
  // Calling an empty std::function throws, so the entry dialog is tested before it is called.
  if (!m_entryDialog || !m_entryDialog(point, false, this))
    return;
  if (NameTaken(point.Name, -1)) {
    V21MessageBoxB(0, IDS_NAME_EXISTS, MB_ICONSTOP, this);
    return;
  }
  m_points.push_back(point);
  FillList();
}

void CPOISetupDialog::OnEdit()
{
  const int row = SelectedRow();
  if (row < 0 || !m_entryDialog)
    return;
  // The dialog works on a copy, so Cancel or a rejected name leaves the stored point as it was.
  XMLOffset3D point = m_points[static_cast<size_t>(row)];
  if (m_entryDialog(point, true, this)) {
    // The edited row is skipped, so a point may keep its own name while its other values change.
    if (NameTaken(point.Name, row)) {
      V21MessageBoxB(0, IDS_NAME_EXISTS, MB_ICONSTOP, this);
      return;
    }
    m_points[static_cast<size_t>(row)] = point;
  }
  FillList();
}

void CPOISetupDialog::OnDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  m_points.erase(m_points.begin() + row);
  FillList();
}

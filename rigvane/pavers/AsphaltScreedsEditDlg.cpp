/*
 * Edits a private copy of the screed map and shows it as a two-column list of name and width. New,
 * Edit and Delete change m_screeds at once and then call FillList, which rebuilds the rows from
 * the map, so the text in column 0 is always a map key. SetScreeds has to run before the dialog is
 * shown, because OnInitDialog fills the list from the map.
 */
#include "rigvane/pavers/AsphaltScreedsEditDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/pavers/AsphaltScreedDimensionsDlg.h"

namespace asphalt_screeds {
namespace {

constexpr UINT kFontFace = 13110;       // "Arial bold"
constexpr UINT kNameColumn = 13499;     // "Name"
constexpr UINT kDeleteQuestion = 13284; // "Delete Screed.\nAre you sure?"

CString LengthText(double metres)
{
  wchar_t buffer[64] = {};
  CQuantityUnits::Instance()->FormatLength(metres, CAsphaltScreedsEditDlg::kDecimals, buffer, 64);
  return buffer;
}

} // namespace
} // namespace asphalt_screeds

using namespace asphalt_screeds;

BEGIN_MESSAGE_MAP(CAsphaltScreedsEditDlg, VU21GenericDlg)
ON_BN_CLICKED(CAsphaltScreedsEditDlg::kOk, &CAsphaltScreedsEditDlg::OnOK)
ON_BN_CLICKED(CAsphaltScreedsEditDlg::kEdit, &CAsphaltScreedsEditDlg::OnButtonEdit)
ON_BN_CLICKED(CAsphaltScreedsEditDlg::kNew, &CAsphaltScreedsEditDlg::OnButtonNew)
ON_BN_CLICKED(CAsphaltScreedsEditDlg::kDelete, &CAsphaltScreedsEditDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAsphaltScreedsEditDlg::CAsphaltScreedsEditDlg(int pictureId, CString title, CString nameLabel,
                                               CString widthLabel, CString secondLabel, CWnd* parent,
                                               UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_title(title), m_nameLabel(nameLabel),
      m_widthLabel(widthLabel), m_secondLabel(secondLabel), m_pictureId(pictureId)
{
  // The title is filled from here on, so the dimensions dialog, which gets these four texts, keeps
  // them as they are.
  CAsphaltScreedDimensionsDlg::DefaultTexts(m_title, m_nameLabel, m_widthLabel, m_secondLabel);
}

CAsphaltScreedsEditDlg::~CAsphaltScreedsEditDlg()
{
  DeleteButtons();
}

void CAsphaltScreedsEditDlg::SetScreeds(const Screeds& screeds, CString current)
{
  m_screeds = screeds;
  m_current = current;
}

void CAsphaltScreedsEditDlg::GetScreeds(Screeds& screeds, CString& current) const
{
  screeds = m_screeds;
  current = m_current;
}

void CAsphaltScreedsEditDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

BOOL CAsphaltScreedsEditDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetTitle(kTitle, m_title);
  // Buttons left from an earlier showing of the same object go before new ones are made.
  DeleteButtons();
  m_buttons = {sensordlg::MakeTextButton(this, kEdit, sensordlg::Text(13209)),
               sensordlg::MakeTextButton(this, kNew, sensordlg::Text(13214)),
               sensordlg::MakeTextButton(this, kDelete, sensordlg::Text(13205))};
  CRect client;
  m_list.GetClientRect(&client);
  const int width = client.Width();
  // The name takes three quarters of the client width and the length the rest: 400 pixels give 300
  // and 100.
  m_list.InsertColumn(0, sensordlg::Text(kNameColumn), LVCFMT_LEFT, width * 3 / 4);
  m_list.InsertColumn(1, m_widthLabel, LVCFMT_LEFT, width / 4);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // CreatePointFont counts in tenths of a point, so 14 points are passed as 140.
  if (m_listFont.CreatePointFont(kFontPoints * 10, sensordlg::Text(kFontFace)))
    m_list.SetFont(&m_listFont);
  FillList();
  SetOKButton(kOk);
  return FALSE; // the list has the focus
}

// Rebuilds the rows in the map's key order and selects the row of m_current, or the first row if
// that name is not in the map. After New the selection therefore goes back to the current screed,
// not to the one just entered.
void CAsphaltScreedsEditDlg::FillList()
{
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  int chosen = -1;
  for (const auto& [name, screed] : m_screeds) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), name);
    m_list.SetItemText(row, 1, LengthText(screed.width));
    if (name == m_current)
      chosen = row;
  }
  if (m_list.GetItemCount() == 0)
    return;
  if (chosen < 0)
    chosen = 0;
  m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(chosen, FALSE);
  m_list.SetSelectionMark(chosen);
  m_list.SetFocus();
}

int CAsphaltScreedsEditDlg::SelectedRow() const
{
  // -1 stands for no selection and also for a list that has no window yet.
  return m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// The screed is changed only after an OK, which the dimensions dialog gives only with a name and a
// width, so no nameless screed enters the map from here.
bool CAsphaltScreedsEditDlg::EnterScreed(DualPaverScreed& screed)
{
  CAsphaltScreedDimensionsDlg dlg(this, 0, m_title, m_nameLabel, m_widthLabel, m_secondLabel, m_pictureId);
  dlg.m_name = screed.name;
  dlg.m_dWidth = screed.width;
  dlg.m_dSecond = screed.leftWidth;
  if (dlg.DoModal() != IDOK)
    return false;
  screed = DualPaverScreed{dlg.m_name, dlg.m_dWidth, dlg.m_dSecond};
  return true;
}

void CAsphaltScreedsEditDlg::OnButtonNew()
{
  DualPaverScreed screed;
  screed.width = 2e-308; // both dimensions start empty
  if (!EnterScreed(screed))
    return;
  m_screeds[screed.name] = screed;
  FillList();
}

void CAsphaltScreedsEditDlg::OnButtonEdit()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  const CString name = m_list.GetItemText(row, 0);
  DualPaverScreed screed;
  screed.name = name;
  screed.width = 2e-308;
  // A name not found in the map would open the dialog with that name and an empty width.
  if (const auto found = m_screeds.find(name); found != m_screeds.end()) {
    screed.width = found->second.width;
    screed.leftWidth = found->second.leftWidth;
  }
  if (!EnterScreed(screed))
    return;
  // The new entry is stored before the old one is erased, and the erase is limited to a changed
  // name: with the same name it would remove the entry just written.
  m_screeds[screed.name] = screed;
  if (screed.name != name) {
    m_screeds.erase(name);
    // The screed in use keeps being the one in use under its new name.
    if (m_current == name)
      m_current = screed.name;
  }
  FillList();
}

void CAsphaltScreedsEditDlg::OnButtonDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  if (V21MessageBoxB(0, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, this) == IDNO)
    return;
  m_screeds.erase(m_list.GetItemText(row, 0));
  FillList();
}

void CAsphaltScreedsEditDlg::OnOK()
{
  const int row = SelectedRow();
  if (row >= 0)
    m_current = m_list.GetItemText(row, 0);
  EndDialog(IDOK);
}

// Leaves m_current as it is. Screeds already added, edited or deleted stay so in m_screeds, as
// those buttons write to it directly.
void CAsphaltScreedsEditDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CAsphaltScreedsEditDlg::DeleteButtons()
{
  sensordlg::DeleteButtons(m_buttons);
}

void CAsphaltScreedsEditDlg::OnDestroy()
{
  // The buttons are deleted before the base class handles the destruction; the destructor calls
  // the same cleanup again.
  DeleteButtons();
  VU21GenericDlg::OnDestroy();
}

/*
 * Lets the user list, add, change and delete entries of a mold table, from two windows that share
 * the free functions of curber_molds. The setup page keeps no table of its own: its handlers read
 * the curber record from the machine file, change it and write it back, and RefreshList reads it
 * again. The run-time dialog works on m_molds, which SetMolds must fill before the dialog opens
 * and GetMolds returns afterwards. In both, New and Edit go through RunEntry, which maps record
 * fields to dialog fields, and every successful change ends in a refill of the list.
 */
#include "rigvane/curbers/CurberMoldDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/curbers/CurberMoldDimensionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"

namespace curber_molds {

namespace {

constexpr const wchar_t* kTitleText = L"Curber Molds";
constexpr const wchar_t* kListFace = L"Arial bold";
constexpr int kListPoints = 14;

CString LengthText(double metres)
{
  // The zeroed buffer gives an empty cell if nothing is written into it.
  wchar_t buffer[64] = {};
  CQuantityUnits::Instance()->FormatLength(metres, kDecimals, buffer, 64);
  return buffer;
}

// Shown ahead is the stored Ahead negated; the empty value stays empty.
double Negated(double value)
{
  // Negating twice gives the value back, so the same function serves for showing and for storing:
  // a stored 0.25 is shown as -0.25 and comes back as 0.25. GEO_UNSET has to pass unchanged, or an
  // empty field would turn into a number and get past the entry dialog's completeness test.
  return value == GEO_UNSET ? GEO_UNSET : -value;
}

// The entry dialog on `shown` (name and shown values); on OK the mold it gives.
bool RunEntry(XMLMold& shown, DWORD bitmapId, CWnd* parent)
{
  CCurberMoldDimensionsDlg dialog(parent);
  dialog.m_bitmapId = bitmapId;
  dialog.m_name = shown.Name;
  dialog.m_ahead = Negated(shown.Ahead);
  dialog.m_left = shown.Right;
  dialog.m_below = shown.Above;
  dialog.m_length = shown.Length;
  dialog.m_width = shown.Width;
  // Until OK the caller's mold is untouched. On OK just these six fields are overwritten, so
  // anything else the record carries stays with it.
  if (dialog.DoModal() != IDOK)
    return false;
  shown.Name = dialog.m_name;
  shown.Ahead = Negated(dialog.m_ahead);
  shown.Right = dialog.m_left;
  shown.Above = dialog.m_below;
  shown.Length = dialog.m_length;
  shown.Width = dialog.m_width;
  return true;
}

template <class Dialog> void MakeButtons(Dialog& dialog, std::array<VU21BitmapButton*, 3>& buttons)
{
  // The array owns these buttons through raw pointers, in the order Edit, New, Delete; DeleteAll
  // has to run before it is filled again, or the old ones leak.
  buttons = {gnss_page::TextButton(&dialog, kEdit, L"Edit..."), gnss_page::TextButton(&dialog, kNew, L"New..."),
             gnss_page::TextButton(&dialog, kDelete, L"Delete")};
}

void DeleteAll(std::array<VU21BitmapButton*, 3>& buttons)
{
  for (VU21BitmapButton*& button : buttons) {
    delete button;
    // Clearing the pointer lets the window's OnDestroy and the destructor both call this: the
    // second pass deletes only nulls.
    button = nullptr;
  }
}

void PrepareList(CListCtrl& list, CFont& font)
{
  AddColumns(list);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The font is created once and kept, since a second create on an attached font object is not
  // allowed. CreatePointFont takes tenths of a point, so 14 points is passed as 140. The list does
  // not own the font, which must outlive its use there.
  if (!font.m_hObject)
    font.CreatePointFont(kListPoints * 10, kListFace);
  list.SetFont(&font);
}

} // namespace

void SetSheetTitle(CPropertyPage& page)
{
  if (CPropertySheet* sheet = page.m_hWnd ? page.GetParent() : nullptr)
    sheet->SetTitle(kTitleText);
}

void AddColumns(CListCtrl& list)
{
  CRect client;
  list.GetClientRect(&client);
  // One third and four sixths fill the client width: 600 pixels give 200 + 4 * 100. Integer
  // division can leave a few pixels over, as 605 gives 201 + 4 * 100 = 601.
  const int third = client.Width() / 3;
  const int sixth = client.Width() / 6;
  list.InsertColumn(0, L"Name", LVCFMT_LEFT, third);
  list.InsertColumn(1, L"Ahead", LVCFMT_LEFT, sixth);
  list.InsertColumn(2, L"Left", LVCFMT_LEFT, sixth);
  list.InsertColumn(3, L"Below", LVCFMT_LEFT, sixth);
  list.InsertColumn(4, L"Length :", LVCFMT_LEFT, sixth);
}

void FillList(CListCtrl& list, const MoldTable& molds, const CString& current)
{
  if (!list.GetSafeHwnd())
    return;
  list.DeleteAllItems();
  int chosen = -1;
  for (const auto& [name, mold] : molds) {
    // The row text is the map key, not the mold's own Name field, so what SelectedName returns can
    // be looked up in the table directly.
    const int row = list.InsertItem(list.GetItemCount(), name);
    list.SetItemText(row, 1, LengthText(Negated(mold.Ahead)));
    list.SetItemText(row, 2, LengthText(mold.Right));
    list.SetItemText(row, 3, LengthText(mold.Above));
    list.SetItemText(row, 4, LengthText(mold.Length));
    if (chosen < 0 && name == current)
      chosen = row;
  }
  // An empty table ends here, with no row to select and the focus left where it was.
  if (list.GetItemCount() == 0)
    return;
  // Without a match, for instance once the current mold was deleted or renamed, the first row is
  // taken.
  if (chosen < 0)
    chosen = 0;
  list.EnsureVisible(chosen, FALSE);
  list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(chosen);
  list.SetFocus();
}

bool SelectedName(CListCtrl& list, CString& name)
{
  const int row = list.GetSafeHwnd() ? list.GetNextItem(-1, LVNI_SELECTED) : -1;
  if (row < 0)
    return false;
  name = list.GetItemText(row, 0);
  return true;
}

bool NewMold(MoldTable& molds, DWORD bitmapId, CWnd* parent)
{
  XMLMold mold;
  // All five dimensions start as GEO_UNSET so that the entry dialog opens with empty fields and
  // can tell which were never filled.
  mold.Ahead = mold.Right = mold.Above = mold.Length = mold.Width = GEO_UNSET;
  if (!RunEntry(mold, bitmapId, parent))
    return false;
  // A name that is already in the table replaces that mold without asking.
  molds[mold.Name] = mold;
  return true;
}

bool EditMold(MoldTable& molds, const CString& name, DWORD bitmapId, CWnd* parent)
{
  XMLMold mold;
  mold.Ahead = mold.Right = mold.Above = mold.Length = mold.Width = GEO_UNSET;
  // With no mold of that name the dialog opens on empty dimensions, and OK then adds the mold.
  if (const auto found = molds.find(name); found != molds.end())
    mold = found->second;
  mold.Name = name;
  if (!RunEntry(mold, bitmapId, parent))
    return false;
  molds[mold.Name] = mold;
  // Renaming "A" to "B" stores "B" and then drops "A". With the name unchanged the erase must not
  // run, as it would remove the entry stored just above.
  if (mold.Name != name)
    molds.erase(name);
  return true;
}

bool ConfirmDelete(CWnd* parent)
{
  return V21MessageBox(L"", L"Delete Mold.\nAre you sure?", MB_YESNO | MB_ICONQUESTION, parent) == IDYES;
}

} // namespace curber_molds

using namespace curber_molds;

// ---- The setup page ----

IMPLEMENT_DYNCREATE(CCurberMoldDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CCurberMoldDlg, CRigvanePage)
ON_BN_CLICKED(curber_molds::kEdit, &CCurberMoldDlg::OnButtonEdit)
ON_BN_CLICKED(curber_molds::kNew, &CCurberMoldDlg::OnButtonNew)
ON_BN_CLICKED(curber_molds::kDelete, &CCurberMoldDlg::OnButtonDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCurberMoldDlg::CCurberMoldDlg() : CRigvanePage(IDD) {}

CCurberMoldDlg::~CCurberMoldDlg()
{
  DeleteButtons();
}

void CCurberMoldDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

void CCurberMoldDlg::DeleteButtons()
{
  DeleteAll(m_buttons);
}

BOOL CCurberMoldDlg::OnInitDialog()
{
  // The base initialisation comes first because PrepareList needs m_list attached to its window,
  // which DoDataExchange does.
  CRigvanePage::OnInitDialog();
  SetSheetTitle(*this);
  DeleteButtons();
  MakeButtons(*this, m_buttons);
  PrepareList(m_list, m_font);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CCurberMoldDlg::OnSetActive()
{
  SetSheetTitle(*this);
  // The record is read again on every activation, so changes made to it while another page was
  // shown appear in the list.
  RefreshList();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CCurberMoldDlg::OnKillActive()
{
  return CRigvanePage::OnKillActive();
}

LRESULT CCurberMoldDlg::OnWizardNext()
{
  if (m_wizard)
    m_wizard->NextPage(this);
  // The page change is made by m_wizard; returning 0 would ask the sheet to step forward by itself
  // as well.
  return 1;
}

LRESULT CCurberMoldDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

void CCurberMoldDlg::OnDestroy()
{
  DeleteButtons();
  CRigvanePage::OnDestroy();
}

bool CCurberMoldDlg::ReadCurber(XMLCurber& curber) const
{
  // Index 0 asks for the first curber record. With no machine file the result is false and
  // `curber` keeps its constructed values, which the callers then go on with.
  return m_xml && m_xml->ExtractRecord(curber, 0);
}

void CCurberMoldDlg::WriteCurber(const XMLCurber& curber)
{
  if (m_xml)
    m_xml->ModifyRecord(curber, true);
}

void CCurberMoldDlg::RefreshList()
{
  XMLCurber curber;
  ReadCurber(curber);
  FillList(m_list, curber.Molds, curber.CurrentMold);
}

void CCurberMoldDlg::OnButtonNew()
{
  // The record is read after the dialog closes: the file may have changed meanwhile.
  MoldTable entered;
  if (!NewMold(entered, m_bitmapId, this))
    return;
  XMLCurber curber;
  ReadCurber(curber);
  // The entered mold is merged into the freshly read table, so the other molds of the record are
  // kept.
  for (const auto& [name, mold] : entered)
    curber.Molds[name] = mold;
  WriteCurber(curber);
  RefreshList();
}

void CCurberMoldDlg::OnButtonEdit()
{
  CString name;
  if (!SelectedName(m_list, name))
    return;
  // The record is needed before the dialog opens, because EditMold fills the fields from the
  // stored mold.
  XMLCurber curber;
  ReadCurber(curber);
  if (!EditMold(curber.Molds, name, m_bitmapId, this))
    return;
  WriteCurber(curber);
  RefreshList();
}

void CCurberMoldDlg::OnButtonDelete()
{
  CString name;
  // The selection is tested first, so the question is not asked when no row is chosen.
  if (!SelectedName(m_list, name) || !ConfirmDelete(this))
    return;
  XMLCurber curber;
  ReadCurber(curber);
  curber.Molds.erase(name);
  WriteCurber(curber);
  RefreshList();
}

// ---- The run-time editor ----

BEGIN_MESSAGE_MAP(CCurberMoldsEditDlg, VU21GenericDlg)
ON_BN_CLICKED(curber_molds::kEdit, &CCurberMoldsEditDlg::OnButtonEdit)
ON_BN_CLICKED(curber_molds::kNew, &CCurberMoldsEditDlg::OnButtonNew)
ON_BN_CLICKED(curber_molds::kDelete, &CCurberMoldsEditDlg::OnButtonDelete)
ON_BN_CLICKED(CCurberMoldsEditDlg::kOk, &CCurberMoldsEditDlg::OnOkClicked)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCurberMoldsEditDlg::CCurberMoldsEditDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CCurberMoldsEditDlg::~CCurberMoldsEditDlg()
{
  DeleteButtons();
}

void CCurberMoldsEditDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
}

void CCurberMoldsEditDlg::DeleteButtons()
{
  DeleteAll(m_buttons);
}

void CCurberMoldsEditDlg::SetMolds(const MoldTable& molds, const CString& current)
{
  m_molds = molds;
  m_currentMold = current;
}

void CCurberMoldsEditDlg::GetMolds(MoldTable& molds) const
{
  molds.clear();
  // Each button changes m_molds as soon as its own dialog is confirmed, so the table handed back
  // does not depend on how this editor was closed.
  molds = m_molds;
}

BOOL CCurberMoldsEditDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = L"Curber Molds";
  SetTitle(kTitle, title);
  DeleteButtons();
  MakeButtons(*this, m_buttons);
  UpdateData(FALSE);
  // The columns must exist before RefreshList, which sets the texts of columns 1 to 4.
  PrepareList(m_list, m_font);
  RefreshList();
  SetOKButton(kOk);
  UpdateData(FALSE);
  return TRUE;
}

void CCurberMoldsEditDlg::RefreshList()
{
  FillList(m_list, m_molds, m_currentMold);
}

void CCurberMoldsEditDlg::OnButtonNew()
{
  if (NewMold(m_molds, kMoldPicture, this))
    RefreshList();
}

void CCurberMoldsEditDlg::OnButtonEdit()
{
  CString name;
  if (SelectedName(m_list, name) && EditMold(m_molds, name, kMoldPicture, this))
    RefreshList();
}

void CCurberMoldsEditDlg::OnButtonDelete()
{
  CString name;
  if (!SelectedName(m_list, name) || !ConfirmDelete(this))
    return;
  // m_currentMold keeps its value; it serves only to choose the selected row, and FillList falls
  // back to the first one.
  m_molds.erase(name);
  RefreshList();
}

void CCurberMoldsEditDlg::OnOkClicked()
{
  OnOK();
}

void CCurberMoldsEditDlg::OnDestroy()
{
  DeleteButtons();
  VU21GenericDlg::OnDestroy();
}

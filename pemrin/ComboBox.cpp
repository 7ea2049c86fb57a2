/*
 * Gives combo boxes a lock, pictures beside their items and a role as editor of a single list
 * cell. A combo is enabled only when its caller wants it and the lock allows it; each change of
 * that state reaches DefWindowProc, which shows or hides a read-only edit carrying the same text
 * over the field. Pictures loaded from resources sit in memory contexts that the combo owns and
 * frees. The cell editor is one shared object: ShowComboCtrl stores the cell's data and creates
 * the window, and losing the focus reports the result to the parent and closes it.
 */
#include "pemrin/ComboBox.h"

#include "pemrin/CellEditorKeys.h"

#include "pemrin/ControlBinding.h"
#include "pemrin/Edit.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/PlatformInfo.h"

namespace {

constexpr COLORREF kComboText = 0x505050;
constexpr int kOverlayId = 999;
// Handheld models whose drop-down lists are made five items tall on every click.
constexpr int kSmallScreenModels[] = {6, 13};
constexpr int kSmallScreenListItems = 5;
constexpr int kExItemHeight = 22;
constexpr int kExDefaultImageSize = 24;

// The edit laid over a disabled combo. It carries the combo's id, so in lock set-up a click on it
// toggles the combo's lock; the combo then takes its enable state from the new lock at once.
class ComboOverlay : public VU21Edit {
public:
  explicit ComboOverlay(VU21ComboBox& combo) : m_combo(combo) {}
  void Refresh() override
  {
    VU21Edit::Refresh();
    // The combo's Refresh can enable the window, which runs HideOverlay and comes back to this
    // method; the flag ends the circle there.
    if (m_refreshing || !m_combo.m_hWnd)
      return;
    m_refreshing = true;
    m_combo.Refresh();
    m_refreshing = false;
  }

private:
  VU21ComboBox& m_combo;
  bool m_refreshing = false;
};

} // namespace

// ----- VU21ComboBox ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21ComboBox, CComboBox)

BEGIN_MESSAGE_MAP(VU21ComboBox, CComboBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

VU21ComboBox::VU21ComboBox() : m_pUnits(CQuantityUnits::Instance()), m_pOverlayEdit(new ComboOverlay(*this)) {}

VU21ComboBox::~VU21ComboBox()
{
  // The overlay object exists as long as the combo, so other methods test only its m_hWnd, which
  // is null until ShowOverlay creates the window.
  delete m_pOverlayEdit;
  for (auto& [id, context] : m_bitmapDCs)
    FreeBitmapContext(context);
}

bool VU21ComboBox::IsLocked() const
{
  return m_pUnits && m_pUnits->IsDialogCtrlLocked(m_hDialog, static_cast<UINT>(m_nCtrlID));
}

VU21ComboBox::BitmapContext VU21ComboBox::MakeBitmapContext(HDC reference, UINT id)
{
  BitmapContext context;
  context.dc = ::CreateCompatibleDC(reference);
  CBitmap bitmap;
  // With id 0 or a bitmap that does not load, the result has a context but no bitmap. AddString
  // notices this by the height, SetItem by the handle.
  if (id != 0 && bitmap.LoadBitmap(id)) {
    BITMAP info{};
    bitmap.GetBitmap(&info);
    context.width = info.bmWidth;
    context.height = info.bmHeight;
    // Detached so that the destructor of the local CBitmap does not delete a bitmap the context
    // still uses.
    context.bitmap = static_cast<HBITMAP>(bitmap.Detach());
    if (context.dc)
      context.previous = ::SelectObject(context.dc, context.bitmap);
  }
  return context;
}

// The memory context and the bitmap it holds go together.
void VU21ComboBox::FreeBitmapContext(BitmapContext& context)
{
  if (context.dc) {
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    if (context.previous)
      ::SelectObject(context.dc, context.previous);
    ::DeleteDC(context.dc);
  }
  if (context.bitmap)
    ::DeleteObject(context.bitmap);
  context = BitmapContext{};
}

int VU21ComboBox::AddString(const wchar_t* text, UINT nBitmapID, DWORD dwItemData)
{
  const int index = CComboBox::AddString(text);
  if (index < 0)
    return -1;
  if (dwItemData != 0)
    SetItemData(index, dwItemData);
  if (!(GetStyle() & CBS_OWNERDRAWFIXED) || nBitmapID == 0)
    return index;
  // Pictures are found by list index, so an item has to keep the index it got here. Items with the
  // same bitmap id share one memory context.
  m_itemImages[index] = ItemImage{text ? CString(text) : CString(), nBitmapID};
  if (m_bitmapDCs.find(nBitmapID) == m_bitmapDCs.end()) {
    HDC windowDC = ::GetDC(m_hWnd);
    m_bitmapDCs[nBitmapID] = MakeBitmapContext(windowDC, nBitmapID);
    ::ReleaseDC(m_hWnd, windowDC);
  }
  // The first item sizes the selection field to its bitmap, within the combo's edges. A bitmap
  // that could not be loaded (or is no taller than the edges) leaves the field as it is: its
  // height less the edges would be negative and, as an unsigned height, make the field huge.
  const int field = m_bitmapDCs[nBitmapID].height - 2 * ::GetSystemMetrics(SM_CYEDGE);
  // A bitmap 24 high and edges of 2 give a field of 20. Index -1 addresses the selection field,
  // not a list item.
  if (GetCount() == 1 && field > 0)
    SetItemHeight(-1, static_cast<UINT>(field));
  Invalidate();
  return index;
}

int VU21ComboBox::SetCurSel(int nIndex)
{
  const int result = CComboBox::SetCurSel(nIndex);
  // An overlay covering the field has to follow the selection; index -1 empties it.
  if (nIndex < GetCount() && m_pOverlayEdit->m_hWnd) {
    CString text;
    if (nIndex >= 0)
      GetLBText(nIndex, text);
    m_pOverlayEdit->SetWindowText(text);
  }
  return result;
}

void VU21ComboBox::SetCurSelByItemData(DWORD dwData)
{
  // The first match wins, and without a match the selection stays as it was. Only the low 32 bits
  // of the item data are compared.
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
    if (static_cast<DWORD>(GetItemData(i)) == dwData) {
      SetCurSel(i);
      return;
    }
}

DWORD VU21ComboBox::GetCurSelItemData()
{
  // With nothing selected the message gets index -1 and fails, so the result is 0xFFFFFFFF, the
  // same as for an item that holds this value.
  return static_cast<DWORD>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(GetCurSel())));
}

void VU21ComboBox::SetDropDownHeightbyItems(int nItems)
{
  CRect client;
  GetClientRect(&client);
  CRect dropped;
  GetDroppedControlRect(&dropped);
  if (CWnd* parent = GetParent())
    parent->ScreenToClient(&dropped);
  const int field = GetItemHeight(-1);
  // The height given to a drop-down combo includes its list: five items, a field of 20 and a
  // client height of 24 make 124. MoveWindow expects parent coordinates, hence the conversion
  // above.
  MoveWindow(dropped.left, dropped.top, dropped.Width(), nItems * field + client.Height(), TRUE);
}

void VU21ComboBox::Refresh()
{
  if (!m_hWnd)
    return;
  // Calls the CWnd version because the combo's own EnableWindow would overwrite m_bEnable, which
  // holds the caller's wish.
  CWnd::EnableWindow(m_bEnable && !IsLocked());
  InvalidateRect(nullptr, TRUE);
}

void VU21ComboBox::EnableWindow(BOOL bEnable)
{
  // Kept even while the lock overrules it: EnableWindow(TRUE) on a locked combo leaves it
  // disabled, and a Refresh after unlocking enables it without another call.
  m_bEnable = bEnable;
  CWnd::EnableWindow(bEnable && !IsLocked());
}

BOOL VU21ComboBox::ShowWindow(int nCmdShow)
{
  const bool overlay = m_pOverlayEdit->m_hWnd != nullptr;
  if (nCmdShow == SW_SHOW) {
    if (overlay) {
      // The overlay belongs over a disabled combo only, so showing an enabled one hides it.
      const bool disabled = !IsWindowEnabled();
      m_pOverlayEdit->ShowWindow(disabled ? SW_SHOW : SW_HIDE);
      if (disabled)
        m_pOverlayEdit->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
  } else if (nCmdShow == SW_HIDE && overlay) {
    m_pOverlayEdit->ShowWindow(SW_HIDE);
  }
  return CWnd::ShowWindow(nCmdShow);
}

HBRUSH VU21ComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  HBRUSH brush = CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetTextColor(kComboText);
  return brush;
}

bool VU21ComboBox::OnVerifyLButtonDown(UINT, CPoint)
{
  // In lock set-up a click changes the lock and does not open the list, so the result is false.
  if (m_pUnits && m_pUnits->SupervisorDialogLockdownActive()) {
    control_binding::ToggleLock(*m_pUnits, m_hDialog, m_nCtrlID);
    Refresh();
    return false;
  }
  if ((m_pUnits && m_pUnits->SupervisorModeActive()) || !IsLocked())
    return true;
  // The combo is locked but still received a click: Refresh brings its enable state into line, and
  // the click is dropped.
  Refresh();
  return false;
}

void VU21ComboBox::OnLButtonDown(UINT nFlags, CPoint point)
{
  const int model = _handheldVersion();
  for (int small : kSmallScreenModels)
    if (model == small)
      SetDropDownHeightbyItems(kSmallScreenListItems);
  // Default hands the original message to the combo's standard handling, which opens the list; a
  // refused click ends here.
  if (OnVerifyLButtonDown(nFlags, point))
    Default();
}

// ----- Owner drawing --------------------------------------------------------------------------

BOOL VU21ComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message != WM_DRAWITEM)
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
  // DrawItem is virtual, so VU21ComboBoxEx is drawn through this path too.
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}

// The item being drawn takes the height of its picture. Only a real item with a picture changes
// it (a height of 0 is refused), and only when it differs: a change repaints the combo, which
// would draw the item again.
void VU21ComboBox::SetDrawnItemHeight(int item, int height)
{
  if (item < 0 || height <= 0 || GetItemHeight(item) == height)
    return;
  SetItemHeight(item, static_cast<UINT>(height));
}

void VU21ComboBox::DrawImageItem(const DRAWITEMSTRUCT& dis, const CString& text, HDC bitmapDC, int width,
                                 int height, HFONT font)
{
  HDC dc = dis.hDC;
  RECT textRect = dis.rcItem;
  // A picture 24 wide starts one pixel in and puts the text at 27, two pixels after its end.
  textRect.left += width + 3;
  const COLORREF oldText = ::GetTextColor(dc);
  const COLORREF oldBack = ::GetBkColor(dc);
  if (dis.itemState & ODS_SELECTED) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  // The background colour is read after the switch to highlight colours, so one fill serves
  // selected and normal items.
  HBRUSH fill = ::CreateSolidBrush(::GetBkColor(dc));
  ::FillRect(dc, &textRect, fill);
  ::DeleteObject(fill);
  // SRCAND lets the row's background show through the white parts of the bitmap, while black stays
  // black.
  if (bitmapDC)
    ::BitBlt(dc, dis.rcItem.left + 1, dis.rcItem.top, width, height, bitmapDC, 0, 0, SRCAND);
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  ::DrawTextW(dc, text.GetString(), text.GetLength(), &textRect, DT_SINGLELINE | DT_VCENTER);
  if (oldFont)
    ::SelectObject(dc, oldFont);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

void VU21ComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
  if (!dis)
    return;
  const int item = static_cast<int>(dis->itemID);
  // A missing entry reads as no text and no bitmap (and is recorded as such).
  const ItemImage& image = m_itemImages[item];
  const BitmapContext& context = m_bitmapDCs[image.bitmapId];
  SetDrawnItemHeight(item, context.height);
  DrawImageItem(*dis, image.text, context.dc, context.width, context.height, nullptr);
}

// ----- Overlay while disabled -----------------------------------------------------------------

CRect VU21ComboBox::OverlayRect() const
{
  CRect r;
  GetClientRect(&r);
  ClientToScreen(&r);
  // Leaves the drop button uncovered. A client area of 150 by 24 with a scroll bar of 17 and an
  // edge of 2 gives 127 by 18 for a drop-down list, whose inset is 3.
  r.right -= ::GetSystemMetrics(SM_CXVSCROLL);
  int inset = ::GetSystemMetrics(SM_CXEDGE);
  // CBS_DROPDOWNLIST consists of the bits of CBS_SIMPLE and CBS_DROPDOWN, so a plain test for
  // non-zero would match those styles as well.
  if ((GetStyle() & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST)
    inset += 1;
  r.DeflateRect(inset, inset);
  return r;
}

void VU21ComboBox::ShowOverlay()
{
  // The window is made when the combo is first disabled, and only if the dialog is known, since
  // that is its parent.
  if (!m_pOverlayEdit->m_hWnd && m_hDialog) {
    CRect r = OverlayRect();
    ::ScreenToClient(m_hDialog, reinterpret_cast<POINT*>(&r.left));
    ::ScreenToClient(m_hDialog, reinterpret_cast<POINT*>(&r.right));
    if (m_pOverlayEdit->Create(WS_CHILD | ES_AUTOHSCROLL, r, CWnd::FromHandle(m_hDialog), kOverlayId)) {
      m_pOverlayEdit->SetFont(GetFont());
      // With the combo's units, dialog and id, the overlay stands for the combo's lock although
      // its window id is 999.
      m_pOverlayEdit->m_pUnits = m_pUnits;
      m_pOverlayEdit->m_hDialog = m_hDialog;
      m_pOverlayEdit->m_nCtrlID = m_nCtrlID;
    }
  }
  if (!m_pOverlayEdit->m_hWnd)
    return;
  CString text;
  GetWindowText(text);
  m_pOverlayEdit->SetWindowText(text);
  m_pOverlayEdit->ShowWindow(SW_SHOW);
  m_pOverlayEdit->SetReadOnly(TRUE);
  m_pOverlayEdit->ModifyStyle(WS_TABSTOP, 0);
  m_pOverlayEdit->SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void VU21ComboBox::HideOverlay()
{
  if (!m_pOverlayEdit->m_hWnd)
    return;
  m_pOverlayEdit->SetReadOnly(FALSE);
  m_pOverlayEdit->Refresh();
  m_pOverlayEdit->ShowWindow(SW_HIDE);
}

LRESULT VU21ComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // WM_ENABLE is handled completely here and not passed on, so the overlay takes the place of the
  // combo's own reaction to it.
  if (message != WM_ENABLE)
    return CComboBox::DefWindowProc(message, wParam, lParam);
  if (wParam)
    HideOverlay();
  else
    ShowOverlay();
  return 0;
}

void DDX_V21ComboControl(CDataExchange* pDX, int nIDC, VU21ComboBox& rControl)
{
  control_binding::Exchange(pDX, nIDC, rControl);
}

// ----- VU21ComboBoxEx -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21ComboBoxEx, VU21ComboBox)

// The click rule, the swallowed double click and the dark text of the base do not apply.
BEGIN_MESSAGE_MAP(VU21ComboBoxEx, CWnd)
END_MESSAGE_MAP()

VU21ComboBoxEx::VU21ComboBoxEx() : m_items(10)
{
  // The size of the hash table has to be set while the map is still empty.
  m_items.InitHashTable(17);
}

VU21ComboBoxEx::~VU21ComboBoxEx()
{
  // Contexts the caller passed to the other SetItem are not in this map, so they remain the
  // caller's to free.
  for (auto& [index, context] : m_ownContexts)
    FreeBitmapContext(context);
}

void VU21ComboBoxEx::SetItem(int nIndex, CString strText, int nBitmapID, int bBold)
{
  BitmapContext context = MakeBitmapContext(nullptr, static_cast<UINT>(nBitmapID));
  if (!context.bitmap) {
    context.width = kExDefaultImageSize;
    context.height = kExDefaultImageSize;
  }
  // The item's previous context, if this combo made it, goes.
  if (auto old = m_ownContexts.find(nIndex); old != m_ownContexts.end())
    FreeBitmapContext(old->second);
  m_ownContexts[nIndex] = context;
  SetItem(nIndex, strText, context.width, context.height, context.dc, bBold);
}

void VU21ComboBoxEx::SetItem(int nIndex, CString strText, int nWidth, int nHeight, HDC hDC, int bBold)
{
  if (!m_bItemList) {
    m_bItemList = 1;
    SetItemHeight(-1, kExItemHeight);
  }
  VU21COMBOBOXITEMDATA data;
  // A new index appends a string, but DrawItem looks items up by list position, so new indices
  // must come in the order 0, 1, 2 without gaps.
  if (!m_items.Lookup(nIndex, data))
    VU21ComboBox::AddString(strText, 0, 0);
  data.strText = strText;
  data.bBold = bBold;
  // The handle is used again at each drawing, so a context supplied by the caller must live as
  // long as the item.
  data.hDC = hDC;
  data.nWidth = nWidth;
  data.nHeight = nHeight;
  m_items.SetAt(nIndex, data);
  Invalidate();
}

CString VU21ComboBoxEx::GetItemText(int nIndex)
{
  // In item mode the text comes from m_items, the copy that SetItem updates, and an unknown index
  // gives an empty string.
  if (m_bItemList) {
    VU21COMBOBOXITEMDATA data;
    return m_items.Lookup(nIndex, data) ? data.strText : CString();
  }
  CString text;
  GetLBText(nIndex, text);
  return text;
}

void VU21ComboBoxEx::ResetItemList()
{
  if (m_bItemList) {
    // The items go before the contexts, so none is left holding a deleted handle.
    m_items.RemoveAll();
    for (auto& [index, context] : m_ownContexts)
      FreeBitmapContext(context);
    m_ownContexts.clear();
  }
  ResetContent();
}

void VU21ComboBoxEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
  if (!dis || m_items.IsEmpty())
    return;
  SetDrawnItemHeight(static_cast<int>(dis->itemID), kExItemHeight);
  VU21COMBOBOXITEMDATA data;
  // These sizes stand when Lookup finds nothing, as for item -1 when no entry is selected.
  data.nWidth = kExDefaultImageSize;
  data.nHeight = kExDefaultImageSize;
  m_items.Lookup(static_cast<int>(dis->itemID), data);
  CFont bold;
  if (data.bBold) {
    LOGFONTW lf{};
    if (HGDIOBJ current = ::GetCurrentObject(dis->hDC, OBJ_FONT))
      ::GetObjectW(current, sizeof lf, &lf);
    // Only the weight differs from the font in use. DrawImageItem selects the old font again
    // before this one is destroyed at the end of the method.
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
  }
  DrawImageItem(*dis, data.strText, data.hDC, data.nWidth, data.nHeight,
                static_cast<HFONT>(bold.GetSafeHandle()));
}

// ----- VU21ComboBoxInPlace --------------------------------------------------------------------

VU21ComboBoxInPlace* VU21ComboBoxInPlace::m_pInPlaceCombo = nullptr;

// Chained to CWnd, so the lock rule of VU21ComboBox does not apply to clicks on the cell editor.
BEGIN_MESSAGE_MAP(VU21ComboBoxInPlace, CWnd)
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_CONTROL_REFLECT(CBN_CLOSEUP, &VU21ComboBoxInPlace::OnCloseup)
END_MESSAGE_MAP()

VU21ComboBoxInPlace::VU21ComboBoxInPlace() : m_items(10) {}

VU21ComboBoxInPlace::~VU21ComboBoxInPlace() = default;

VU21ComboBoxInPlace* VU21ComboBoxInPlace::GetInstance()
{
  if (!m_pInPlaceCombo)
    m_pInPlaceCombo = new VU21ComboBoxInPlace;
  return m_pInPlaceCombo;
}

void VU21ComboBoxInPlace::DeleteInstance()
{
  delete m_pInPlaceCombo;
  m_pInPlaceCombo = nullptr;
}

BOOL VU21ComboBoxInPlace::ShowComboCtrl(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID, int nRow,
                                        int nColumn, CStringList* pItems, CString strText, int nSel)
{
  // This state must be set before Create, because OnCreate runs inside that call and fills the
  // list from m_items.
  m_nRow = nRow;
  m_nColumn = nColumn;
  m_bCancelled = FALSE;
  m_items.RemoveAll();
  if (pItems)
    m_items.AddTail(pItems);
  if (nSel == -1) {
    if (!strText.IsEmpty())
      m_strOriginal = strText;
  } else if (pItems && nSel >= 0 && nSel < pItems->GetCount()) {
    // The entry the combo opens on is the text that Escape restores.
    m_strOriginal = pItems->GetAt(pItems->FindIndex(nSel));
  }
  BOOL result = TRUE;
  if (!m_hWnd)
    result = Create(dwStyle, rect, pParent, nID);
  // The index can be selected only now that OnCreate has filled the list.
  if (m_hWnd)
    SetCurSel(nSel);
  return result;
}

int VU21ComboBoxInPlace::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CComboBox::OnCreate(lpCreateStruct) == -1)
    return -1;
  if (CWnd* parent = GetParent())
    SetFont(parent->GetFont());
  // The editor takes the focus at once, since losing it is what ends the edit.
  SetFocus();
  ResetContent();
  for (POSITION pos = m_items.GetHeadPosition(); pos;)
    VU21ComboBox::AddString(m_items.GetNext(pos), 0, 0);
  return 0;
}

void VU21ComboBoxInPlace::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  if (!cell_editor::EndOnEnterOrEscape(*this, nChar, m_bCancelled))
    CComboBox::OnChar(nChar, nRepCnt, nFlags);
}

void VU21ComboBoxInPlace::OnCloseup()
{
  // Moving the focus to the parent triggers OnKillFocus, so closing the list also ends the edit.
  if (CWnd* parent = GetParent())
    parent->SetFocus();
}

void VU21ComboBoxInPlace::OnKillFocus(CWnd* pNewWnd)
{
  CComboBox::OnKillFocus(pNewWnd);
  CWnd* parent = GetParent();
  if (!parent)
    return;
  CString text = m_strOriginal;
  if (!m_bCancelled)
    GetWindowText(text);
  NMLVDISPINFOW info{};
  // The notice has the form of a list view's end of label editing, with the parent named as its
  // own sender. The column travels in iSubItem and the selected index in lParam.
  info.hdr.hwndFrom = parent->m_hWnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITW;
  info.item.mask = LVIF_TEXT | LVIF_PARAM;
  info.item.iItem = m_nRow;
  info.item.iSubItem = m_nColumn;
  info.item.pszText = const_cast<LPWSTR>(text.GetString());
  info.item.cchTextMax = text.GetLength();
  info.item.lParam = GetCurSel();
  // Sent and not posted, because pszText points into a local string that is gone once this method
  // returns.
  parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(parent->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
  // Posted, so the window is closed only after this handler has finished with it.
  PostMessage(WM_CLOSE);
}

BOOL VU21ComboBoxInPlace::PreTranslateMessage(MSG* pMsg)
{
  // Otherwise a surrounding dialog could take Enter as its default button and Escape as Cancel
  // before OnChar sees them.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return cell_editor::DispatchDirectly(pMsg);
  return CComboBox::PreTranslateMessage(pMsg);
}

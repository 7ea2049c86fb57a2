#include "pemrin/TabbedDialogs.h"

#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The handheld model whose tab control keeps its own height.
constexpr int kKeepsTabHeightModel = 3;

// Window styles a page loses when it becomes a child of its host.
constexpr DWORD kPageStyleMask = 0x3F3FFFFF;

constexpr wchar_t kNoDialogs[] = L"Dialogs not found!!!";
constexpr wchar_t kCannotCreate[] = L"Unable to create dialog";
constexpr wchar_t kCannotStyle[] = L"Unable to set dialog style";
constexpr wchar_t kCaptionSet[] = L"caption already set";

bool Contains(const std::vector<VU21TabDialog*>& list, const VU21TabDialog* dialog)
{
  return std::find(list.begin(), list.end(), dialog) != list.end();
}

} // namespace

// ----- VU21TabCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VU21TabCtrl, CTabCtrl)

// Items drawn for the tab control's own children go the framework's way.
BEGIN_MESSAGE_MAP(VU21TabCtrl, CTabCtrl)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

VU21TabCtrl::VU21TabCtrl() = default;
VU21TabCtrl::~VU21TabCtrl() = default;

void VU21TabCtrl::PreSubclassWindow()
{
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
  CTabCtrl::PreSubclassWindow();
}

void VU21TabCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  if (!lpDIS || lpDIS->hwndItem != m_hWnd)
    return;
  wchar_t text[65] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  GetItem(static_cast<int>(lpDIS->itemID), &item);
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CRect rc(lpDIS->rcItem);
  if (lpDIS->itemState == ODS_SELECTED) {
    const COLORREF bk = VU21GenericDlg::GetBkColor();
    CRect fill(rc.left + 1, rc.top, rc.right, rc.bottom);
    dc->FillSolidRect(&fill, bk);
    dc->SetBkColor(bk);
  }
  dc->DrawText(text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

// ----- VU21TabbedDialogs ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VU21TabbedDialogs, VU21TabCtrl)
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, &VU21TabbedDialogs::OnSelChange)
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, &VU21TabbedDialogs::OnSelChanging)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

VU21TabbedDialogs::VU21TabbedDialogs()
{
  DestroyTabbedDialogs();
}

VU21TabbedDialogs::~VU21TabbedDialogs() = default;

void VU21TabbedDialogs::DestroyTabbedDialogs()
{
  m_entries.clear();
  m_duplicates.clear();
  m_bCollecting = true;
}

void VU21TabbedDialogs::AddDialogToTab(VU21TabDialog* dialog, CString caption)
{
  if (!m_bCollecting)
    DestroyTabbedDialogs();
  TabDialog entry;
  entry.dialog = dialog;
  entry.id = dialog ? dialog->GetTemplateId() : 0;
  entry.caption = caption.GetString();
  if (entry.caption.empty() && dialog)
    entry.caption = dialog->TabName();
  m_entries.push_back(std::move(entry));
}

void VU21TabbedDialogs::DuplicateTab(VU21TabDialog* dialog, CString caption)
{
  if (!dialog)
    return;
  TabDialog record;
  record.id = static_cast<unsigned>(GetDlgIndex(dialog));
  record.caption = caption.GetString();
  m_duplicates.push_back(std::move(record));
}

void VU21TabbedDialogs::Initialize(long left, long top, long width, long height)
{
  m_nLeftAdjust = left;
  m_nTopAdjust = top;
  m_nWidthAdjust = width;
  m_nHeightAdjust = height;
  if (m_entries.empty()) {
    Record(kNoDialogs);
    return;
  }
  m_pHost = GetParent();
  // The pages are the tab control's siblings, above it: clipped by them, the tab control's
  // repaints (its move below, a change of tab) leave the shown page's controls on the screen.
  ModifyStyle(0, WS_CLIPSIBLINGS);
  SetOwnerDrawFlag();
  const int count = static_cast<int>(m_entries.size());
  for (int i = 0; i < count; ++i) {
    TabDialog& entry = m_entries[static_cast<size_t>(i)];
    if (!(entry.caption.empty() && count == 1))
      InsertItem(i, entry.caption.c_str());
    CreateTab(entry.dialog, entry.id, i);
  }
  for (const TabDialog& record : m_duplicates) {
    // A record naming no entry (its page was never added) has nothing to copy.
    if (record.id >= m_entries.size())
      continue;
    InsertItem(static_cast<int>(m_entries.size()), record.caption.c_str());
    TabDialog copy = m_entries[record.id];
    copy.caption = record.caption;
    m_entries.push_back(std::move(copy));
  }
  m_duplicates.clear();

  m_bChanging = true;
  SetActiveTab(0);
  if (VU21TabDialog* first = m_entries.front().dialog; first && first->m_hWnd) {
    first->EnableWindow(TRUE);
    first->ShowWindow(SW_SHOW);
    first->OnSetActive();
  }
  m_bChanging = false;

  CRect rc;
  GetWindowRect(&rc);
  if (m_pHost)
    m_pHost->ScreenToClient(&rc);
  AdjustRect(FALSE, &rc);
  rc.right = rc.left + m_nLargestWidth;
  if (_handheldVersion() != kKeepsTabHeightModel)
    rc.bottom = rc.top + m_nLargestHeight;
  AdjustRect(TRUE, &rc);
  MoveWindow(&rc, TRUE);
  AdjustRect(FALSE, &rc);
  for (TabDialog& entry : m_entries)
    if (entry.dialog && entry.dialog->m_hWnd)
      entry.dialog->MoveWindow(rc.left - m_nLeftAdjust, rc.top + m_nTopAdjust, rc.Width() + m_nWidthAdjust,
                               rc.Height() - m_nHeightAdjust, FALSE);
  m_bCollecting = false;
}

int VU21TabbedDialogs::CreateTab(CDialog* dialog, unsigned id, int /*index*/)
{
  if (!dialog)
    return 0;
  if (!dialog->m_hWnd && !dialog->Create(id, m_pHost)) {
    Record(kCannotCreate);
    return 0;
  }
  SetDialogStyle(dialog);
  dialog->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  CRect rc;
  dialog->GetWindowRect(&rc);
  m_nLargestWidth = std::max(m_nLargestWidth, rc.Width());
  m_nLargestHeight = std::max(m_nLargestHeight, rc.Height());
  return 1;
}

void VU21TabbedDialogs::SetDialogStyle(CDialog* dialog)
{
  if (!dialog || !dialog->m_hWnd) {
    Record(kCannotStyle);
    return;
  }
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(dialog->m_hWnd, GWL_STYLE));
  ::SetWindowLongW(dialog->m_hWnd, GWL_STYLE, static_cast<LONG>((style & kPageStyleMask) | WS_CHILD));
}

void VU21TabbedDialogs::SetOwnerDrawFlag()
{
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
  if (!m_entries.empty() && !IsTabEnabled(0))
    SetActiveTab(static_cast<unsigned>(NextEnabledTab(0, 1)));
}

LRESULT VU21TabbedDialogs::NotifyHost(UINT code)
{
  CWnd* host = m_pHost ? m_pHost : GetParent();
  if (!host)
    return 0;
  NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
  return host->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

int VU21TabbedDialogs::SetActiveTab(unsigned tab)
{
  // A position beyond the tabs (as -1 from a search that found no enabled tab) selects nothing.
  const int position = tab > static_cast<unsigned>(INT_MAX) ? -1 : static_cast<int>(tab);
  if (!m_bChanging && !IsTabEnabled(EntryOfTab(position)))
    return 0;
  if (NotifyHost(TCN_SELCHANGING) < 0)
    return 0;
  if (GetItemCount() == 0 || position < 0 || position >= GetItemCount())
    return 0;
  SetCurSel(position);
  ShowTabDialog(EntryOfTab(position));
  NotifyHost(TCN_SELCHANGE);
  return 1;
}

int VU21TabbedDialogs::GetActiveTab()
{
  return GetCurSel();
}

int VU21TabbedDialogs::GetDlgIndex(VU21TabDialog* dialog)
{
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].dialog == dialog)
      return static_cast<int>(i);
  return -1;
}

int VU21TabbedDialogs::GetDlgIndex(CString caption)
{
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].caption == caption.GetString())
      return static_cast<int>(i);
  return -1;
}

int VU21TabbedDialogs::GetTabIndex(VU21TabDialog* dialog)
{
  const int index = GetDlgIndex(dialog);
  return index < 0 ? -1 : TabOfEntry(index);
}

std::wstring VU21TabbedDialogs::GetTabDialogCaption(int tab)
{
  if (tab < 0 || tab >= GetItemCount())
    return {};
  wchar_t text[256] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 255;
  if (!GetItem(tab, &item))
    return {};
  return text;
}

std::wstring VU21TabbedDialogs::GetTabDialogCaption(VU21TabDialog* dialog)
{
  const int index = GetDlgIndex(dialog);
  return index < 0 ? std::wstring() : GetTabDialogCaption(TabOfEntry(index));
}

int VU21TabbedDialogs::SetTabDialogCaption(VU21TabDialog* dialog, CString caption)
{
  const int index = GetDlgIndex(dialog);
  if (index < 0)
    return 0;
  if (GetDlgIndex(caption) >= 0) {
    Record(kCaptionSet);
    return 0;
  }
  const int tab = TabOfEntry(index);
  m_entries[static_cast<size_t>(index)].caption = caption.GetString();
  if (tab >= 0) {
    wchar_t text[256] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 255;
    GetItem(tab, &item);
    item.pszText = const_cast<LPTSTR>(caption.GetString());
    SetItem(tab, &item);
  }
  return 1;
}

bool VU21TabbedDialogs::Listed(int index, const std::vector<VU21TabDialog*>& list) const
{
  return index >= 0 && index < static_cast<int>(m_entries.size()) &&
         Contains(list, m_entries[static_cast<size_t>(index)].dialog);
}

int VU21TabbedDialogs::IsTabEnabled(int index)
{
  return Listed(index, m_disabled) ? 0 : 1;
}

int VU21TabbedDialogs::IsTabVisible(int index)
{
  return Listed(index, m_hidden) ? 0 : 1;
}

bool VU21TabbedDialogs::IsTabStateChanged(VU21TabDialog* dialog, std::vector<VU21TabDialog*> list)
{
  return Listed(GetDlgIndex(dialog), list);
}

int VU21TabbedDialogs::EntryOfTab(int tab)
{
  if (tab < 0 || tab >= GetItemCount())
    return -1;
  return GetDlgIndex(CString(GetTabDialogCaption(tab).c_str()));
}

int VU21TabbedDialogs::TabOfEntry(int index)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return -1;
  const std::wstring& caption = m_entries[static_cast<size_t>(index)].caption;
  for (int tab = 0; tab < GetItemCount(); ++tab)
    if (GetTabDialogCaption(tab) == caption)
      return tab;
  return -1;
}

template <class Test> int VU21TabbedDialogs::FindTab(int tab, int wrap, int step, Test test)
{
  const int count = GetItemCount();
  for (int k = 1; k < count; ++k) {
    const int t = tab + step * k;
    if (!wrap && (t < 0 || t >= count))
      return -1;
    const int position = ((t % count) + count) % count;
    if (position != tab && test(EntryOfTab(position)))
      return position;
  }
  return -1;
}

int VU21TabbedDialogs::NextEnabledTab(int tab, int wrap)
{
  return FindTab(tab, wrap, 1, [this](int entry) { return IsTabEnabled(entry) != 0; });
}

int VU21TabbedDialogs::PrevEnabledTab(int tab, int wrap)
{
  return FindTab(tab, wrap, -1, [this](int entry) { return IsTabEnabled(entry) != 0; });
}

int VU21TabbedDialogs::NextVisibleTab(int tab, int wrap)
{
  return FindTab(tab, wrap, 1, [this](int entry) { return IsTabVisible(entry) != 0; });
}

int VU21TabbedDialogs::PrevVisibleTab(int tab, int wrap)
{
  return FindTab(tab, wrap, -1, [this](int entry) { return IsTabVisible(entry) != 0; });
}

void VU21TabbedDialogs::ShowTabDialog(int index)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return;
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
    HideTabDialog(i, false);
  TabDialog& entry = m_entries[static_cast<size_t>(index)];
  VU21TabDialog* page = entry.dialog;
  if (!page || Contains(m_hidden, page))
    return;
  if (page->m_hWnd) {
    page->EnableWindow(TRUE);
    page->ShowWindow(SW_SHOW);
  }
  page->OnSetActive();
  page->OnSetActive(index);
  if (entry.hiddenControls.empty() || !page->m_hWnd)
    return;
  for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (std::find(entry.hiddenControls.begin(), entry.hiddenControls.end(), ::GetDlgCtrlID(child)) !=
        entry.hiddenControls.end())
      ::ShowWindow(child, SW_HIDE);
}

void VU21TabbedDialogs::HideTabDialog(int index, bool notify)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return;
  VU21TabDialog* page = m_entries[static_cast<size_t>(index)].dialog;
  if (!page)
    return;
  if (page->m_hWnd) {
    page->EnableWindow(FALSE);
    page->ShowWindow(SW_HIDE);
  }
  if (notify) {
    page->OnKillActive();
    page->OnKillActive(index);
  }
}

BOOL VU21TabbedDialogs::OnSelChanging(NMHDR*, LRESULT* pResult)
{
  m_nActiveDialog = EntryOfTab(GetCurSel());
  *pResult = 0;
  return FALSE;
}

BOOL VU21TabbedDialogs::OnSelChange(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  const int selected = GetCurSel();
  const int n = EntryOfTab(selected);
  if (n == m_nActiveDialog)
    return FALSE;
  if (selected >= 0 && !IsTabEnabled(n)) {
    *pResult = 1;
    // Hop away from the disabled tab, away from the side the user came from.
    if (selected < TabOfEntry(m_nActiveDialog))
      SetActiveTab(static_cast<unsigned>(NextEnabledTab(selected, 1)));
    else
      SetActiveTab(static_cast<unsigned>(PrevEnabledTab(selected, 1)));
    return FALSE;
  }
  HideTabDialog(m_nActiveDialog, true);
  m_nActiveDialog = n;
  ShowTabDialog(n);
  return FALSE;
}

void VU21TabbedDialogs::EnableTabDialog(VU21TabDialog* dialog, bool enable, bool activate)
{
  if (m_entries.size() < 2)
    return;
  if (enable) {
    m_disabled.erase(std::remove(m_disabled.begin(), m_disabled.end(), dialog), m_disabled.end());
  } else {
    if (!Contains(m_disabled, dialog))
      m_disabled.push_back(dialog);
    SetOwnerDrawFlag();
  }
  m_bChanging = true;
  const int entry = GetDlgIndex(dialog);
  const int tab = TabOfEntry(entry);
  if (!IsTabEnabled(entry)) {
    const int t = PrevEnabledTab(tab, 1);
    SetActiveTab(static_cast<unsigned>(t));
    m_nActiveDialog = EntryOfTab(t);
  } else if (activate) {
    m_nActiveDialog = EntryOfTab(GetCurSel());
    SetActiveTab(static_cast<unsigned>(tab));
  } else {
    const int t = PrevEnabledTab(tab, 0);
    SetActiveTab(static_cast<unsigned>(t));
    m_nActiveDialog = EntryOfTab(t);
  }
  Invalidate(TRUE);
  m_bChanging = false;
}

void VU21TabbedDialogs::SetTabDialogVisible(VU21TabDialog* dialog, bool visible)
{
  const int entry = GetDlgIndex(dialog);
  if (visible) {
    auto it = std::find(m_hidden.begin(), m_hidden.end(), dialog);
    if (it != m_hidden.end() && entry >= 0) {
      m_hidden.erase(it);
      // The tab goes back among the shown tabs in entry order: after every shown entry before it.
      int position = 0;
      for (int i = 0; i < entry; ++i)
        if (TabOfEntry(i) >= 0)
          ++position;
      InsertItem(position, m_entries[static_cast<size_t>(entry)].caption.c_str());
    }
  } else {
    if (!Contains(m_hidden, dialog))
      m_hidden.push_back(dialog);
    const int tab = GetTabIndex(dialog);
    if (tab >= 0)
      DeleteItem(tab);
  }
  SetActiveTab(0);
}

void VU21TabbedDialogs::HideControls(VU21TabDialog* dialog, std::vector<int> ids)
{
  const int entry = GetDlgIndex(dialog);
  if (entry >= 0)
    m_entries[static_cast<size_t>(entry)].hiddenControls = std::move(ids);
}

std::wstring VU21TabbedDialogs::GetLastError()
{
  return m_errors.empty() ? std::wstring() : m_errors.back();
}

void VU21TabbedDialogs::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  if (!lpDIS)
    return;
  const std::wstring text = GetTabDialogCaption(static_cast<int>(lpDIS->itemID));
  const bool selected = static_cast<int>(lpDIS->itemID) == GetCurSel();
  const int disabled = IsTabEnabled(GetDlgIndex(CString(text.c_str()))) ? 0 : 1;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  OnDrawText(*dc, CRect(lpDIS->rcItem), CString(text.c_str()), selected, disabled);
}

void VU21TabbedDialogs::OnDrawText(CDC& dc, CRect rect, CString text, bool selected, int disabled)
{
  dc.SetTextColor(::GetSysColor(disabled ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT));
  if (selected)
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  dc.DrawText(text, &rect, format);
  if (disabled) {
    // Again one pixel up and left in grey: an engraved label.
    CRect engraved = rect;
    engraved.OffsetRect(-1, -1);
    dc.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    dc.DrawText(text, &engraved, format);
  }
  dc.SetBkMode(oldMode);
}

// ----- VU21TabDialog --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VU21TabDialog, VU21GenericDlg)

BEGIN_MESSAGE_MAP(VU21TabDialog, VU21GenericDlg)
ON_WM_MOVE()
END_MESSAGE_MAP()

VU21TabDialog::VU21TabDialog(unsigned templateId, VU21GenericDlg* owner, CWnd* parent, unsigned centreControlId)
    : VU21GenericDlg(templateId, parent, centreControlId), m_pOwner(owner)
{
  std::memset(m_currentBytes, 0, sizeof m_currentBytes);
  std::memset(m_shownBytes, 0xFF, sizeof m_shownBytes);
}

VU21TabDialog::VU21TabDialog()
{
  std::memset(m_currentBytes, 0, sizeof m_currentBytes);
  std::memset(m_shownBytes, 0xFF, sizeof m_shownBytes);
}

VU21TabDialog::~VU21TabDialog() = default;

BOOL VU21TabDialog::PreTranslateMessage(MSG* pMsg)
{
  if (m_pOwner)
    return m_pOwner->PreTranslateMessage(pMsg);
  return VU21GenericDlg::PreTranslateMessage(pMsg);
}

void VU21TabDialog::OnMove(int x, int y)
{
  VU21GenericDlg::OnMove(x, y);
}

void VU21TabDialog::SetHex(CDescriptionEdit& edit, int index, bool show)
{
  if (index < 0 || index > 255 || m_currentBytes[index] == m_shownBytes[index])
    return;
  if (show) {
    CString text;
    text.Format(L"%02x", m_currentBytes[index]);
    edit.SetValue(text);
    edit.Refresh();
  }
  m_shownBytes[index] = m_currentBytes[index];
}

void VU21TabDialog::SetCount(CIntegerEdit& edit, int value)
{
  if (value == edit.Value())
    return;
  edit.SetValue(value);
  edit.Refresh();
}

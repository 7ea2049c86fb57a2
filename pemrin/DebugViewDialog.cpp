/*
 * Shows lines from any thread in two list boxes of a window that stays alive while hidden. Text1
 * and Text2 put a heap copy of the line into the window's message queue, and the handlers on the
 * window's own thread add it to a list and free it. m_postLock guards m_accepting, which is true
 * only between a successful creation and OnDestroy. Each string has one owner at a time: Post
 * until the message is queued, then AddLine or the clean-up in OnDestroy.
 */
#include "pemrin/DebugViewDialog.h"

#include "pemrin/BitmapButton.h"
#include "platform/base/AtomicFile.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"

#include <string>

const UINT WM_DEBUGVIEW_TEXT1 = ::RegisterWindowMessageW(L"{79DDAE45-55EB-4339-94C3-6FE5A58D28DE}");
const UINT WM_DEBUGVIEW_TEXT2 = ::RegisterWindowMessageW(L"{BC231F67-4D3A-48aa-89E7-5F83AA53798C}");

namespace {

constexpr UINT kList1 = 10062;
constexpr UINT kList2 = 10063;
constexpr UINT kScroll1 = 10001;
constexpr UINT kScroll2 = 10002;
constexpr UINT kClear1 = 10044;
constexpr UINT kClear2 = 10045;
constexpr UINT kSave1 = 10051;
constexpr UINT kSave2 = 10052;
constexpr UINT kClose = 10046;
constexpr COLORREF kDefault = 0xFFFFFFFF;

} // namespace

BEGIN_MESSAGE_MAP(CDebugViewDialog, VU21GenericDlg)
ON_REGISTERED_MESSAGE(WM_DEBUGVIEW_TEXT1, &CDebugViewDialog::OnWriteDebug1)
ON_REGISTERED_MESSAGE(WM_DEBUGVIEW_TEXT2, &CDebugViewDialog::OnWriteDebug2)
ON_BN_CLICKED(kScroll1, &CDebugViewDialog::OnBnClickedAutoScroll1)
ON_BN_CLICKED(kScroll2, &CDebugViewDialog::OnBnClickedAutoScroll2)
ON_BN_CLICKED(kClear1, &CDebugViewDialog::OnBnClickedButtonClear1)
ON_BN_CLICKED(kClear2, &CDebugViewDialog::OnBnClickedButtonClear2)
ON_BN_CLICKED(kSave1, &CDebugViewDialog::OnBnClickedButtonSave1)
ON_BN_CLICKED(kSave2, &CDebugViewDialog::OnBnClickedButtonSave2)
ON_BN_CLICKED(kClose, &CDebugViewDialog::OnBnClickedButtonClose)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDebugViewDialog::CDebugViewDialog() : VU21GenericDlg(kTemplate, nullptr)
{
  // Create runs OnInitDialog before it returns, so posting opens only once the controls are set
  // up. If creation fails, m_accepting stays false and Post frees each line.
  if (CDialog::Create(kTemplate, nullptr)) {
    std::lock_guard<std::mutex> hold(m_postLock);
    m_accepting = true;
  }
}

CDebugViewDialog::~CDebugViewDialog()
{
  // The window has to go while this object is still whole: in a base class destructor the message
  // map would no longer reach this class's OnDestroy, and queued lines would leak.
  if (m_hWnd)
    DestroyWindow();
}

void CDebugViewDialog::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList1, m_list1);
  DDX_Control(pDX, kList2, m_list2);
  DDX_Control(pDX, kScroll1, m_scroll1);
  DDX_Control(pDX, kScroll2, m_scroll2);
}

BOOL CDebugViewDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_closeButton = new VU21BitmapButton(this, kClose, L"Close", kDefault, kDefault, kDefault, nullptr, kDefault,
                                       FALSE, false);
  UpdateData(FALSE);
  m_font.CreatePointFont(100, L"courier new");
  // The controls receive only the font's handle, not a copy, so the font is a member and not a
  // local.
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    child->SetFont(&m_font);
  m_scroll1.SetCheck(m_follow1 ? BST_CHECKED : BST_UNCHECKED);
  m_scroll2.SetCheck(m_follow2 ? BST_CHECKED : BST_UNCHECKED);
  // FALSE keeps the dialog manager from setting the focus to the first control.
  return FALSE;
}

void CDebugViewDialog::Show()
{
  CenterWindow();
  ShowWindow(SW_SHOW);
}

void CDebugViewDialog::Hide()
{
  ShowWindow(SW_HIDE);
}

void CDebugViewDialog::Post(UINT message, const CString& line)
{
  // The copy is made before the lock is taken, to hold the lock briefly. The lock spans both the
  // test and the post; otherwise OnDestroy could empty the queue in between and the line would
  // never be freed. A failed post leaves the copy with this method, which deletes it.
  auto* copy = new CString(line);
  std::lock_guard<std::mutex> hold(m_postLock);
  if (!m_accepting || !::PostMessageW(m_hWnd, message, reinterpret_cast<WPARAM>(copy), 0))
    delete copy;
}

void CDebugViewDialog::Text1(CString line)
{
  Post(WM_DEBUGVIEW_TEXT1, line);
}

void CDebugViewDialog::Text2(CString line)
{
  Post(WM_DEBUGVIEW_TEXT2, line);
}

void CDebugViewDialog::Clear1()
{
  m_list1.ResetContent();
}

void CDebugViewDialog::Clear2()
{
  m_list2.ResetContent();
}

void CDebugViewDialog::AddLine(CListBox& list, WPARAM wParam, bool follow)
{
  auto* line = reinterpret_cast<CString*>(wParam);
  if (!line)
    return;
  // The line is freed whether or not the list could take it. LB_ERR and LB_ERRSPACE are negative,
  // so a failed add neither clears nor scrolls the list.
  const int index = list.m_hWnd ? list.AddString(*line) : LB_ERR;
  delete line;
  // Indexes start at 0, so with lines appended at the end, the one at index 32001 empties the list
  // and disappears with the rest.
  if (index > kLineLimit)
    list.ResetContent();
  else if (index >= 0 && follow)
    list.SetTopIndex(index);
}

LRESULT CDebugViewDialog::OnWriteDebug1(WPARAM wParam, LPARAM)
{
  AddLine(m_list1, wParam, m_follow1 != FALSE);
  return 0;
}

LRESULT CDebugViewDialog::OnWriteDebug2(WPARAM wParam, LPARAM)
{
  AddLine(m_list2, wParam, m_follow2 != FALSE);
  return 0;
}

void CDebugViewDialog::OnBnClickedAutoScroll1()
{
  m_follow1 = m_scroll1.GetCheck() == BST_CHECKED;
}

void CDebugViewDialog::OnBnClickedAutoScroll2()
{
  m_follow2 = m_scroll2.GetCheck() == BST_CHECKED;
}

void CDebugViewDialog::OnBnClickedButtonClear1()
{
  Clear1();
}

void CDebugViewDialog::OnBnClickedButtonClear2()
{
  Clear2();
}

void CDebugViewDialog::Save(CListBox& list, const wchar_t* defaultName)
{
  CFileDialog dialog(FALSE, L"txt", defaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     L"Text files (*.txt)|*.txt||", this);
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  ListBoxToFile(&list, dialog.GetPathName());
}

void CDebugViewDialog::OnBnClickedButtonSave1()
{
  Save(m_list1, L"data1");
}

void CDebugViewDialog::OnBnClickedButtonSave2()
{
  Save(m_list2, L"data2");
}

void CDebugViewDialog::OnBnClickedButtonClose()
{
  // The window is only hidden, so the lists keep collecting lines until Show brings it back.
  Hide();
}

void CDebugViewDialog::ListBoxToFile(CListBox* list, const CString& path)
{
  if (!list)
    return;
  std::string bytes;
  for (int i = 0; i < list->GetCount(); ++i) {
    CString line;
    list->GetText(i, line);
    line += L"\r\n";
    // The first conversion only measures. The length excludes the terminator, so no null
    // characters get into the file. Even an empty entry has its CR LF to convert, so a size of 0
    // means failure and the line is left out.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, line, line.GetLength(), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
      continue;
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_ACP, 0, line, line.GetLength(), bytes.data() + at, size, nullptr, nullptr);
  }
  // Saved whole or not at all: a save cut short leaves the file an earlier save wrote.
  platform::WriteFileAtomically(path.GetString(), bytes);
}

BOOL CDebugViewDialog::PreTranslateMessage(MSG* pMsg)
{
  // Return is swallowed here, so it cannot reach the dialog's default handling, which would press
  // the default button.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CDebugViewDialog::OnDestroy()
{
  {
    // From here no line is posted any more; those still queued are freed.
    std::lock_guard<std::mutex> hold(m_postLock);
    // Posting must stop before the queue is emptied, or a line could arrive behind the loop.
    m_accepting = false;
  }
  // This needs the window handle to be valid still, and runs on the window's own thread, the only
  // one that can read its queue. Each string removed here is one that AddLine will not see.
  MSG m;
  for (UINT message : {WM_DEBUGVIEW_TEXT1, WM_DEBUGVIEW_TEXT2}) {
    while (::PeekMessageW(&m, m_hWnd, message, message, PM_REMOVE))
      delete reinterpret_cast<CString*>(m.wParam);
  }
  VU21GenericDlg::OnDestroy();
  delete m_closeButton;
  m_closeButton = nullptr;
  m_font.DeleteObject();
}

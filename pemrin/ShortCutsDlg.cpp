#include "pemrin/ShortCutsDlg.h"

#include "pemrin/AppShortcutMgr.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/ShortcutIds.h"
#include "zentha/PlatformInfo.h"

namespace {

constexpr COLORREF kDefault = 0xFFFFFFFF;
constexpr wchar_t kCheckMark[] = L"\u2714";
constexpr int kFontSize = 230; // tenths of a point
constexpr int kShowColumnWidth = 100;

} // namespace

BEGIN_MESSAGE_MAP(CShortCutsDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_SHORTCUTS_TOGGLE, &CShortCutsDlg::OnButtonModify)
ON_BN_CLICKED(IDC_SHORTCUTS_OK, &CShortCutsDlg::OnOK)
ON_NOTIFY(NM_DBLCLK, IDC_SHORTCUTS_LIST, &CShortCutsDlg::OnListDoubleClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CShortCutsDlg::CShortCutsDlg(CAppShortcutMgr* pMgr, CWnd* pParent, UINT n)
    : VU21GenericDlg(IDD_SHORTCUTS, pParent, n), m_pMgr(pMgr)
{
}

CShortCutsDlg::~CShortCutsDlg()
{
  delete m_pToggleButton;
}

void CShortCutsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SHORTCUTS_LIST, m_list);
}

BOOL CShortCutsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString title = PemrinString(10269);
  SetTitle(IDC_SHORTCUTS_TITLE, title);
  SetOKButton(IDC_SHORTCUTS_OK);
  m_font.CreatePointFont(kFontSize, _V21DefaultFont());
  m_pToggleButton = new VU21BitmapButton(this, IDC_SHORTCUTS_TOGGLE, kCheckMark, kDefault, kDefault, kDefault,
                                         static_cast<HFONT>(m_font.GetSafeHandle()), kDefault, FALSE, false);
  if (_isWVGADisplay() && m_okButton && m_okButton->m_hWnd && m_pToggleButton->m_hWnd) {
    CRect ok, toggle;
    m_okButton->GetWindowRect(&ok);
    m_pToggleButton->GetWindowRect(&toggle);
    ScreenToClient(&ok);
    ScreenToClient(&toggle);
    m_pToggleButton->SetWindowPos(nullptr, toggle.left, ok.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  CRect client;
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, PemrinString(10270), LVCFMT_LEFT,
                      client.Width() - ::GetSystemMetrics(SM_CXVSCROLL) - kShowColumnWidth);
  m_list.InsertColumn(1, PemrinString(10271), LVCFMT_LEFT, kShowColumnWidth);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_list.SetFont(&m_font);
  RefreshList();
  return TRUE;
}

void CShortCutsDlg::RefreshList()
{
  m_list.DeleteAllItems();
  if (!m_pMgr)
    return;
  int row = 0;
  for (size_t i = 0; i < m_pMgr->size(); ++i) {
    const CAppShortcut& s = (*m_pMgr)[i];
    if (!s.m_bListed)
      continue;
    m_list.InsertItem(row, s.m_strDescription);
    m_list.SetItemText(row, 1, s.m_bVisible ? kCheckMark : L"");
    m_list.SetItemData(row, i);
    ++row;
  }
}

void CShortCutsDlg::OnButtonModify()
{
  // The highlighted shortcut: the selection mark stays on the row clicked last, also once a click
  // below the rows has left none highlighted.
  const int highlighted = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (highlighted < 0 || !m_pMgr)
    return;
  const DWORD_PTR position = m_list.GetItemData(highlighted);
  if (position >= m_pMgr->size())
    return;
  CAppShortcut& s = (*m_pMgr)[position];
  s.m_bVisible = !s.m_bVisible;
  RefreshList();
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetItemData(row) == position) {
      m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.SetSelectionMark(row);
      m_list.EnsureVisible(row, FALSE);
      break;
    }
  m_list.SetFocus();
}

void CShortCutsDlg::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
  OnButtonModify();
  *pResult = 0;
}

void CShortCutsDlg::OnOK()
{
  EndDialog(IDOK);
}

void CShortCutsDlg::OnDestroy()
{
  delete m_pToggleButton;
  m_pToggleButton = nullptr;
  m_font.DeleteObject();
  VU21GenericDlg::OnDestroy();
}

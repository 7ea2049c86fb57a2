// The filter-flag page: two lists of the host's flag table, states that must be
// on (required) and states that must be off (excluded), each offering the
// table's entries of both words whose bit lies in the page's mask for that
// list. Storing sets the object's flag pairs from the lists.
#include "nimqext/HostPages.h"

#include "nimqext/Flags.h"
#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

// Each mask applies to both flag words. The two masks may share bits, so the same state can appear
// in both lists, which is why Contradiction is needed.
CWPFilterFlagsSelectDlg::CWPFilterFlagsSelectDlg(DWORD requiredMask, DWORD excludedMask)
    : CWizardPage(IDD_NQ_FILTER_FLAGS, HostResources()), m_requiredMask(requiredMask),
      m_excludedMask(excludedMask)
{
}

CString CWPFilterFlagsSelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_FLAGS);
}

// Fills the list and `entries` in step, so that entries[i] describes row i. The other methods rely
// on this, and it holds only while the list box does not sort its rows.
void CWPFilterFlagsSelectDlg::FillList(int id, DWORD mask, std::vector<Entry>& entries)
{
  HWND list = ::GetDlgItem(m_hWnd, id);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  entries.clear();
  // The same bit can stand for different states in the two words, so an entry keeps the word along
  // with the bit.
  for (int word = 0; word < 2; ++word) {
    for (std::size_t index : GetFlagIndices(word, mask)) {
      const std::uint32_t bit = g_flags[index].bit; // an entry of `word`
      entries.push_back(Entry{word, bit});
      const CString name = GetFlagName(word, bit);
      ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(name)));
    }
  }
}

BOOL CWPFilterFlagsSelectDlg::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  m_query = ActiveQueryObject();
  // Both lists must be filled before the load, because Serialise walks the entries to set the
  // selection.
  FillList(IDC_NQ_REQUIRED_FLAGS, m_requiredMask, m_required);
  FillList(IDC_NQ_EXCLUDED_FLAGS, m_excludedMask, m_excluded);
  Serialise(true);
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

void CWPFilterFlagsSelectDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_REQUIRED_FLAGS, LB_SETSEL, FALSE, -1);
  ::SendDlgItemMessageW(m_hWnd, IDC_NQ_EXCLUDED_FLAGS, LB_SETSEL, FALSE, -1);
  // LB_SETSEL sends no LBN_SELCHANGE, so the status line has to be refreshed here.
  UpdateControls();
  CWizardPage::ResetState();
}

bool CWPFilterFlagsSelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  // Ties a list to its entries and to the object's pair of words. `words` points into the query
  // itself, so storing writes there directly.
  struct Side {
    int id;
    std::vector<Entry>& entries;
    std::uint32_t* words;
  };
  for (const Side& side : {Side{IDC_NQ_REQUIRED_FLAGS, m_required, query.m_requiredFlags},
                           Side{IDC_NQ_EXCLUDED_FLAGS, m_excluded, query.m_excludedFlags}}) {
    HWND list = ::GetDlgItem(m_hWnd, side.id);
    if (load) {
      for (size_t i = 0; i < side.entries.size(); ++i) {
        // With words {0x5, 0}, the entry for word 0 and bit 0x4 is selected, while the one for
        // word 1 and bit 0x4 is not.
        const Entry& e = side.entries[i];
        ::SendMessageW(list, LB_SETSEL, (side.words[e.word] & e.bit) ? TRUE : FALSE, static_cast<LPARAM>(i));
      }
    } else {
      // Both words are cleared and built again from the selected rows, so a deselected state is
      // removed; a bit that no row offers ends up clear too.
      side.words[0] = side.words[1] = 0;
      for (size_t i = 0; i < side.entries.size(); ++i)
        if (::SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
          side.words[side.entries[i].word] |= side.entries[i].bit;
    }
  }
  // Loading changes the selection without a notification, so the warning is worked out again;
  // storing leaves the selection alone.
  if (load)
    UpdateControls();
  return true;
}

// A state both required and excluded matches no position; its name is given.
bool CWPFilterFlagsSelectDlg::Contradiction(CString& name) const
{
  HWND required = ::GetDlgItem(m_hWnd, IDC_NQ_REQUIRED_FLAGS),
       excluded = ::GetDlgItem(m_hWnd, IDC_NQ_EXCLUDED_FLAGS);
  // Rows are matched by word and bit, not by position, since different masks give the two lists
  // different rows. The first clash ends the search; without one, `name` keeps its value.
  for (size_t i = 0; i < m_required.size(); ++i) {
    if (::SendMessageW(required, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
      continue;
    for (size_t j = 0; j < m_excluded.size(); ++j) {
      if (m_excluded[j].word == m_required[i].word && m_excluded[j].bit == m_required[i].bit &&
          ::SendMessageW(excluded, LB_GETSEL, static_cast<WPARAM>(j), 0) > 0) {
        name = GetFlagName(m_required[i].word, m_required[i].bit);
        return true;
      }
    }
  }
  return false;
}

void CWPFilterFlagsSelectDlg::UpdateControls()
{
  CString name;
  CString text;
  // Without a clash the text stays empty, which wipes an earlier warning.
  if (Contradiction(name))
    text.Format(HostText(IDS_NQ_FLAGS_BOTH), static_cast<LPCWSTR>(name));
  SetDlgItemText(IDC_NQ_STATUS, text);
}

LRESULT CWPFilterFlagsSelectDlg::OnWizardNext()
{
  CString name;
  // Checked before storing, so a refused selection does not reach the object.
  if (Contradiction(name)) {
    UpdateControls();
    return -1;
  }
  Serialise(false);
  return 0;
}

LRESULT CWPFilterFlagsSelectDlg::OnWizardBack()
{
  // Going back stores without the check for a clash, so the user can leave the page and settle it
  // later.
  Serialise(false);
  return 0;
}

BOOL CWPFilterFlagsSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const int id = LOWORD(wParam);
  // The warning follows each change in either list, before Next is pressed.
  if ((id == IDC_NQ_REQUIRED_FLAGS || id == IDC_NQ_EXCLUDED_FLAGS) && HIWORD(wParam) == LBN_SELCHANGE) {
    UpdateControls();
    return TRUE;
  }
  return CWizardPage::OnCommand(wParam, lParam);
}

} // namespace nimq_ext

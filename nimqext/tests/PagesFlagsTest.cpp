// The filter-flag page: each list offers the flag table's entries of both words within the mask
// the page was made with; the object's flag pairs are shown and stored from the lists; a state
// both required and excluded is refused.
#include "nimqext/tests/PagesTestSupport.h"

#include "nimqext/Flags.h"

namespace {

using namespace nimq_ext;
using pagestest::Click;
using pagestest::Highlight;
using pagestest::ListTexts;
using pagestest::Text;

std::wstring Name(int word, std::uint32_t bit)
{
  return GetFlagName(word, bit).GetString();
}

std::vector<std::wstring> Highlighted(HWND page, int id)
{
  std::vector<std::wstring> out;
  const std::vector<std::wstring> texts = ListTexts(page, id);
  for (size_t i = 0; i < texts.size(); ++i)
    if (::SendDlgItemMessageW(page, id, LB_GETSEL, i, 0) > 0)
      out.push_back(texts[i]);
  return out;
}

using FlagsPage = pagestest::PagesTest;

// The masks of the grid-update's page: recording and reversing (in the status word, and the
// positioning word's 0x8000) may be required, RTK fixed excluded; nothing else is offered.
TEST_F(FlagsPage, EachListOffersTheTablesEntriesWithinItsMask)
{
  auto& page = Make<CWPFilterFlagsSelectDlg>(0x0000C000u, 0x00080000u);
  Open({&page, &Make<CWPMaterialSelectDlg>()});
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_REQUIRED_FLAGS),
            (std::vector<std::wstring>{Name(0, 0x4000), Name(0, 0x8000), Name(1, 0x8000)}));
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS), (std::vector<std::wstring>{Name(1, 0x80000)}));
  for (const std::wstring& name : ListTexts(page.m_hWnd, IDC_NQ_REQUIRED_FLAGS))
    EXPECT_FALSE(name.empty());
  EXPECT_EQ(page.RequiredMask(), 0x0000C000u);
  EXPECT_EQ(page.ExcludedMask(), 0x00080000u);
}

// The object's pairs are shown; what the user then picks is stored per word, and bits the lists
// do not offer are cleared.
TEST_F(FlagsPage, ShowsAndStoresTheObjectsFlagPairs)
{
  QueryObject& o = Object();
  o.m_requiredFlags[0] = 0x400 | 0x1; // 0x1 is no entry of the status word
  o.m_excludedFlags[1] = 0x80000;
  auto& page = Make<CWPFilterFlagsSelectDlg>(0xFFFFFFFFu, 0xFFFFFFFFu);
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  EXPECT_EQ(Highlighted(page.m_hWnd, IDC_NQ_REQUIRED_FLAGS), (std::vector<std::wstring>{Name(0, 0x400)}));
  EXPECT_EQ(Highlighted(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS), (std::vector<std::wstring>{Name(1, 0x80000)}));

  Highlight(page.m_hWnd, IDC_NQ_REQUIRED_FLAGS, {Name(0, 0x400), Name(1, 0x1)});
  Highlight(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS, {Name(0, 0x8000), Name(1, 0x40000)});
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_EQ(o.m_requiredFlags[0], 0x400u);
  EXPECT_EQ(o.m_requiredFlags[1], 0x1u);
  EXPECT_EQ(o.m_excludedFlags[0], 0x8000u);
  EXPECT_EQ(o.m_excludedFlags[1], 0x40000u);
}

// The same state in both lists matches nothing: the page names it and keeps the wizard there;
// the same bit of the other word is no contradiction.
TEST_F(FlagsPage, AStateBothRequiredAndExcludedIsRefused)
{
  auto& page = Make<CWPFilterFlagsSelectDlg>(0xFFFFFFFFu, 0xFFFFFFFFu);
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  Highlight(page.m_hWnd, IDC_NQ_REQUIRED_FLAGS, {Name(0, 0x8000)});
  Highlight(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS, {Name(1, 0x8000)});
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_STATUS), L"");
  Highlight(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS, {Name(1, 0x8000), Name(0, 0x8000)});
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_STATUS),
            L"A state cannot be both required and excluded: " + Name(0, 0x8000));
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 0);
  EXPECT_EQ(Object().m_requiredFlags[0], 0u);
  EXPECT_EQ(Object().m_excludedFlags[0], 0u);

  Highlight(page.m_hWnd, IDC_NQ_EXCLUDED_FLAGS, {Name(1, 0x8000)});
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_EQ(Object().m_requiredFlags[0], 0x8000u);
  EXPECT_EQ(Object().m_excludedFlags[1], 0x8000u);
}

} // namespace

// The implement point combo in a dialog on a headless screen, bound by its data exchange and
// driven by real clicks: the listed points of an implement, the preselected point, a chosen point
// and a second exchange.
#include "dovrel/implement/ImplementPointCombo.h"

#include "dovrel/tests/implement/data/ImplementTestIds.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/DataExchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace implementtest;

namespace {

// The three edge points (the left one primary), a listed tip, a rear point read as not listed
// and a point without display string.
class PointsImplement : public PlainImplement {
public:
  explicit PointsImplement(CXMLMachineFile& file) : PlainImplement(L"Blade", file)
  {
    const CGeoPoint tip(1.0, 0.5, -0.2);
    m_pois.Set(L"Ripper Tip", 31001, tip, &m_trans, false, true);
    m_pois.Set(L"Rear Left", 31002, tip, &m_trans, false, false);
    CGeoPoint corner(0.2, 0.3, 0.0);
    AddPOI(L"Corner", corner, true);
  }
};

const std::vector<std::wstring> kListed = {L"Implement Left", L"Implement Middle", L"Implement Right",
                                           L"Ripper Tip"};

class PointChoiceDlg : public VU21GenericDlg {
public:
  PointChoiceDlg(CImplement* implement, const wchar_t* select)
      : VU21GenericDlg(IDD_POINT_CHOICE), m_implement(implement), m_select(select)
  {
  }
  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    combo.Initialise(m_implement, m_select);
    return TRUE;
  }
  CImplementPointCombo combo;
  int exchanges = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_ImplementPointControl(pDX, IDC_POINT_LIST, combo);
    ++exchanges;
  }
  void OnOK() override {}
  void OnCancel() override {}

private:
  CImplement* m_implement;
  const wchar_t* m_select;
};

class ImplementPointComboTest : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    DialogFixture::TearDown();
    if (m_dlg && m_dlg->m_hWnd)
      m_dlg->DestroyWindow();
    m_dlg.reset();
  }
  PointChoiceDlg& Open(const wchar_t* select)
  {
    m_dlg = std::make_unique<PointChoiceDlg>(&m_implement, select);
    EXPECT_TRUE(m_dlg->Create());
    m_dlg->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *m_dlg;
  }
  // Opens the list with a click on the selection field, then clicks entry `index` of it.
  static void ClickEntry(CImplementPointCombo& combo, int index)
  {
    CRect field;
    combo.GetClientRect(&field);
    dlgtest::Click(combo.m_hWnd, field.Width() / 2, field.Height() / 2);
    ASSERT_TRUE(combo.GetDroppedState()) << "the list opened";
    CRect dropped;
    combo.GetDroppedControlRect(&dropped);
    const int item = combo.GetItemHeight(0);
    platform::gui::InjectClick(dropped.left + dropped.Width() / 2,
                               dropped.top + field.Height() + index * item + item / 2);
    dlgtest::Pump();
  }

  std::unique_ptr<CXMLMachineFile> m_file = EmptyMachineFile();
  PointsImplement m_implement{*m_file};
  std::unique_ptr<PointChoiceDlg> m_dlg;
};

} // namespace

TEST_F(ImplementPointComboTest, ListsTheListedPointsAndPreselectsThePrimaryOrTheNamedPoint)
{
  struct Case {
    const wchar_t* select;
    const wchar_t* selected;
  };
  const Case cases[] = {
      {nullptr, L"Implement Left"},   // the primary without a name to select
      {L"ripper TIP", L"Ripper Tip"}, // the name whatever its case
      {L"IMPLEMENT RIGHT", L"Implement Right"},
      {L"Rear Left", L""}, // not listed, so nothing is selected
      {L"Nowhere", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select ? platform::ToUtf8(CString(c.select)) : std::string("null"));
    PointChoiceDlg& dlg = Open(c.select);
    ASSERT_TRUE(dlg.combo.m_hWnd) << "bound by the exchange";
    EXPECT_EQ(dlgtest::ComboItems(dlg.combo), kListed);
    EXPECT_EQ(std::wstring(dlg.combo.GetCurPoint().GetString()), c.selected);
    EXPECT_EQ(dlg.combo.Implement(), &m_implement);
    dlg.DestroyWindow();
  }
}

TEST_F(ImplementPointComboTest, AClickChoosesAPointAndASecondExchangeLeavesTheCombo)
{
  PointChoiceDlg& dlg = Open(L"nowhere");
  EXPECT_EQ(dlg.combo.GetCurPoint(), L"") << "no selection";
  ClickEntry(dlg.combo, 3);
  EXPECT_EQ(dlg.combo.GetCurPoint(), L"Ripper Tip");
  ClickEntry(dlg.combo, 1);
  EXPECT_EQ(dlg.combo.GetCurPoint(), L"Implement Middle");

  const HWND bound = dlg.combo.m_hWnd;
  const int before = dlg.exchanges;
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(dlg.exchanges, before + 2);
  EXPECT_EQ(dlg.combo.m_hWnd, bound);
  EXPECT_EQ(dlgtest::ComboItems(dlg.combo), kListed);
  EXPECT_EQ(dlg.combo.GetCurPoint(), L"Implement Middle");
}

TEST_F(ImplementPointComboTest, InitialisingWithoutAnImplementEmptiesTheList)
{
  PointChoiceDlg& dlg = Open(nullptr);
  ASSERT_EQ(dlg.combo.GetCount(), 4);
  dlg.combo.Initialise(nullptr, L"Implement Left");
  EXPECT_EQ(dlg.combo.GetCount(), 0);
  EXPECT_EQ(dlg.combo.Implement(), nullptr);
  EXPECT_EQ(dlg.combo.GetCurPoint(), L"");
}

TEST(ImplementPointCombo, IsARunTimeClassOnTheControlSetCombo)
{
  const CRuntimeClass* found = CRuntimeClass::FromName("CImplementPointCombo");
  ASSERT_NE(found, nullptr);
  CImplementPointCombo combo;
  EXPECT_EQ(combo.GetRuntimeClass(), found);
  EXPECT_EQ(found->m_pBaseClass, RUNTIME_CLASS(VU21ComboBox));
  EXPECT_TRUE(combo.IsKindOf(RUNTIME_CLASS(CComboBox)));
}

// The two-list pages over the site's catalogues: what they store in the query object, what they
// show of it, and the selection page's option bits (one machine only, no operator list).
#include "nimqext/tests/PagesTestSupport.h"

namespace {

using namespace nimq_ext;
using pagestest::Click;
using pagestest::Highlight;
using pagestest::ListTexts;
using pagestest::MakeRow;

class SelectionPages : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    PagesTest::SetUp();
    QueryObject& o = Object();
    o.m_machines = {MakeRow<Nimbrel::cMachine>(1, L"Dozer 7"), MakeRow<Nimbrel::cMachine>(2, L"Grader 3"),
                    MakeRow<Nimbrel::cMachine>(3, L"Roller 1")};
    o.m_operators = {MakeRow<Nimbrel::cOperator>(0, L"Unspecified"), MakeRow<Nimbrel::cOperator>(4, L"Ann"),
                     MakeRow<Nimbrel::cOperator>(5, L"Ben")};
    o.m_activities = {MakeRow<Nimbrel::cActivity>(0, L"Unspecified"),
                      MakeRow<Nimbrel::cActivity>(7, L"Trimming")};
    o.m_delays = {MakeRow<Nimbrel::cDelay>(0, L"Unspecified"), MakeRow<Nimbrel::cDelay>(8, L"Fuel"),
                  MakeRow<Nimbrel::cDelay>(9, L"Rain")};
    o.m_materials = {MakeRow<Nimbrel::cMaterial>(0, L"Unspecified"), MakeRow<Nimbrel::cMaterial>(11, L"Clay"),
                     MakeRow<Nimbrel::cMaterial>(12, L"Gravel")};
  }
  static std::vector<std::uint32_t> MachineIds(const QueryObject& o)
  {
    std::vector<std::uint32_t> ids;
    for (const Nimbrel::cMachine& m : o.m_selectedMachines)
      ids.push_back(m.GetId());
    return ids;
  }
  // A page that comes after the page under test, so that Next has somewhere to go.
  CWizardPage& After() { return Make<CWPMaterialSelectDlg>(); }
};

// Two machines and an operator chosen with the buttons reach the object when the user goes on:
// the machines in the site's order with their names, the operator's id; Next waits for a machine.
TEST_F(SelectionPages, ChosenMachinesAndOperatorsReachTheObjectInSiteOrder)
{
  auto& page = Make<CWPMachineOperatorSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &After()});
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE),
            (std::vector<std::wstring>{L"Dozer 7", L"Grader 3", L"Roller 1"}));
  EXPECT_FALSE(wizard.Enabled(ID_WIZNEXT)) << "no machine chosen yet";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST1_ADD)));

  Highlight(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE, {L"Roller 1", L"Dozer 7"});
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST1_ADD));
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_SELECTED),
            (std::vector<std::wstring>{L"Dozer 7", L"Roller 1"}));
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE), (std::vector<std::wstring>{L"Grader 3"}));
  Highlight(page.m_hWnd, IDC_NQ_LIST2_AVAILABLE, {L"Ben"});
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST2_ADD));
  ASSERT_TRUE(wizard.Enabled(ID_WIZNEXT));

  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 1);
  const QueryObject& o = Object();
  EXPECT_EQ(MachineIds(o), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(o.m_machineNames, (std::vector<std::wstring>{L"Dozer 7", L"Roller 1"}));
  EXPECT_EQ(o.m_selectedOperatorIds, (std::vector<std::uint32_t>{5}));

  // Taking a machine back out and going back stores that too.
  Click(wizard.Button(ID_WIZBACK));
  Highlight(page.m_hWnd, IDC_NQ_LIST1_SELECTED, {L"Dozer 7"});
  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST1_REMOVE));
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(MachineIds(Object()), (std::vector<std::uint32_t>{3}));
}

// The page shows the object's selection (a saved query's); a machine the site no longer lists is
// dropped, and storing again keeps only what is shown.
TEST_F(SelectionPages, ShowsTheObjectsSelectionAndDropsRowsTheSiteNoLongerHas)
{
  QueryObject& o = Object();
  o.m_selectedMachines = {MakeRow<Nimbrel::cMachine>(2, L"Grader 3"),
                          MakeRow<Nimbrel::cMachine>(40, L"Gone")};
  o.m_selectedOperatorIds = {4};
  auto& page = Make<CWPMachineOperatorSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &After()});
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_SELECTED), (std::vector<std::wstring>{L"Grader 3"}));
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE),
            (std::vector<std::wstring>{L"Dozer 7", L"Roller 1"}));
  EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST2_SELECTED), (std::vector<std::wstring>{L"Ann"}));
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(MachineIds(o), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(o.m_machineNames, (std::vector<std::wstring>{L"Grader 3"}));
  EXPECT_EQ(o.m_selectedOperatorIds, (std::vector<std::uint32_t>{4}));
}

// The option bits: one machine only stops Add once one is chosen (and holds Next until one is);
// no operators hides the operator lists and stores no operator filter, whatever the object had.
TEST_F(SelectionPages, OptionBitsLimitTheMachinesAndDropTheOperatorList)
{
  struct Case {
    DWORD options;
    bool operatorsShown;
    std::vector<std::uint32_t> machinesKept;
    std::vector<std::uint32_t> operatorsStored;
  };
  const Case cases[] = {
      {0, true, {1, 2, 3}, {4}},
      {kSelectOneMachine, true, {1}, {4}},
      {kSelectNoOperators, false, {1, 2, 3}, {}},
      {kSelectOneMachine | kSelectNoOperators, false, {1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "options 0x" << std::hex << c.options);
    QueryObject& o = Object();
    o.m_selectedMachines.clear();
    o.m_selectedOperatorIds = {4};
    auto& page = Make<CWPMachineOperatorSelectDlg>();
    page.m_flags |= c.options;
    pagestest::HostedWizard& wizard = Open({&page, &After()});
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST2_AVAILABLE)) != FALSE,
              c.operatorsShown);
    EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST2_GROUP)) != FALSE, c.operatorsShown);

    Highlight(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE, {L"Dozer 7", L"Grader 3", L"Roller 1"});
    Click(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST1_ADD));
    EXPECT_EQ(ListTexts(page.m_hWnd, IDC_NQ_LIST1_SELECTED).size(), c.machinesKept.size());
    if (c.options & kSelectOneMachine) {
      Highlight(page.m_hWnd, IDC_NQ_LIST1_AVAILABLE, {L"Grader 3"});
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_LIST1_ADD)))
          << "the one machine is chosen";
    }
    ASSERT_TRUE(wizard.Enabled(ID_WIZNEXT));
    Click(wizard.Button(ID_WIZNEXT));
    EXPECT_EQ(MachineIds(o), c.machinesKept);
    EXPECT_EQ(o.m_selectedOperatorIds, c.operatorsStored);
    wizard.ShowWindow(SW_HIDE);
  }
}

// The activity/delay and material pages store the chosen ids; nothing chosen is an empty filter,
// and going back stores as going on does.
TEST_F(SelectionPages, ActivityDelayAndMaterialPagesStoreTheChosenIds)
{
  auto& activities = Make<CWPActivityDelaySelectDlg>();
  auto& materials = Make<CWPMaterialSelectDlg>();
  Object().m_selectedMaterialIds = {12};
  pagestest::HostedWizard& wizard = Open({&activities, &materials, &After()});
  EXPECT_TRUE(wizard.Enabled(ID_WIZNEXT)) << "an empty filter lets every row through";
  Highlight(activities.m_hWnd, IDC_NQ_LIST1_AVAILABLE, {L"Trimming"});
  Click(::GetDlgItem(activities.m_hWnd, IDC_NQ_LIST1_ADD));
  Highlight(activities.m_hWnd, IDC_NQ_LIST2_AVAILABLE, {L"Rain", L"Unspecified"});
  Click(::GetDlgItem(activities.m_hWnd, IDC_NQ_LIST2_ADD));
  Click(wizard.Button(ID_WIZNEXT));
  const QueryObject& o = Object();
  EXPECT_EQ(o.m_selectedActivityIds, (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(o.m_selectedDelayIds, (std::vector<std::uint32_t>{9, 0})) << "in the list's (sorted) order";

  EXPECT_EQ(ListTexts(materials.m_hWnd, IDC_NQ_LIST1_SELECTED), (std::vector<std::wstring>{L"Gravel"}));
  // A double click moves the entry under it to the other list.
  Highlight(materials.m_hWnd, IDC_NQ_LIST1_AVAILABLE, {L"Clay"});
  ::SendMessageW(materials.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NQ_LIST1_AVAILABLE, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(::GetDlgItem(materials.m_hWnd, IDC_NQ_LIST1_AVAILABLE)));
  EXPECT_EQ(ListTexts(materials.m_hWnd, IDC_NQ_LIST1_SELECTED),
            (std::vector<std::wstring>{L"Clay", L"Gravel"}));
  Highlight(materials.m_hWnd, IDC_NQ_LIST1_SELECTED, {L"Clay"});
  ::SendMessageW(materials.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NQ_LIST1_SELECTED, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(::GetDlgItem(materials.m_hWnd, IDC_NQ_LIST1_SELECTED)));
  Highlight(materials.m_hWnd, IDC_NQ_LIST1_SELECTED, {L"Gravel"});
  Click(::GetDlgItem(materials.m_hWnd, IDC_NQ_LIST1_REMOVE));
  Click(wizard.Button(ID_WIZBACK));
  EXPECT_TRUE(Object().m_selectedMaterialIds.empty());
}

} // namespace

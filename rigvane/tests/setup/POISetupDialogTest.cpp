// The points-of-interest page in a wizard sheet on the headless screen, its entry dialog driven
// by real clicks: a file without points starts with the two edges and leaving writes them; Add
// and Edit refuse a name another point has (case-sensitively) with message 13763 and keep the
// list; an edit keeps the point's id; Edit and Delete without a selection do nothing.
#include "rigvane/views/POISetupDialog.h"
#include "rigvane/dialogs/AddPOIDialog.h"
#include "rigvane/factory/CustomMachinePages.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;

const XMLOffset3D kLeftEdge{L"Left Edge", 0, 1.0, 0.5, -2.0};
const XMLOffset3D kRightEdge{L"Right Edge", 0, 1.0, 0.5, 2.0};
const XMLOffset3D kBlade{L"Blade", 13140, 1.5, 0.25, 0.0};
const XMLOffset3D kTip{L"Tip", 0, 0.5, 3.0, 0.0};

class POISetupDialogTest : public CustomPagesFixture {
protected:
  void OpenPage()
  {
    page.reset(custom_machine_pages::NewPointsOfInterestPage());
    Open(*page);
  }
  std::vector<std::wstring> Listed() { return ListTexts(page->List()); }
  // Presses `button` of the page; the entry dialog it opens gets `name` and OK.
  void EnterThroughDialog(UINT button, const wchar_t* name, bool* editTitle = nullptr)
  {
    script.Run({[=] {
      HWND dialog = ::GetActiveWindow();
      if (editTitle)
        *editTitle = DialogsFixture::Text(dialog) == L"Edit point of interest";
      ::SetDlgItemTextW(dialog, CAddPOIDialog::kName, name);
      Press(dialog, CAddPOIDialog::kOk);
    }});
    Press(page->m_hWnd, button);
    dlgtest::Pump();
    EXPECT_FALSE(script.GaveUp());
  }
  void Select(int row)
  {
    ClickRow(page->List(), row);
    dlgtest::Pump();
  }

  std::unique_ptr<CPOISetupDialog> page;
};

TEST_F(POISetupDialogTest, ANewMachineShowsBothEdgesAndLeavingWritesThem)
{
  OpenPage();
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Left Edge", L"Right Edge"}));
  EXPECT_TRUE(PointRecords(file).empty()) << "nothing is written before the page is left";
  Leave();
  EXPECT_EQ(PointRecords(file), (std::vector<XMLOffset3D>{kLeftEdge, kRightEdge}));
}

TEST_F(POISetupDialogTest, EveryActivationReadsTheFileAndEveryDepartureWritesTheList)
{
  file.CreateRecord(kBlade);
  OpenPage();
  EXPECT_EQ(Listed(), std::vector<std::wstring>{L"Blade"});
  Leave();
  file.CreateRecord(kTip);
  Return();
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Blade", L"Tip"}));
  Select(0);
  Press(page->m_hWnd, CPOISetupDialog::kDelete);
  dlgtest::Pump();
  EXPECT_EQ(Listed(), std::vector<std::wstring>{L"Tip"});
  Leave();
  EXPECT_EQ(PointRecords(file), std::vector<XMLOffset3D>{kTip});
}

TEST_F(POISetupDialogTest, AddTakesANewNameAndRefusesOneThatExists)
{
  const struct {
    const wchar_t* name;
    bool added;
  } cases[] = {
      {L"Tip", true}, {L"Left Edge", false}, {L"left edge", true}, // names compare case-sensitively
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    OpenPage();
    EnterThroughDialog(CPOISetupDialog::kAdd, c.name);
    std::vector<std::wstring> expected{L"Left Edge", L"Right Edge"};
    if (c.added) {
      expected.push_back(c.name);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"POI name already exists, POI not added"});
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    }
    EXPECT_EQ(Listed(), expected);
    Leave();
    EXPECT_EQ(PointRecords(file).size(), expected.size());
    Close();
    page.reset();
    FreshFile();
  }
}

TEST_F(POISetupDialogTest, EditRenamesInPlaceKeepingTheIdUnlessAnotherPointHasTheName)
{
  const struct {
    const wchar_t* name;
    bool renamed;
  } cases[] = {
      {L"Blade", true}, // its own name: the check leaves the edited point out
      {L"Main Blade", true},
      {L"tip", true}, // another point's name in another case
      {L"Tip", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    file.CreateRecord(kBlade);
    file.CreateRecord(kTip);
    OpenPage();
    Select(0);
    bool editTitle = false;
    EnterThroughDialog(CPOISetupDialog::kEdit, c.name, &editTitle);
    EXPECT_TRUE(editTitle);
    XMLOffset3D expected = kBlade;
    if (c.renamed) {
      expected.Name = c.name;
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"POI name already exists, POI not added"});
    }
    Leave();
    EXPECT_EQ(PointRecords(file), (std::vector<XMLOffset3D>{expected, kTip}));
    Close();
    page.reset();
    FreshFile();
  }
}

TEST_F(POISetupDialogTest, EditAndDeleteWithoutASelectionDoNothing)
{
  OpenPage();
  ModalScript unexpected(50, ModalScript::Start::Dialog);
  bool opened = false;
  unexpected.Run({[&] {
    opened = true;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  }});
  Press(page->m_hWnd, CPOISetupDialog::kEdit);
  Press(page->m_hWnd, CPOISetupDialog::kDelete);
  dlgtest::Pump();
  unexpected.Stop();
  EXPECT_FALSE(opened) << "no entry dialog without a selection";
  EXPECT_EQ(Listed(), (std::vector<std::wstring>{L"Left Edge", L"Right Edge"}));
}

} // namespace

// The topo point details dialog and the topo choice link: the attribute codes and cells, the
// dialog on the headless screen with real clicks and keys (layers, the attribute list of a machine
// that works grid patterns, OK without a layer, a new layer typed), and the machine's side: it
// offers its choices through the link, takes the pick back, and hands the dialog out and back.
#include "rigvane/views/TopoPointDetailsDlg.h"
#include "rigvane/views/TopoUI.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"
#include "rigvane/tests/support/MachineTextTopoTestSupport.h"
#include "tessam/GeoNavIterator.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;
using TopoDetailsDlg = CTopoPointDetailsDlg;
using TopoAttribute = CTopoPointDetailsDlg::Attribute;

// ---- The link ----

TEST(TopoUI, TheSelectionIsTheLastPairAddedAsSelectedAndOutlivesClearing)
{
  CTopoUI ui;
  // Both strings start non-empty, so the check below proves that reading with no selection writes
  // empty strings and does not just leave the arguments alone.
  CString implement = L"x", name = L"x";
  ui.GetSelectedPOI(implement, name);
  EXPECT_TRUE(implement.IsEmpty() && name.IsEmpty()) << "nothing is selected at first";

  // Pairs added with false join the list but leave the selection empty.
  ui.AddPOI(L"Blade", L"Left Tip", false);
  ui.AddPOI(L"Blade", L"Right Tip", false);
  ui.GetSelectedPOI(implement, name);
  EXPECT_TRUE(implement.IsEmpty() && name.IsEmpty());

  // An empty implement with a name is a valid selection. The unselected pair added after it must
  // not displace it, so the read still gives "Cab" though "Middle" is the last in the list.
  ui.AddPOI(L"", L"Cab", true);
  ui.AddPOI(L"Blade", L"Middle", false);
  ui.GetSelectedPOI(implement, name);
  EXPECT_EQ(implement, CString());
  EXPECT_EQ(name, CString(L"Cab"));
  EXPECT_EQ(ui.POIs().size(), 4u);

  // Clearing drops the list but not the remembered pair. Index 0 is then out of range, so
  // selecting it is refused.
  ui.ClearPOIs();
  EXPECT_TRUE(ui.POIs().empty());
  ui.GetSelectedPOI(implement, name);
  EXPECT_EQ(name, CString(L"Cab"));
  EXPECT_FALSE(ui.SelectPOI(0));
}

// ---- Codes and cells ----

TEST(TopoPointDetailsAttributes, CodesJoinOneGroupPerRowWithTheIdInDecimalAndTheCodeInHex)
{
  // Each row gives "%", two digits of id and two of code. For {12, 0xAB} that is "%12AB": the 12
  // stays decimal (hex would give 0C), while the code is written in hex. The row's text plays no
  // part, and no rows give an empty string.
  struct Case {
    std::vector<TopoAttribute> rows;
    const wchar_t* codes;
  } cases[] = {
      {{{5, 0, L"H1"}, {4, 4, L"P"}, {0, 4, L"S"}, {7, 4, L""}, {8, 4, L""}, {6, 0, L""}},
       L"%0500%0404%0004%0704%0804%0600"},
      {{}, L""},
      {{{12, 0xAB, L""}, {3, 0x1F, L""}}, L"%12AB%031F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.codes).GetString());
    EXPECT_EQ(TopoDetailsDlg::AttributeCodes(c.rows), CString(c.codes));
  }
}

class TopoPointDetailsCellsTest : public CustomPagesFixture {};

TEST_F(TopoPointDetailsCellsTest, CellsShowTheRowsNameAndItsTextNumbersInTheCurrentUnits)
{
  // The expected cells come from the same formatter the units singleton offers, so the test holds
  // whichever units are set.
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t depth[64] = {}, bearing[64] = {}, dip[64] = {};
  units->FormatVDistance(2.5, units->QuantityPrecision(type_VerticalDistance), depth, 64);
  units->FormatBearing(1.25, bearing, 64, 4);
  units->FormatDegreesGrade(0.5, 2, dip, 64);
  // The text pointers of three cases point into the local buffers above, so these must be filled
  // first and must outlive the table.
  struct Case {
    TopoAttribute row;
    const wchar_t* name;
    const wchar_t* text;
  } cases[] = {
      {{TopoDetailsDlg::kHoleId, 0, L"H-17"}, L"Hole ID", L"H-17"},
      {{TopoDetailsDlg::kPatternId, 4, L"Grid A"}, L"Pattern", L"Grid A"},
      {{TopoDetailsDlg::kSurfaceId, 4, L"Bench 3"}, L"Surface", L"Bench 3"},
      {{TopoDetailsDlg::kHoleDepthId, 0, L"2.500000000000"}, L"Hole depth", depth},
      {{TopoDetailsDlg::kDirectionId, 4, L"1.250000000000"}, L"Direction", bearing},
      {{TopoDetailsDlg::kDipAngleId, 4, L"0.500000000000"}, L"Dip angle", dip},
      // A text that is not a number shows empty in a number row, as it stands in another.
      {{TopoDetailsDlg::kHoleDepthId, 0, L"abc"}, L"Hole depth", L""},
      {{TopoDetailsDlg::kDirectionId, 4, L"1.5x"}, L"Direction", L""},
      {{TopoDetailsDlg::kHoleDepthId, 0, L""}, L"Hole depth", L""},
      {{TopoDetailsDlg::kHoleId, 0, L"abc"}, L"Hole ID", L"abc"},
      // An id outside the table: no name, the text unchanged.
      {{42, 0, L"7.5"}, L"", L"7.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row.id << " " << CStringA(c.row.text).GetString());
    EXPECT_EQ(TopoDetailsDlg::CellText(c.row, 0), CString(c.name));
    EXPECT_EQ(TopoDetailsDlg::CellText(c.row, 1), CString(c.text));
  }
}

// ---- The dialog ----

// The topo machine with a blade that navigates to a drill target, answering whether it works
// grid patterns as the test says.
class GridMachine : public rigvanetest::TextTopoMachine {
public:
  using TextTopoMachine::TextTopoMachine;
  // The answer follows the flag at the time of the call, so a test sets it before it builds the
  // dialog.
  bool CanDoGridPatterns() override { return grid; }
  bool grid = false;
};

// The dialog with the keypad answered by the test: each ask takes the next name, none = cancel.
class ScriptedDetailsDlg : public TopoDetailsDlg {
public:
  using TopoDetailsDlg::TopoDetailsDlg;
  std::vector<CString> names;
  // Counts the names handed out. A cancelled ask doesn't raise it, so once the names are used up
  // every further ask is cancelled too.
  int asks = 0;

protected:
  // On cancel the name is left untouched and only the false result tells the caller. With names
  // {""}, the first ask gives the empty name and the second is cancelled.
  bool AskLayerName(CString& name) override
  {
    if (static_cast<std::size_t>(asks) >= names.size())
      return false;
    name = names[static_cast<std::size_t>(asks++)];
    return true;
  }
};

class TopoPointDetailsDlgTest : public CustomPagesFixture {
protected:
  void SetUp() override
  {
    CustomPagesFixture::SetUp();
    // The file comes first because the blade and the machine are both built on it.
    machineFile = rigvanetest::PlainMachineFile();
    blade = std::make_unique<rigvanetest::TextTopoImplement>(*machineFile, 3.0);
    machine = std::make_unique<GridMachine>(L"Rig", *machineFile);
    // The machine gets a plain pointer and the fixture keeps the blade, which must therefore
    // outlive the machine's use of it.
    machine->SetImplementForTest(blade.get());
    CGeoPoint target(100.0, 200.0, 50.0);
    navigation.SetTargetPt(target, L"H-17");
    navigation.SetTargetReferences(L"Bench 3", L"", L"Grid A");
    // Also a plain pointer, to a member of this fixture. The target and its references set above
    // are what the attribute list shows as "H-17", "Grid A" and "Bench 3".
    blade->navigation = &navigation;
    rock = project.CreateNewLayer(L"Rock", 1, L"1", L"");
    topo = project.CreateNewLayer(L"Topo", 2, L"1", L"");
  }
  void TearDown() override
  {
    // The machine goes before the blade it points to. Both go here and not with the members: those
    // are destroyed in reverse order of declaration, so the navigation would be gone while the
    // blade still pointed to it.
    machine.reset();
    blade.reset();
    CustomPagesFixture::TearDown();
  }
  static std::wstring Cell(CListCtrl& list, int row, int column)
  {
    return std::wstring(list.GetItemText(row, column).GetString());
  }

  std::unique_ptr<CXMLMachineFile> machineFile;
  std::unique_ptr<rigvanetest::TextTopoImplement> blade;
  std::unique_ptr<GridMachine> machine;
  CGeoNavIterator navigation;
  CQJ3File project;
  // Layer ids as the project returns them. The dialog holds its layer as a signed number, hence
  // the casts in the tests.
  std::uint16_t rock = 0, topo = 0;
};

TEST_F(TopoPointDetailsDlgTest, WithoutGridPatternsTheListIsHiddenAndOkGivesLayerAndDescriptionOnly)
{
  TopoDetailsDlg dlg(machine.get(), nullptr, 0);
  dlg.SetProject(&project);
  dlg.m_layer = static_cast<std::int16_t>(topo);
  // Starts as the opposite of what is expected, so the test fails if the script never runs.
  bool listVisible = true;
  std::wstring title, layerLabel, descriptionLabel;
  // The steps are only handed over here and run while DoModal is up. They read the window's texts
  // before pressing OK, as the controls are gone once the dialog has ended.
  script.Run({[&] {
    listVisible = Visible(dlg.GetDlgItem(TopoDetailsDlg::kList));
    title = DialogsFixture::Text(dlg.m_hWnd);
    layerLabel = Text(Item(dlg, TopoDetailsDlg::kLayerLabel));
    descriptionLabel = Text(Item(dlg, TopoDetailsDlg::kDescriptionLabel));
    Press(dlg.m_hWnd, TopoDetailsDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(listVisible);
  EXPECT_EQ(title, L"Position Details");
  EXPECT_EQ(layerLabel, L"Layer:");
  EXPECT_EQ(descriptionLabel, L"Description:");
  EXPECT_EQ(dlg.m_layer, static_cast<std::int16_t>(topo));
  EXPECT_TRUE(dlg.m_attributeCodes.IsEmpty());
  EXPECT_TRUE(dlg.m_attributeTexts.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TopoPointDetailsDlgTest, AMachineWithGridPatternsShowsTheTargetsAttributesAndOkGivesTheirCodes)
{
  machine->grid = true;
  TopoDetailsDlg dlg(machine.get(), nullptr, 0);
  dlg.SetProject(&project);
  dlg.m_layer = static_cast<std::int16_t>(rock);
  bool listVisible = false;
  std::vector<std::wstring> names, texts;
  script.Run({[&] {
    listVisible = Visible(dlg.GetDlgItem(TopoDetailsDlg::kList));
    for (int row = 0; row < dlg.List().GetItemCount(); ++row) {
      names.push_back(Cell(dlg.List(), row, 0));
      texts.push_back(Cell(dlg.List(), row, 1));
    }
    // A key in the list is swallowed: nothing changes.
    ::SetFocus(dlg.List().m_hWnd);
    dlgtest::Key(VK_DELETE);
    Press(dlg.m_hWnd, TopoDetailsDlg::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(listVisible);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Hole ID", L"Pattern", L"Surface", L"Direction", L"Dip angle",
                                              L"Hole depth"}));
  // The blade is no drill head: direction, dip and depth stay empty.
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"H-17", L"Grid A", L"Bench 3", L"", L"", L""}));
  // One group per row in the order of the list, so "%0500" is the hole ID and "%0600" the hole
  // depth. Rows with an empty text keep their code, which keeps codes and texts in step.
  EXPECT_EQ(dlg.m_attributeCodes, CString(L"%0500%0404%0004%0704%0804%0600"));
  EXPECT_EQ(dlg.m_attributeTexts, (std::vector<CString>{L"H-17", L"Grid A", L"Bench 3", L"", L"", L""}));
  EXPECT_EQ(dlg.m_layer, static_cast<std::int16_t>(rock));
}

TEST_F(TopoPointDetailsDlgTest, OkWithoutALayerShowsTheMessageAndTheDialogStays)
{
  CQJ3File empty; // no layers: only the new-layer entry to choose
  // Deletes whatever layers a new project starts with, the first one each time.
  while (empty.NumberOfLayers() > 0)
    empty.DeleteLayer(0);
  TopoDetailsDlg dlg(machine.get(), nullptr, 0);
  dlg.SetProject(&empty);
  bool stillOpen = false;
  script.Run({[&] {
    Press(dlg.m_hWnd, TopoDetailsDlg::kOk);
    // Read between the two presses: it shows that OK alone did not close the dialog. The Cancel
    // after it is what lets DoModal return.
    stillOpen = ::IsWindowVisible(dlg.m_hWnd) != 0;
    Press(dlg.m_hWnd, TopoDetailsDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  // Stops the test here when no box came, since the next lines index into the list.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"Layer for topo points is undefined! Please configure topo survey parameters first.");
  EXPECT_NE(boxes[0].type & MB_ICONERROR, 0u);
}

TEST_F(TopoPointDetailsDlgTest, TheNewLayerEntryAsksForANameUntilOneIsGivenOrTheAskIsCancelled)
{
  struct Case {
    std::vector<CString> names;
    // One message for each blank name, spaces included: "", "  ", "Gravel" gives two messages and
    // then the layer.
    int messages;
    const wchar_t* layer; // the layer chosen afterwards
  } cases[] = {
      {{L"", L"  ", L"Gravel"}, 2, L"Gravel"},
      {{}, 0, L"Topo"},    // cancelled: the previous layer again
      {{L""}, 1, L"Topo"}, // an empty name, then cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    boxes.clear();
    // Counted anew in each case, because the cases share one project and the "Gravel" of the first
    // stays in it.
    const std::uint16_t layers = project.NumberOfLayers();
    ScriptedDetailsDlg dlg(machine.get(), nullptr, 0);
    dlg.names = c.names;
    dlg.SetProject(&project);
    dlg.m_layer = static_cast<std::int16_t>(topo);
    script.Run({[&] {
      Pick(dlg.m_hWnd, TopoDetailsDlg::kLayer, 0); // "<new layer>" is the first entry
      Press(dlg.m_hWnd, TopoDetailsDlg::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.messages);
    for (const auto& box : boxes)
      EXPECT_EQ(box.text, L"Null value not allowed");
    // A negative layer would turn into a large id in the cast below, so the test stops first.
    ASSERT_GE(dlg.m_layer, 0);
    EXPECT_STREQ(project.LayerName(static_cast<std::uint16_t>(dlg.m_layer)), c.layer);
    EXPECT_EQ(project.NumberOfLayers(), layers + (CString(c.layer) == L"Gravel" ? 1 : 0));
  }
}

// ---- The machine's side ----

TEST_F(TopoPointDetailsDlgTest, TheMachineHandsOutTheDialogAndTakesItBack)
{
  // Without a place to put the dialog the request is refused.
  EXPECT_FALSE(machine->GetTopoPointDetailsDialog(nullptr, nullptr, 0));
  CTopoPointDetailsDlg* dlg = nullptr;
  ASSERT_TRUE(machine->GetTopoPointDetailsDialog(&dlg, nullptr, 0));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->m_machine, machine.get());
  EXPECT_EQ(dlg->GetTemplateId(), TopoDetailsDlg::IDD);
  dlg->SetProject(&project);
  dlg->m_layer = static_cast<std::int16_t>(rock);
  script.Run({[&] { Press(dlg->m_hWnd, TopoDetailsDlg::kOk); }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  // The result must be read before the dialog is handed back, as the pointer is dead after that.
  EXPECT_EQ(dlg->m_layer, static_cast<std::int16_t>(rock)); // the choice the caller reads
  machine->EndTopoPointDetailsDialog(dlg, IDOK); // deleted there (the sanitizers see a leak otherwise)
}

TEST_F(TopoPointDetailsDlgTest, TheMachineOffersItsChoicesThroughTheLinkAndKeepsThePickItGetsBack)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 0.0, 2.0));
  // Mind the order: the machine takes and gives the name first, then the implement, while the link
  // gives the implement first.
  machine->SetTopoPOI(L"Cab", L"");
  CTopoUI ui;
  machine->SetupTopoUI(&ui);
  std::vector<CMachine::TopoChoice> choices;
  machine->GetTopoChoices(choices);
  ASSERT_EQ(ui.POIs().size(), choices.size());
  for (std::size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(ui.POIs()[i].implement, choices[i].implement);
    EXPECT_EQ(ui.POIs()[i].name, choices[i].name);
  }
  CString implement, name;
  ui.GetSelectedPOI(implement, name);
  EXPECT_EQ(name, CString(L"Cab")) << "the stored choice comes selected";

  // The operator picks the blade's right edge.
  std::size_t right = choices.size();
  // The index starts one past the end, so if no choice is the right edge, SelectPOI refuses it and
  // the test stops. An index into the choices also fits the link, as the loop above found both in
  // the same order.
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].name == CImplement::kRight)
      right = i;
  ASSERT_TRUE(ui.SelectPOI(right));
  // Taken just before the pick goes back, so that the check below counts exactly one save for it.
  const int saves = machine->saves.load();
  machine->TopoUIFinished(&ui);
  machine->GetTopoPOI(name, implement);
  EXPECT_EQ(name, CString(CImplement::kRight));
  EXPECT_EQ(implement, blade->Name());
  EXPECT_EQ(machine->saves.load(), saves + 1);

  // No link: nothing happens.
  machine->SetupTopoUI(nullptr);
  machine->TopoUIFinished(nullptr);
  EXPECT_EQ(machine->saves.load(), saves + 1);
}

} // namespace

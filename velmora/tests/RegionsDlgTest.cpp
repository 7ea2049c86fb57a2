// The regions dialog run modally from the program's template on a headless screen: its list and
// buttons, the in-place edits as the list reports them (and one name typed for real), the sort
// after every change, and the project document's "Regions..." command that takes the edited
// copy back as one undo step.
#include "velmora/dialogs/RegionsDlg.h"

#include "pemrin/ListCtrlIds.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/RegionsResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/ColorPalette.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
} // namespace platform::gui

namespace {

// The dialog with its random ids, colour dialog and question scripted.
class ScriptedRegionsDlg : public CRegionsDlg {
public:
  using CRegionsDlg::CRegionsDlg;
  std::deque<std::uint16_t> ids;    // drawn in turn; 1000, 1001, ... once they run out
  bool colourChosen = false;        // the colour dialog's answer
  COLORREF colour = RGB(0, 0, 255); // and its colour
  COLORREF colourOffered = 0;       // the colour it opened on
  int colourDialogs = 0;
  bool confirm = true;
  int questions = 0;

protected:
  std::uint16_t DrawRandomId() override
  {
    if (ids.empty())
      return m_next++;
    const std::uint16_t id = ids.front();
    ids.pop_front();
    return id;
  }
  bool PickColour(COLORREF start, COLORREF& chosen) override
  {
    ++colourDialogs;
    colourOffered = start;
    if (colourChosen)
      chosen = colour;
    return colourChosen;
  }
  bool ConfirmDeletion() override
  {
    ++questions;
    return confirm;
  }

private:
  std::uint16_t m_next = 1000;
};

std::wstring Text(HWND window)
{
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

class RegionsDlgTest : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1280, 1024);
    platform::gui::ResetInputState();
    CQuantityUnits::Instance()->EnablePopUps(0);
    // Layers "Base" and "Haul"; a plane ahead of the alignments "Main" and "Spur", so that an
    // alignment's surface entry is not its position among the alignments.
    base = project.CreateNewLayer(L"Base", 1, L"B1", L"");
    haul = project.CreateNewLayer(L"Haul", 2, L"H1", L"");
    auto* plane = new CGeoPlane;
    plane->SetName(L"Pad");
    project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
    for (const wchar_t* name : {L"Main", L"Spur"}) {
      auto* road = new CGeoRoad;
      road->SetName(name);
      project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
    }
  }
  void TearDown() override
  {
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }

  // A region named `name` over a rectangle `width` by `height` metres.
  static CQJ3Region Rectangle(const wchar_t* name, double width, double height, std::uint16_t id)
  {
    CQJ3Region r;
    r.name = name;
    r.id = id;
    for (const geo_nee& v :
         {geo_nee{0, 0, 0}, geo_nee{0, width, 0}, geo_nee{height, width, 0}, geo_nee{height, 0, 0}}) {
      qjfile_PLVertex vertex;
      vertex.nez = v;
      r.vertices.push_back(vertex);
    }
    return r;
  }
  std::vector<CQJ3Region> Five()
  {
    std::vector<CQJ3Region> regions;
    for (int i = 0; i < 5; ++i) {
      const std::wstring name(1, static_cast<wchar_t>(L'A' + i));
      regions.push_back(Rectangle(name.c_str(), 1 + i, 1, static_cast<std::uint16_t>(10 + i)));
    }
    return regions;
  }

  // Runs the steps while the dialog is up, each after the previous one's effects are handled;
  // the last step ends it with `end` (IDOK or IDCANCEL). The dialog's DoModal result.
  int Run(CRegionsDlg& dialog, std::vector<std::function<void()>> steps, int end = IDOK)
  {
    steps.push_back([&dialog, end] { dialog.EndDialog(end); });
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const int result = static_cast<int>(dialog.DoModal());
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  static void Click(CRegionsDlg& dialog, int id)
  {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Selects the regions' rows in turn, as clicks with Ctrl would, and reports the click.
  static void Select(CRegionsDlg& dialog, std::initializer_list<int> regions)
  {
    VU21ListCtrl& list = dialog.List();
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int region : regions)
      list.SetItemState(dialog.RowOf(region), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list.m_hWnd;
    click.hdr.idFrom = IDC_REGIONS_LIST;
    click.hdr.code = NM_CLICK;
    click.iItem = regions.size() ? dialog.RowOf(*(regions.end() - 1)) : -1;
    dialog.SendMessage(WM_NOTIFY, IDC_REGIONS_LIST, reinterpret_cast<LPARAM>(&click));
  }
  // An in-place edit ended as the list reports it: a text (null: cancelled) for the name, a
  // choice index with the text the in-place list shows for the other columns.
  static void EndText(CRegionsDlg& dialog, const wchar_t* text)
  {
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = dialog.RowOf(dialog.Current());
    info.item.iSubItem = CRegionsDlg::kName;
    std::wstring copy = text ? text : L"";
    info.item.pszText = text ? copy.data() : nullptr;
    dialog.SendMessage(V21LM_ENDEDIT, IDC_REGIONS_LIST, reinterpret_cast<LPARAM>(&info));
  }
  static void EndChoice(CRegionsDlg& dialog, int column, int k)
  {
    const std::vector<CString> choices = dialog.Choices(column);
    std::wstring text = k >= 0 && k < static_cast<int>(choices.size()) ? std::wstring(choices[k].GetString())
                                                                       : std::wstring(L"<none>");
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.iItem = dialog.RowOf(dialog.Current());
    info.item.iSubItem = column;
    info.item.pszText = text.data();
    info.item.lParam = k;
    dialog.SendMessage(V21LM_ENDEDIT, IDC_REGIONS_LIST, reinterpret_cast<LPARAM>(&info));
  }
  static std::wstring Cell(CRegionsDlg& dialog, int row, int column)
  {
    return std::wstring(dialog.List().GetItemText(row, column).GetString());
  }
  static std::vector<std::wstring> Names(const std::vector<CQJ3Region>& regions)
  {
    std::vector<std::wstring> names;
    for (const CQJ3Region& r : regions)
      names.emplace_back(r.name.GetString());
    return names;
  }
  // The Name column top to bottom.
  static std::vector<std::wstring> ShownNames(CRegionsDlg& dialog)
  {
    std::vector<std::wstring> names;
    for (int row = 0; row < dialog.List().GetItemCount(); ++row)
      names.push_back(Cell(dialog, row, CRegionsDlg::kName));
    return names;
  }
  static std::wstring Area(double squareMetres)
  {
    wchar_t buffer[64] = {};
    CQuantityUnits::Instance()->FormatArea(squareMetres, 1, buffer, 64);
    return buffer;
  }

  CQJ3File project;
  std::uint16_t base = 0, haul = 0;
};

} // namespace

// The template's caption, columns and buttons; an empty project lists nothing, and the buttons
// that need regions do nothing and ask nothing.
TEST_F(RegionsDlgTest, OpensOnTheTemplateAndTheButtonsNeedRegions)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  std::wstring caption;
  std::vector<std::pair<std::wstring, int>> columns;
  std::vector<std::wstring> buttons;
  const std::vector<std::function<void()>> steps = {
      [&] {
        caption = Text(dialog.m_hWnd);
        LVCOLUMNW column{};
        wchar_t text[64] = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = 64;
        for (int i = 0; dialog.List().GetColumn(i, &column); ++i)
          columns.emplace_back(text, column.cx);
        for (int id : {IDC_REGIONS_NEW, IDC_REGIONS_COPY, IDC_REGIONS_DELETE, IDC_REGIONS_ALL_VISIBLE,
                       IDC_REGIONS_ALL_HIDDEN})
          buttons.push_back(Text(::GetDlgItem(dialog.m_hWnd, id)));
        for (int id : {IDC_REGIONS_ALL_VISIBLE, IDC_REGIONS_ALL_HIDDEN, IDC_REGIONS_COPY, IDC_REGIONS_DELETE})
          Click(dialog, id);
      },
      [&] { EXPECT_EQ(dialog.List().GetItemCount(), 0); }};
  EXPECT_EQ(Run(dialog, steps), IDOK);
  EXPECT_EQ(caption, L"Regions");
  const std::vector<std::pair<std::wstring, int>> expected = {
      {L"Name", 130},           {L"Type", 60},          {L"Layer", 130},
      {L"Visible", 80},         {L"Color", 80},         {L"Area", 60},
      {L"Ref. Alignment", 130}, {L"Start station", 80}, {L"End station", 80}};
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"New...", L"Copy", L"Delete", L"Set all visible",
                                                L"Set all not visible"}));
  EXPECT_TRUE(dialog.m_regions.empty());
  EXPECT_EQ(dialog.questions, 0);
  EXPECT_TRUE(Messages().empty());
}

// "New..." twice: two regions without a name, each with its own id and creation time, the
// second current with its name cell open for typing; a name typed there and Enter name it.
TEST_F(RegionsDlgTest, NewTwiceGivesTwoEmptyRegionsWithTheirOwnIdsAndTimes)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  bool editing = false;
  std::wstring area;
  const std::uint64_t before = _currentjavatime();
  const std::vector<std::function<void()>> steps = {[&] { Click(dialog, IDC_REGIONS_NEW); },
                                                    [&] {
                                                      // The first one's name is left empty: Escape ends its
                                                      // edit.
                                                      platform::gui::InjectKeyPress(VK_ESCAPE);
                                                    },
                                                    [&] { Click(dialog, IDC_REGIONS_NEW); },
                                                    [&] {
                                                      editing = dialog.List().GetEditControl() != nullptr;
                                                      area = Cell(dialog, 0, CRegionsDlg::kArea);
                                                      ASSERT_EQ(dialog.m_regions.size(), 2u);
                                                      EXPECT_TRUE(dialog.m_regions[0].name.IsEmpty());
                                                      EXPECT_TRUE(dialog.m_regions[1].name.IsEmpty());
                                                      for (const wchar_t* c = L"Pit"; *c; ++c)
                                                        platform::gui::InjectChar(*c);
                                                      platform::gui::InjectKeyPress(VK_RETURN);
                                                    }};
  EXPECT_EQ(Run(dialog, steps), IDOK);
  const std::uint64_t after = _currentjavatime();
  ASSERT_EQ(dialog.m_regions.size(), 2u);
  EXPECT_TRUE(editing) << "the new region's name was not opened for typing";
  EXPECT_EQ(area, Area(0.0));
  EXPECT_EQ(dialog.Current(), 1);
  const CQJ3Region &first = dialog.m_regions[0], &second = dialog.m_regions[1];
  EXPECT_TRUE(first.name.IsEmpty());
  EXPECT_EQ(second.name, CString(L"Pit"));
  EXPECT_EQ(first.id, 1000);
  EXPECT_EQ(second.id, 1001);
  for (const CQJ3Region* r : {&first, &second}) {
    EXPECT_GE(r->creationTime, before);
    EXPECT_LE(r->creationTime, after);
    // The rest as a default-constructed region holds it.
    EXPECT_EQ(r->layer, 0xFFFF);
    EXPECT_EQ(r->flags, 0u);
    EXPECT_EQ(r->colorIndex, 6);
    EXPECT_EQ(r->state, 0x100);
    EXPECT_EQ(r->spare, 0xFFFF);
    EXPECT_TRUE(r->vertices.empty());
  }
  EXPECT_LE(first.creationTime, second.creationTime);
}

// A drawn id that another region of the list holds, or 0, is drawn again.
TEST_F(RegionsDlgTest, ANewRegionsIdIsDrawnAgainWhileAnotherRegionHoldsIt)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five(); // ids 10 to 14
  dialog.ids = {12, 0, 14, 77, 77, 10, 78};
  const std::vector<std::function<void()>> steps = {
      [&] { Click(dialog, IDC_REGIONS_NEW); }, [&] { platform::gui::InjectKeyPress(VK_ESCAPE); },
      [&] { Click(dialog, IDC_REGIONS_NEW); }, [&] { platform::gui::InjectKeyPress(VK_ESCAPE); }};
  EXPECT_EQ(Run(dialog, steps), IDOK);
  ASSERT_EQ(dialog.m_regions.size(), 7u);
  EXPECT_EQ(dialog.m_regions[5].id, 77);
  EXPECT_EQ(dialog.m_regions[6].id, 78) << "77 is taken by then, and 10 from the start";
}

// "Copy" needs exactly one selected region: with two it does nothing; with one it appends a
// region equal to it but for the empty name, the new id and the new creation time.
TEST_F(RegionsDlgTest, CopyNeedsExactlyOneSelectedRegion)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  CQJ3Region& model = dialog.m_regions[2];
  model.layer = haul;
  model.flags = 0x80u | (3u << 16) | 1u; // its own colour, Import, an alignment
  model.colorIndex = 40;
  model.state = 0x400;
  model.spare = 0x1234;
  model.creationTime = 5;
  std::size_t afterTwo = 0;
  const std::vector<std::function<void()>> steps = {[&] {
                                                      Select(dialog, {1, 2});
                                                    },
                                                    [&] { Click(dialog, IDC_REGIONS_COPY); },
                                                    [&] {
                                                      afterTwo = dialog.m_regions.size();
                                                      Select(dialog, {2});
                                                    },
                                                    [&] { Click(dialog, IDC_REGIONS_COPY); },
                                                    [&] { platform::gui::InjectKeyPress(VK_ESCAPE); }};
  const std::uint64_t before = _currentjavatime();
  EXPECT_EQ(Run(dialog, steps), IDOK);
  EXPECT_EQ(afterTwo, 5u) << "Copy with two selected regions added one";
  ASSERT_EQ(dialog.m_regions.size(), 6u);
  const CQJ3Region &from = dialog.m_regions[2], &copy = dialog.m_regions[5];
  EXPECT_TRUE(copy.name.IsEmpty());
  EXPECT_EQ(from.name, CString(L"C"));
  EXPECT_EQ(copy.vertices.size(), from.vertices.size());
  for (std::size_t i = 0; i < copy.vertices.size(); ++i) {
    EXPECT_EQ(copy.vertices[i].nez.north, from.vertices[i].nez.north);
    EXPECT_EQ(copy.vertices[i].nez.east, from.vertices[i].nez.east);
  }
  EXPECT_EQ(copy.layer, haul);
  EXPECT_EQ(copy.flags, from.flags);
  EXPECT_EQ(copy.colorIndex, 40);
  EXPECT_EQ(copy.state, 0x400);
  EXPECT_EQ(copy.spare, 0x1234);
  EXPECT_EQ(copy.id, 1000);
  EXPECT_GE(copy.creationTime, before);
  EXPECT_EQ(dialog.Current(), 5);
}

// Deleting the regions at 1 and 3 of five, asked once: those at 0, 2 and 4 stay in that order.
// Declined, nothing goes.
TEST_F(RegionsDlgTest, DeletingTheSecondAndFourthOfFiveKeepsTheOthersInOrder)
{
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "declined");
    ScriptedRegionsDlg dialog(&project, -1, false);
    dialog.m_regions = Five();
    dialog.confirm = confirm;
    // Selected in the order 3, then 1: the deletion takes them from the highest down.
    EXPECT_EQ(Run(dialog, {[&] {
                             Select(dialog, {3, 1});
                           },
                           [&] { Click(dialog, IDC_REGIONS_DELETE); }}),
              IDOK);
    EXPECT_EQ(dialog.questions, 1);
    EXPECT_EQ(Names(dialog.m_regions), confirm ? (std::vector<std::wstring>{L"A", L"C", L"E"})
                                               : (std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E"}));
    if (confirm) {
      EXPECT_EQ(dialog.Current(), -1);
      EXPECT_TRUE(dialog.Selection().empty());
    }
  }
}

// Every in-place edit on the current region, as the list reports it ending.
TEST_F(RegionsDlgTest, InPlaceEditsChangeTheCurrentRegion)
{
  const std::uint16_t mainId = project.Surface(project.ChildSurfaceIndex(geosurf_Road, 0))->Id();
  const std::uint16_t spurId = project.Surface(project.ChildSurfaceIndex(geosurf_Road, 1))->Id();
  ASSERT_NE(mainId, spurId);
  struct Case {
    const char* what;
    std::function<void(CQJ3Region&)> start;
    std::function<void(ScriptedRegionsDlg&)> edit;
    std::function<void(const CQJ3Region&)> check;
    // The cells shown afterwards: column, text.
    std::vector<std::pair<int, std::wstring>> cells;
  };
  const Case cases[] = {
      {"a typed name",
       {},
       [](ScriptedRegionsDlg& d) { EndText(d, L"North pit"); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.name, CString(L"North pit")); },
       {{CRegionsDlg::kName, L"North pit"}}},
      {"an empty name keeps the name",
       {},
       [](ScriptedRegionsDlg& d) { EndText(d, L""); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.name, CString(L"C")); },
       {}},
      {"a cancelled name edit keeps the name",
       {},
       [](ScriptedRegionsDlg& d) { EndText(d, nullptr); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.name, CString(L"C")); },
       {}},
      {"type Stockpile",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kType, 5); },
       [](const CQJ3Region& r) { EXPECT_EQ(CRegionsDlg::TypeOf(r), 5); },
       {{CRegionsDlg::kType, L"Stockpile"}}},
      {"a type list left without a choice",
       [](CQJ3Region& r) { CRegionsDlg::SetType(r, 2); },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kType, -1); },
       [](const CQJ3Region& r) { EXPECT_EQ(CRegionsDlg::TypeOf(r), 2); },
       {{CRegionsDlg::kType, L"Fill"}}},
      {"layer Haul",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kLayer, 2); },
       [this](const CQJ3Region& r) { EXPECT_EQ(r.layer, haul); },
       {{CRegionsDlg::kLayer, L"Haul"}}},
      {"<No layer>",
       [this](CQJ3Region& r) { r.layer = base; },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kLayer, 0); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.layer, 0xFFFF); },
       {{CRegionsDlg::kLayer, L"<none>"}}},
      {"a layer list left without a choice (the cell said <none>)",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kLayer, -1); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.layer, 0xFFFF); },
       {{CRegionsDlg::kLayer, L"<none>"}}},
      {"a choice past the list",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kLayer, 9); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.layer, 0xFFFF); },
       {}},
      {"not visible",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kVisibleColumn, 1); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.state, 0x200); },
       {{CRegionsDlg::kVisibleColumn, L"No"}}},
      {"as per layer",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kVisibleColumn, 2); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.state, 0x400); },
       {{CRegionsDlg::kVisibleColumn, L"As per layer"}}},
      {"the first alignment",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kAlignment, 1); },
       [mainId](const CQJ3Region& r) {
         EXPECT_EQ(r.spare, mainId);
         EXPECT_EQ(r.flags & 1u, 1u);
       },
       {{CRegionsDlg::kAlignment, L"Main"}}},
      {"the second alignment",
       {},
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kAlignment, 2); },
       [spurId](const CQJ3Region& r) { EXPECT_EQ(r.spare, spurId); },
       {{CRegionsDlg::kAlignment, L"Spur"}}},
      {"<none> clears the alignment",
       [spurId](CQJ3Region& r) {
         r.spare = spurId;
         r.flags |= 1;
       },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kAlignment, 0); },
       [](const CQJ3Region& r) {
         EXPECT_EQ(r.spare, 0xFFFF);
         EXPECT_EQ(r.flags & 1u, 0u);
       },
       {{CRegionsDlg::kAlignment, L"<none>"}}},
      {"an alignment id no alignment holds",
       [](CQJ3Region& r) {
         r.spare = 0x7777;
         r.flags |= 1;
       },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kType, 1); },
       [](const CQJ3Region&) {},
       {{CRegionsDlg::kAlignment, L"<none>"}}},
      {"colour from layer",
       [](CQJ3Region& r) { r.flags |= 0x80; },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kColour, 0); },
       [](const CQJ3Region& r) { EXPECT_EQ(r.flags & 0x80u, 0u); },
       {{CRegionsDlg::kColour, L"<from layer>"}}},
      {"a colour chosen",
       {},
       [](ScriptedRegionsDlg& d) {
         d.colourChosen = true;
         d.colour = RGB(0, 0, 255);
         EndChoice(d, CRegionsDlg::kColour, 1);
       },
       [](const CQJ3Region& r) {
         EXPECT_EQ(r.flags & 0x80u, 0x80u);
         EXPECT_EQ(r.colorIndex, qelv_util::ColorPalette().FindClosestColor(RGB(0, 0, 255)));
       },
       {{CRegionsDlg::kColour, L""}}},
      {"the colour dialog cancelled",
       [](CQJ3Region& r) { r.colorIndex = 3; },
       [](ScriptedRegionsDlg& d) { EndChoice(d, CRegionsDlg::kColour, 1); },
       [](const CQJ3Region& r) {
         EXPECT_EQ(r.flags & 0x80u, 0u);
         EXPECT_EQ(r.colorIndex, 3);
       },
       {{CRegionsDlg::kColour, L"<from layer>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRegionsDlg dialog(&project, 2, false);
    dialog.m_regions = Five();
    if (c.start)
      c.start(dialog.m_regions[2]);
    std::vector<std::pair<int, std::wstring>> shown;
    std::vector<int> selected;
    Run(dialog, {[&] { Select(dialog, {2}); }, [&] { c.edit(dialog); },
                 [&] {
                   const int row = dialog.RowOf(2);
                   for (const auto& [column, text] : c.cells)
                     shown.emplace_back(column, Cell(dialog, row, column));
                   selected = dialog.Selection();
                 }});
    ASSERT_EQ(dialog.m_regions.size(), 5u);
    c.check(dialog.m_regions[2]);
    EXPECT_EQ(shown, c.cells);
    EXPECT_EQ(selected, std::vector<int>{2}) << "the current region is selected again";
    // The others are untouched.
    EXPECT_EQ(dialog.m_regions[1].name, CString(L"B"));
    EXPECT_EQ(dialog.m_regions[1].flags, 0u);
  }
}

// The in-place list of the Layer column for real: a click selects the row, a second click on
// the cell opens the list of the layer choices, and keys end it. Down three times from a cell
// showing "<none>" (a text none of its entries has) and Enter choose "Haul"; Escape there keeps
// the region without a layer; Down from "Base" then Escape keeps "Base" (the list reports the
// entry it was moved to, with the text it started from).
TEST_F(RegionsDlgTest, TheLayerCellsListChoosesALayerAndEscapeKeepsTheLayer)
{
  const auto clickCell = [](CRegionsDlg& dialog, int region, int column, int dx) {
    CRect cell;
    dialog.List().GetSubItemRect(dialog.RowOf(region), column, LVIR_BOUNDS, cell);
    dialog.List().ClientToScreen(&cell);
    platform::gui::InjectClick(cell.left + 10 + dx, cell.CenterPoint().y);
  };
  const struct {
    const char* what;
    bool startOnBase;
    int downs;
    UINT end;
    bool endsOnHaul; // else the layer it started with
  } cases[] = {
      {"Haul chosen", false, 3, VK_RETURN, true},
      {"<none> left with Escape", false, 0, VK_ESCAPE, false},
      {"Base moved from and left with Escape", true, 1, VK_ESCAPE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedRegionsDlg dialog(&project, -1, false);
    dialog.m_regions = Five();
    const std::uint16_t startLayer = c.startOnBase ? base : 0xFFFF;
    dialog.m_regions[1].layer = startLayer;
    int choices = 0;
    Run(dialog, {[&] { clickCell(dialog, 1, CRegionsDlg::kLayer, 0); },
                 [&] {
                   dialog.List().UpdateWindow();
                   clickCell(dialog, 1, CRegionsDlg::kLayer, 20);
                 },
                 [&] {
                   CWnd* focus = CWnd::GetFocus();
                   choices = focus ? static_cast<int>(focus->SendMessage(CB_GETCOUNT, 0, 0)) : -1;
                   for (int i = 0; i < c.downs; ++i)
                     platform::gui::InjectKeyPress(VK_DOWN);
                   platform::gui::InjectKeyPress(c.end);
                 },
                 [] {}});
    EXPECT_EQ(choices, 3) << "<No layer>, Base and Haul";
    EXPECT_EQ(dialog.Current(), 1);
    EXPECT_EQ(dialog.m_regions[1].layer, c.endsOnHaul ? haul : startLayer);
    EXPECT_EQ(dialog.m_regions[0].layer, 0xFFFF);
  }
}

// A region's alignment id that a TIN, plane or grid holds (its alignment deleted and the id drawn
// again, or a project merged in) names no alignment: the cell shows "<none>", and the alignment
// list opened on it and left with Escape does not give the region an alignment. Looked up with
// the fallback to the place among all surfaces, the surface standing first showed as the first
// alignment, and Escape stored that alignment's id.
TEST_F(RegionsDlgTest, AnAlignmentIdThatAnotherKindOfSurfaceHoldsNamesNoAlignment)
{
  const auto clickCell = [](CRegionsDlg& dialog, int region, int column, int dx) {
    CRect cell;
    dialog.List().GetSubItemRect(dialog.RowOf(region), column, LVIR_BOUNDS, cell);
    dialog.List().ClientToScreen(&cell);
    platform::gui::InjectClick(cell.left + 10 + dx, cell.CenterPoint().y);
  };
  const struct {
    const char* what;
    geosurf_SurfaceType kind;
  } cases[] = {{"a TIN", geosurf_TIN}, {"a plane", geosurf_Plane}, {"a grid", geosurf_Grid}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The other surface first, so that its place among all surfaces is the first alignment's.
    CQJ3File merged;
    CGeoSurfaceImpl* other = c.kind == geosurf_TIN     ? static_cast<CGeoSurfaceImpl*>(new CGeoTIN)
                             : c.kind == geosurf_Plane ? static_cast<CGeoSurfaceImpl*>(new CGeoPlane)
                                                       : static_cast<CGeoSurfaceImpl*>(new CGeoZGrid);
    ASSERT_TRUE(merged.AddSurface(c.kind, other, 0xFFFF, 0x100, 0, 0));
    for (const wchar_t* name : {L"Main", L"Spur"}) {
      auto* road = new CGeoRoad;
      road->SetName(name);
      ASSERT_TRUE(merged.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
    }
    ASSERT_EQ(merged.Surfaces().size(), 3u);
    const std::uint16_t otherId = merged.Surface(0)->Id();
    const std::uint16_t mainId = merged.Surface(merged.ChildSurfaceIndex(geosurf_Road, 0))->Id();
    const std::uint16_t spurId = merged.Surface(merged.ChildSurfaceIndex(geosurf_Road, 1))->Id();

    ScriptedRegionsDlg dialog(&merged, -1, false);
    CQJ3Region pit = Rectangle(L"Pit", 10, 20, 1);
    pit.flags |= CRegionsDlg::kReferenceAlignmentSet;
    pit.spare = otherId;
    dialog.m_regions = {pit};
    std::wstring shown;
    EXPECT_EQ(Run(dialog, {[&] {
                             shown = Cell(dialog, 0, CRegionsDlg::kAlignment);
                             clickCell(dialog, 0, CRegionsDlg::kAlignment, 0);
                           },
                           [&] {
                             dialog.List().UpdateWindow();
                             clickCell(dialog, 0, CRegionsDlg::kAlignment, 20);
                           },
                           [] { platform::gui::InjectKeyPress(VK_ESCAPE); }, [] {}}),
              IDOK);
    EXPECT_EQ(shown, L"<none>");
    ASSERT_EQ(dialog.m_regions.size(), 1u);
    const CQJ3Region& taken = dialog.m_regions[0];
    if (taken.flags & CRegionsDlg::kReferenceAlignmentSet) {
      EXPECT_NE(taken.spare, mainId) << "the region took the alignment shown in place of none";
      EXPECT_NE(taken.spare, spurId);
    }
  }
}

// The Color cell of a region with its own colour is painted in its palette colour, on the row
// the region's sorted place gives; a region that takes its layer's colour keeps the list's
// background there.
TEST_F(RegionsDlgTest, TheColourCellOfARegionWithItsOwnColourIsPaintedInIt)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  dialog.m_regions[1].flags |= 0x80;
  dialog.m_regions[1].colorIndex = 1;
  COLORREF own = 0, fromLayer = 0;
  Run(dialog, {[&] {
        dialog.List().UpdateWindow();
        platform::gui::ComposeScreen();
        HDC screen = ::GetDC(nullptr);
        const auto at = [&](int region) {
          CRect cell;
          dialog.List().GetSubItemRect(dialog.RowOf(region), CRegionsDlg::kColour, LVIR_BOUNDS, cell);
          dialog.List().ClientToScreen(&cell);
          // Near the cell's left edge, clear of the grid line and of a centred text.
          return ::GetPixel(screen, cell.left + 4, cell.CenterPoint().y);
        };
        own = at(1);
        fromLayer = at(3);
        ::ReleaseDC(nullptr, screen);
      }});
  EXPECT_EQ(own, project.GetColorPalette()[1]);
  EXPECT_EQ(fromLayer, ::GetSysColor(COLOR_WINDOW));
}

// The colour dialog opens on the palette colour of the region's colour index.
TEST_F(RegionsDlgTest, TheColourDialogOpensOnTheRegionsColour)
{
  ScriptedRegionsDlg dialog(&project, 0, false);
  dialog.m_regions = Five();
  dialog.m_regions[0].colorIndex = 1;
  Run(dialog, {[&] { Select(dialog, {0}); }, [&] { EndChoice(dialog, CRegionsDlg::kColour, 1); }});
  EXPECT_EQ(dialog.colourDialogs, 1);
  EXPECT_EQ(dialog.colourOffered, project.GetColorPalette()[1]);
}

// The cells of a region with everything set, and the sort texts behind the columns.
TEST_F(RegionsDlgTest, CellsAndSortTexts)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  CQJ3Region r = Rectangle(L"Pit", 10, 20, 1);
  CRegionsDlg::SetType(r, 6);
  r.layer = base;
  r.state = 0x800; // no visibility of the list's
  r.flags |= 0x80 | 1;
  r.spare = project.Surface(project.ChildSurfaceIndex(geosurf_Road, 1))->Id();
  CQJ3Region bare = Rectangle(L"Line", 10, 0, 2);
  bare.vertices.resize(1);
  CQJ3Region odd;
  CRegionsDlg::SetType(odd, 0xFF);
  dialog.m_regions = {r, bare, odd};
  const struct {
    int region, column;
    const wchar_t* cell;
    const wchar_t* sort; // null: as the cell
  } cases[] = {
      {0, CRegionsDlg::kName, L"Pit", nullptr},
      {0, CRegionsDlg::kType, L"Waste", nullptr},
      {2, CRegionsDlg::kType, L"Unknown", nullptr},
      {0, CRegionsDlg::kLayer, L"Base", nullptr},
      {2, CRegionsDlg::kLayer, L"<none>", L"<No layer>"},
      {0, CRegionsDlg::kVisibleColumn, L"As per layer", L"No"},
      {2, CRegionsDlg::kVisibleColumn, L"Yes", nullptr},
      {0, CRegionsDlg::kColour, L"", nullptr},
      {2, CRegionsDlg::kColour, L"<from layer>", nullptr},
      {0, CRegionsDlg::kArea, nullptr, L"200.00"},
      {1, CRegionsDlg::kArea, nullptr, L"0.00"},
      {0, CRegionsDlg::kAlignment, L"Spur", nullptr},
      {2, CRegionsDlg::kAlignment, L"<none>", nullptr},
      {0, CRegionsDlg::kStartStation, L"", nullptr},
      {0, CRegionsDlg::kEndStation, L"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.region) + " " + std::to_string(c.column));
    const std::wstring cell = c.cell ? c.cell : Area(c.region == 0 ? 200.0 : 0.0);
    EXPECT_EQ(std::wstring(dialog.CellText(c.region, c.column).GetString()), cell);
    EXPECT_EQ(std::wstring(dialog.SortText(c.region, c.column).GetString()), c.sort ? c.sort : cell);
  }
}

// The choices of each choice column, and none while the focus is outside the dialog.
TEST_F(RegionsDlgTest, ChoiceColumnsOfferTheirListsOnlyWhileTheDialogHasTheFocus)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  const std::vector<std::pair<int, std::vector<std::wstring>>> expected = {
      {CRegionsDlg::kType, {L"Unknown", L"Cut", L"Fill", L"Import", L"Export", L"Stockpile", L"Waste"}},
      {CRegionsDlg::kLayer, {L"<No layer>", L"Base", L"Haul"}},
      {CRegionsDlg::kVisibleColumn, {L"Yes", L"No", L"As per layer"}},
      {CRegionsDlg::kColour, {L"<from layer>", L"Select color..."}},
      {CRegionsDlg::kAlignment, {L"<none>", L"Main", L"Spur"}},
      {CRegionsDlg::kName, {}},
  };
  std::vector<std::vector<std::wstring>> offered;
  std::size_t outside = 99;
  CWnd other;
  Run(dialog, {[&] {
        dialog.List().SetFocus();
        for (const auto& [column, choices] : expected) {
          CStringList list;
          list.AddTail(L"left over");
          dialog.SendMessage(V21LM_GETCOMBOLIST, column, reinterpret_cast<LPARAM>(&list));
          std::vector<std::wstring> texts;
          for (POSITION p = list.GetHeadPosition(); p;)
            texts.emplace_back(list.GetNext(p).GetString());
          offered.push_back(texts);
        }
        // A window away from the dialog takes the focus.
        other.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(1200, 1000, 1210, 1010), nullptr, 0);
        other.SetFocus();
        CStringList list;
        list.AddTail(L"left over");
        dialog.SendMessage(V21LM_GETCOMBOLIST, CRegionsDlg::kType, reinterpret_cast<LPARAM>(&list));
        outside = static_cast<std::size_t>(list.GetCount());
        other.DestroyWindow();
      }});
  ASSERT_EQ(offered.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(offered[i], expected[i].second) << expected[i].first;
  EXPECT_EQ(outside, 0u);
}

// The list is in name order, descending, when it opens and after every edit, whatever column
// was clicked before; a click sorts by its column, again the other way.
TEST_F(RegionsDlgTest, TheListIsSortedByNameDescendingAfterEveryChange)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  // Areas 1 to 5 in the order E, A, D, B, C.
  const double widths[] = {2, 4, 5, 3, 1};
  for (int i = 0; i < 5; ++i)
    dialog.m_regions[static_cast<std::size_t>(i)].vertices = Rectangle(L"", widths[i], 1, 0).vertices;
  std::vector<std::wstring> opened, byArea, byAreaDown, afterEdit, afterVisible;
  const auto clickHeader = [&](int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = dialog.List().m_hWnd;
    click.hdr.idFrom = IDC_REGIONS_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    dialog.SendMessage(WM_NOTIFY, IDC_REGIONS_LIST, reinterpret_cast<LPARAM>(&click));
  };
  Run(dialog, {[&] {
                 opened = ShownNames(dialog);
                 clickHeader(CRegionsDlg::kArea);
                 byArea = ShownNames(dialog);
                 clickHeader(CRegionsDlg::kArea);
                 byAreaDown = ShownNames(dialog);
                 Select(dialog, {0});
               },
               [&] { EndText(dialog, L"F"); },
               [&] {
                 afterEdit = ShownNames(dialog);
                 clickHeader(CRegionsDlg::kArea);
                 Click(dialog, IDC_REGIONS_ALL_HIDDEN);
               },
               [&] { afterVisible = ShownNames(dialog); }});
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"E", L"D", L"C", L"B", L"A"}));
  EXPECT_EQ(byArea, (std::vector<std::wstring>{L"E", L"A", L"D", L"B", L"C"}));
  EXPECT_EQ(byAreaDown, (std::vector<std::wstring>{L"C", L"B", L"D", L"A", L"E"}));
  EXPECT_EQ(afterEdit, (std::vector<std::wstring>{L"F", L"E", L"D", L"C", L"B"}));
  EXPECT_EQ(afterVisible, afterEdit);
  for (const CQJ3Region& r : dialog.m_regions)
    EXPECT_EQ(r.state, 0x200);
}

// A project file keeps a region's vertices as written, so an outline can hold a coordinate that
// is no number and its area reads "nan". Sorting by area still orders every other region, that
// one after them; compared as equal to every area, it left the regions around it unsorted.
TEST_F(RegionsDlgTest, ARegionWithoutANumberForItsAreaSortsAfterTheOthers)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  const double widths[] = {1, std::numeric_limits<double>::quiet_NaN(), 3, 5, 2};
  for (int i = 0; i < 5; ++i)
    dialog.m_regions[static_cast<std::size_t>(i)].vertices = Rectangle(L"", widths[i], 1, 0).vertices;
  std::vector<std::wstring> byArea, byAreaDown;
  const auto clickHeader = [&](int column) {
    NMLISTVIEW click{};
    click.hdr.hwndFrom = dialog.List().m_hWnd;
    click.hdr.idFrom = IDC_REGIONS_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iItem = -1;
    click.iSubItem = column;
    dialog.SendMessage(WM_NOTIFY, IDC_REGIONS_LIST, reinterpret_cast<LPARAM>(&click));
  };
  Run(dialog, {[&] {
        clickHeader(CRegionsDlg::kArea);
        byArea = ShownNames(dialog);
        clickHeader(CRegionsDlg::kArea);
        byAreaDown = ShownNames(dialog);
      }});
  EXPECT_EQ(byArea, (std::vector<std::wstring>{L"A", L"E", L"C", L"D", L"B"}));
  EXPECT_EQ(byAreaDown, (std::vector<std::wstring>{L"B", L"D", L"C", L"E", L"A"}));
}

// Opened on a current region with its name asked for: that region's row is selected and its
// name cell open for typing once the dialog shows.
TEST_F(RegionsDlgTest, ACurrentRegionWithTheNameFlagOpensItsNameForTyping)
{
  ScriptedRegionsDlg dialog(&project, 3, true);
  dialog.m_regions = Five();
  bool editing = false;
  std::vector<int> selected;
  Run(dialog, {[&] {
        // The edit opens on the dialog's own timer, once the dialog shows.
        editing = testsupport::WaitFor(
            [&] {
              velmora::test::PumpMessages();
              return dialog.List().GetEditControl() != nullptr;
            },
            std::chrono::seconds(10));
        selected = dialog.Selection();
        for (const wchar_t* c = L"Q"; *c; ++c)
          platform::gui::InjectChar(*c);
        platform::gui::InjectKeyPress(VK_RETURN);
      }});
  EXPECT_TRUE(editing);
  EXPECT_EQ(selected, std::vector<int>{3});
  EXPECT_EQ(dialog.m_regions[3].name, CString(L"Q"));
}

// A row reached with the arrow keys and renamed with F2 takes the typed name itself: the name
// went to the region clicked last, and the renamed region kept its own.
TEST_F(RegionsDlgTest, AnF2RenameAfterAnArrowKeyNamesTheEditedRegion)
{
  ScriptedRegionsDlg dialog(&project, -1, false);
  dialog.m_regions = Five();
  bool editing = false;
  Run(dialog, {[&] {
                 // The first row, E: by name, descending.
                 CRect cell;
                 ASSERT_TRUE(dialog.List().GetSubItemRect(0, CRegionsDlg::kName, LVIR_LABEL, cell));
                 dialog.List().ClientToScreen(&cell);
                 platform::gui::InjectClick(cell.CenterPoint().x, cell.CenterPoint().y);
               },
               [] { platform::gui::InjectKeyPress(VK_DOWN); }, [] { platform::gui::InjectKeyPress(VK_F2); },
               [&] {
                 editing = dialog.List().GetEditControl() != nullptr;
                 for (const wchar_t* c = L"Q"; *c; ++c)
                   platform::gui::InjectChar(*c);
                 platform::gui::InjectKeyPress(VK_RETURN);
               }});
  EXPECT_TRUE(editing);
  EXPECT_EQ(Names(dialog.m_regions), (std::vector<std::wstring>{L"A", L"B", L"C", L"Q", L"E"}));
}

// The document's command: OK takes the edited copy into the project as one undo step with the
// regions texts; Cancel leaves the project as it was.
TEST_F(RegionsDlgTest, TheRegionsCommandTakesTheEditedCopyOnOkOnly)
{
  std::vector<CQJ3Region> regions = Five();
  project.SetRegions(regions);
  const std::filesystem::path file = Folder() / "regions.qj3";
  ASSERT_TRUE(project.Write(Wide(file), nullptr));
  std::unique_ptr<TestDoc> doc = OpenDocument(file);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->ProjectFile().GetRegions().size(), 5u);
  const auto drive = [&](int end) {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[] {
                  HWND dialog = ::GetActiveWindow();
                  RECT r{};
                  ::GetWindowRect(::GetDlgItem(dialog, IDC_REGIONS_NEW), &r);
                  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                },
                [] {
                  for (const wchar_t* c = L"Z"; *c; ++c)
                    platform::gui::InjectChar(*c);
                  platform::gui::InjectKeyPress(VK_RETURN);
                },
                [end] {
                  RECT r{};
                  ::GetWindowRect(::GetDlgItem(::GetActiveWindow(), end), &r);
                  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                }});
    EXPECT_TRUE(doc->Command(ID_PROJECT_REGIONS));
    EXPECT_FALSE(script.GaveUp());
  };
  drive(IDCANCEL);
  EXPECT_EQ(Names(doc->ProjectFile().GetRegions()), Names(regions));
  EXPECT_FALSE(doc->UndoState().enabled);

  drive(IDOK);
  const std::vector<CQJ3Region>& taken = doc->ProjectFile().GetRegions();
  ASSERT_EQ(taken.size(), 6u);
  EXPECT_EQ(taken[5].name, CString(L"Z"));
  EXPECT_NE(taken[5].id, 0);
  const TestDoc::MenuState undo = doc->UndoState();
  EXPECT_TRUE(undo.enabled);
  EXPECT_EQ(undo.textId, static_cast<UINT>(IDS_UNDO_EDIT_REGIONS));
  doc->Undo();
  EXPECT_EQ(doc->ProjectFile().GetRegions().size(), 5u);
}

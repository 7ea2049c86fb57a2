// The planes dialog, the plane parameters page and the plane plan-view options page, run modally
// from the program's own templates on a headless screen and driven by real clicks and keys, on
// their own and behind the project document's plane commands.
#include "velmora/dialogs/PlaneParametersDlg.h"
#include "velmora/dialogs/PlanePlanViewOptionsDlg.h"
#include "velmora/dialogs/PlanesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "testsupport/ModalScript.h"
#include "velmora/commands/PlaneCommands.h"
#include "velmora/commands/SurfaceLists.h"
#include "velmora/resources/PlanesResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace platform::gui {
// Declared by hand: a change to the function's name or parameters must be repeated here, or the
// tests fail to link.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

// Its own namespace: the test files are compiled together in batches.
namespace plane_dialogs_test {
namespace {

// Count compares these texts whole, so they must match the dialogs' messages to the letter, the
// space before the question mark included.
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr const wchar_t* kEmptyName = L"Plane name cannot be left empty!";
constexpr const wchar_t* kDuplicateName = L"Duplicate plane names not allowed!";
constexpr const wchar_t* kConfirmDelete = L"Confirm deletion of this plane surface ?";

// A control of the active (modal) window or of a page inside it.
HWND Item(int id)
{
  struct Search {
    int id;
    HWND found;
  } search{id, ::GetDlgItem(::GetActiveWindow(), id)};
  // GetDlgItem finds direct children only. The controls of a property page are children of the
  // page, not of the sheet, so they need the walk over all descendants.
  if (!search.found)
    ::EnumChildWindows(
        ::GetActiveWindow(),
        [](HWND h, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          if (::GetDlgCtrlID(h) != s->id)
            return TRUE;
          s->found = h;
          // FALSE ends the walk, so the first window with the id is taken. If none has it, Item
          // answers null.
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void ClickAt(const RECT& r)
{
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Clicks the middle of the control through the injected mouse input, so a disabled or covered
// control does not react as it would to a direct message. The rectangle is in screen coordinates,
// as the click needs.
void Press(int id)
{
  RECT r{};
  ::GetWindowRect(Item(id), &r);
  ClickAt(r);
}

// The edit's text replaced by typed text; the edit takes the focus directly, as a click on a
// quantity edit could open its keypad.
void Type(int id, const wchar_t* text)
{
  ::SetFocus(Item(id));
  ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
  // With an empty text the loop below types nothing, so the selected old text has to be deleted
  // here.
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

// The key goes to whatever has the focus, so a step that means the list or a box sets the focus
// there first.
void Key(WPARAM key)
{
  platform::gui::InjectKeyPress(static_cast<UINT>(key));
}

// A click on the label of a row of the planes list.
void ClickRow(int row, platform::gui::MouseEvent button = platform::gui::MouseEvent::LeftDown)
{
  HWND list = Item(IDC_PL_LIST);
  RECT r{};
  // The list view reads the wanted part of the row from `left` before it overwrites the rectangle,
  // so this must be set ahead of the message.
  r.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // The row's rectangle is in the list's client coordinates, while the click is injected in screen
  // coordinates.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(list, &p);
  platform::gui::InjectClick(p.x, p.y, button);
}

std::wstring TextOf(HWND window)
{
  wchar_t text[128] = {};
  ::GetWindowTextW(window, text, 128);
  return text;
}

// The rows in the selected state.
std::vector<int> SelectedRows()
{
  std::vector<int> rows;
  // Starting from -1 finds the first selected row, and each further call searches after the row it
  // is given. The answer -1 ends the loop.
  for (int row = -1; (row = static_cast<int>(::SendMessageW(Item(IDC_PL_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                              LVNI_SELECTED))) >= 0;)
    rows.push_back(row);
  return rows;
}

// The selection mark is a state of its own in a list view, apart from the rows' selected state, so
// the two are read separately.
int SelectionMark()
{
  return static_cast<int>(::SendMessageW(Item(IDC_PL_LIST), LVM_GETSELECTIONMARK, 0, 0));
}

std::wstring RowText(int row)
{
  // The buffer and cchTextMax must agree: the list view writes at most that many characters, the
  // ending zero included.
  wchar_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = 128;
  ::SendMessageW(Item(IDC_PL_LIST), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// One message box that came up. The type keeps its buttons and icon together; Count looks at the
// icon alone.
struct Shown {
  std::wstring text;
  UINT type;
};

// Gives each test a fresh document, metric units and message boxes that answer themselves. A test
// adds planes, builds a dialog or sends a document command, and lets WhileModal drive the window.
// What the window shows is copied into locals by the steps and checked after it has closed.
class PlaneDialogs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    // Every message box recorded with its icon and answered with the next planned answer (OK).
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      shown.push_back({text ? text : L"", type});
      // With no answer planned the box is answered OK, which also confirms a deletion. Planned
      // answers are used up from the front, one for each box.
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
    CQuantityUnits& units = *CQuantityUnits::Instance();
    // A copy of the units, taken before the setters below change the shared instance; TearDown
    // assigns it back. It is also set before the document is checked, because TearDown runs and
    // reads it even when that check fails.
    saved = CQuantityUnits::LocalInstance();
    // Keeps the quantity edits from opening pop-ups that would take the injected keys.
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    // This order makes the field IDC_PL_FIRST the north and IDC_PL_SECOND the east, which the
    // tests rely on when they type and read positions.
    units.SetCoords(coords_NEE);
    units.SetDimension(dimension_3D);
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    // The document goes first, while the units it was made under and the base fixture are still in
    // place.
    doc.reset();
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    CQuantityUnits::DestroyLocalInstance(saved);
    DocFixture::TearDown();
  }
  CQJ3File& Project() { return *doc->Project(); }
  // A plane of the project through (north, east, elevation), flat, named.
  void AddPlane(const wchar_t* name, double north, double east, double elevation)
  {
    // The project takes the plane over: nothing here deletes it. Adding a plane does not make it
    // current, so tests that need a current plane set the index themselves.
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{north, east, elevation}, 0.0, 0.0, 0.0);
    plane->SetGridInterval(10.0, GEO_UNSET);
    plane->SetName(CString(name));
    // 0xFFFF stands for no layer and 0x100 for visible; choosing the other entry of the visibility
    // box turns the latter into 0x200.
    Project().AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  }
  // Runs the steps while the modal window that `open` starts is up; a window still up when
  // they are done is cancelled by the script (and the test fails).
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    // The script has to be given its steps before `open` is called, since `open` does not return
    // until the modal window has closed. The steps run in between, from inside the window's own
    // message handling.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    open();
    EXPECT_FALSE(script.GaveUp());
  }
  // The planes dialog over copies of the project's planes with the current index handed in.
  std::unique_ptr<CPlanesDlg> PlanesDialog(int current)
  {
    auto dialog = std::make_unique<CPlanesDlg>(&Project());
    // The dialog edits these copies, so tests of the dialog alone look at m_surfaces, not at the
    // project. Only the document's command writes a list back.
    dialog->m_surfaces = velmora::commands::SurfaceEntryCopies(Project(), geosurf_Plane);
    dialog->m_currentIndex = current;
    // Differs from the 10 that AddPlane gives, so a plane made by the New button can be told from
    // the others by its interval.
    dialog->m_defaultGridInterval = 7.5;
    return dialog;
  }
  int Count(const wchar_t* text, UINT icon) const
  {
    int n = 0;
    // The mask removes the button bits, so a box counts only when its text and its icon both
    // match.
    for (const Shown& s : shown)
      n += s.text == text && (s.type & MB_ICONMASK) == icon ? 1 : 0;
    return n;
  }
  // The name held by the list's entry. PlaneOf(row)->Name() is the plane's own name, and an edit
  // has to reach both. A row that does not exist throws here instead of reading past the end.
  CString NameOf(CPlanesDlg& dialog, int row) { return dialog.m_surfaces.at(static_cast<std::size_t>(row))->Name(); }

  std::unique_ptr<TestDoc> doc;
  std::vector<Shown> shown;
  std::vector<int> answers;
  CQuantityUnits* saved = nullptr;
};

} // namespace

// ----- Planes dialog -----------------------------------------------------------------------------

TEST_F(PlaneDialogs, WithoutACurrentPlaneTheLastIsShownAndOkMakesItCurrent)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  AddPlane(L"C", 7, 8, 9);
  auto dialog = PlanesDialog(CPlanesDlg::kNoPlane);
  std::wstring caption, name, north;
  // Starting values that the checks below would refuse, so a step that never ran cannot pass
  // unnoticed.
  int mark = -1;
  bool applyEnabled = true;
  WhileModal({[&] {
                // The controls exist only while the dialog is up, so their state is read in a step
                // and kept.
                caption = TextOf(::GetActiveWindow());
                mark = SelectionMark();
                name = TextOf(Item(IDC_PL_NAME));
                north = TextOf(Item(IDC_PL_FIRST));
                applyEnabled = ::IsWindowEnabled(Item(IDC_PL_APPLY)) != FALSE;
              },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  EXPECT_EQ(caption, L"Planes");
  EXPECT_EQ(mark, 2);
  EXPECT_EQ(name, L"C");
  // stod reads the number at the start of the text, so the count of decimals or a unit after it
  // does not matter.
  EXPECT_EQ(std::stod(north), 7.0);
  EXPECT_FALSE(applyEnabled);
  // The row shown on opening is taken over by OK although nobody clicked it: three planes, so
  // index 2.
  EXPECT_EQ(dialog->m_currentIndex, 2);
  EXPECT_TRUE(shown.empty());
}

TEST_F(PlaneDialogs, WithoutPlanesThePanelIsDisabledAndOkLeavesNoCurrentPlane)
{
  auto dialog = PlanesDialog(CPlanesDlg::kNoPlane);
  // Collects the ids that are wrongly enabled instead of a single flag, so a failure prints which
  // controls they are.
  std::vector<int> enabled;
  WhileModal({[&] {
                for (int id : {IDC_PL_NAME, IDC_PL_ORIENTATION, IDC_PL_MAINFALL, IDC_PL_CROSSFALL, IDC_PL_COPY,
                               IDC_PL_DELETE})
                  if (::IsWindowEnabled(Item(id)))
                    enabled.push_back(id);
              },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  EXPECT_TRUE(enabled.empty());
  EXPECT_EQ(dialog->m_currentIndex, CPlanesDlg::kNoPlane);
}

TEST_F(PlaneDialogs, ANewPlaneLeftUnnamedIsRefusedOnTheNextClickAndStaysSelected)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(0);
  int markAfterClick = -1;
  std::vector<int> selectedAfterClick;
  // New appends row 2 with an empty name. The click on row 0 first has to store that row, which
  // the empty name prevents, so the selection must be back on row 2. Cancel then leaves without
  // asking about the name again, hence one message in all.
  WhileModal({[] { Press(IDC_PL_NEW); }, [] { ClickRow(0); },
              [&] {
                markAfterClick = SelectionMark();
                selectedAfterClick = SelectedRows();
              },
              [] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDCANCEL); });
  EXPECT_EQ(Count(kEmptyName, MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(markAfterClick, 2);
  // Checked beside the mark because the click on row 0 could leave that row selected as well, or
  // instead.
  EXPECT_EQ(selectedAfterClick, std::vector<int>{2});
  ASSERT_EQ(dialog->m_surfaces.size(), 3u);
  // The new plane: flat through the origin, with the opener's grid interval, no layer, visible.
  CGeoPlane* plane = dialog->PlaneOf(2);
  // PlaneOf is checked before it is followed: the checks after it would otherwise read through a
  // null pointer.
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->PointOnSurface().north, 0.0);
  EXPECT_EQ(plane->Mainfall(), 0.0);
  EXPECT_EQ(plane->GridInterval(), 7.5);
  EXPECT_EQ(dialog->m_surfaces[2]->Layer(), 0xFFFF);
  EXPECT_EQ(dialog->m_surfaces[2]->Flags(), 0x100);
}

TEST_F(PlaneDialogs, ARenameToAnotherPlanesNameIsTakenAndTheNextClickRefusesIt)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  AddPlane(L"C", 7, 8, 9);
  auto dialog = PlanesDialog(0);
  std::wstring renamedRow;
  int messagesAfterRename = -1, markAfterClick = -1;
  // The in-place edit starts with its text selected: the typed name replaces it.
  WhileModal({[] { Key(VK_F2); }, [] { platform::gui::InjectChar(L'B'); },
              [] { Key(VK_RETURN); },
              [&] {
                renamedRow = RowText(0);
                messagesAfterRename = static_cast<int>(shown.size());
              },
              [] { ClickRow(2); }, [&] { markAfterClick = SelectionMark(); }, [] { Press(IDCANCEL); }},
             [&] { dialog->DoModal(); });
  EXPECT_EQ(renamedRow, L"B");
  EXPECT_EQ(NameOf(*dialog, 0), CString(L"B"));
  // The in-place rename itself does not look for duplicates. That is left to the step that leaves
  // the row, so the list holds two planes named B for a while.
  EXPECT_EQ(messagesAfterRename, 0);
  EXPECT_EQ(Count(kDuplicateName, MB_ICONEXCLAMATION), 1);
  // The click aimed at row 2, but the duplicate name holds the selection on row 0.
  EXPECT_EQ(markAfterClick, 0);
}

TEST_F(PlaneDialogs, EscapeDuringAnInPlaceRenameKeepsTheName)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(0);
  // Escape must end only the edit of the label. If it reached the dialog it would cancel it, and
  // DoModal would not answer IDOK.
  WhileModal({[] { Key(VK_F2); },
              [] {
                for (const wchar_t c : std::wstring(L"Zed"))
                  platform::gui::InjectChar(c);
              },
              [] { Key(VK_ESCAPE); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  EXPECT_EQ(NameOf(*dialog, 0), CString(L"A"));
  EXPECT_EQ(dialog->m_currentIndex, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(PlaneDialogs, ApplyAndAClickWriteThePanelIntoThePlaneAndArrowKeysDropIt)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  AddPlane(L"C", 7, 8, 9);
  auto dialog = PlanesDialog(0);
  bool applyEnabledByTyping = false, applyEnabledAfterApply = true;
  // Three ways of leaving an edit are traced in one run. Apply stores the name Alpha and north 11
  // in A; the click on row 1 stores elevation 33 in A; the Down key moves from row 1 to row 2 and
  // drops the 44 typed into B, whose north stays 4.
  WhileModal({[] { Type(IDC_PL_NAME, L"Alpha"); },
              [&] { applyEnabledByTyping = ::IsWindowEnabled(Item(IDC_PL_APPLY)) != FALSE; },
              [] { Type(IDC_PL_FIRST, L"11"); }, [] { Press(IDC_PL_APPLY); },
              [&] { applyEnabledAfterApply = ::IsWindowEnabled(Item(IDC_PL_APPLY)) != FALSE; },
              // Typed into A and left unapplied: the click on B writes it into A.
              [] { Type(IDC_PL_ELEVATION, L"33"); }, [] { ClickRow(1); },
              // Typed into B and left by the Down key: dropped.
              [] { Type(IDC_PL_FIRST, L"44"); }, [] { ::SetFocus(Item(IDC_PL_LIST)); }, [] { Key(VK_DOWN); },
              [] { Press(IDCANCEL); }},
             [&] { dialog->DoModal(); });
  EXPECT_TRUE(applyEnabledByTyping);
  EXPECT_FALSE(applyEnabledAfterApply);
  EXPECT_EQ(NameOf(*dialog, 0), CString(L"Alpha"));
  // The list entry and the plane each hold a name, so both are checked after Apply.
  EXPECT_EQ(dialog->PlaneOf(0)->Name(), CString(L"Alpha"));
  EXPECT_EQ(dialog->PlaneOf(0)->PointOnSurface().north, 11.0);
  EXPECT_EQ(dialog->PlaneOf(0)->PointOnSurface().elev, 33.0);
  EXPECT_EQ(dialog->PlaneOf(1)->PointOnSurface().north, 4.0);
  // Unlike Home and End, the Down key takes the panel along to the newly selected row.
  EXPECT_EQ(dialog->ShownRow(), 2);
  EXPECT_TRUE(shown.empty());
}

// Home, End and the page keys move the list's selection without the panel following it: the
// panel still holds the plane it shows, and OK or Apply write it into that plane, never into the
// plane the key selected (which took the shown plane's name and point before).
TEST_F(PlaneDialogs, KeysThatMoveTheSelectionLeaveEveryOtherPlaneAsItWas)
{
  // `current` is the row whose plane the panel shows, `selected` the row the key moves to. With
  // three rows in the list a page key goes as far as End or Home.
  const struct {
    WPARAM key;
    int current, selected;
  } cases[] = {{VK_END, 0, 2}, {VK_HOME, 2, 0}, {VK_NEXT, 0, 2}, {VK_PRIOR, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key);
    for (bool apply : {false, true}) {
      SCOPED_TRACE(apply ? "Apply, then Cancel" : "OK");
      // Each case starts from the same three planes. Removing index 0 until none is left avoids
      // counting, since the later planes move up by one.
      while (Project().NumberOfPlanes() > 0)
        Project().RemovePlane(0);
      AddPlane(L"A", 1, 2, 3);
      AddPlane(L"B", 4, 5, 6);
      AddPlane(L"C", 7, 8, 9);
      auto dialog = PlanesDialog(c.current);
      std::vector<std::function<void()>> steps{[] { ::SetFocus(Item(IDC_PL_LIST)); }, [&] { Key(c.key); }};
      // The name is typed after the key has moved the selection, so Apply has to choose between
      // the shown and the selected row. Cancel afterwards leaves the dialog's copies as Apply made
      // them.
      if (apply)
        steps.insert(steps.end(), {[] { Type(IDC_PL_NAME, L"Edited"); }, [] { Press(IDC_PL_APPLY); },
                                   [] { Press(IDCANCEL); }});
      else
        steps.push_back([] { Press(IDOK); });
      WhileModal(steps, [&] { dialog->DoModal(); });
      const wchar_t* names[] = {L"A", L"B", L"C"};
      // Only the shown plane may carry the new name. With End this is row 0, although row 2 is
      // selected.
      if (apply)
        names[c.current] = L"Edited";
      for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(NameOf(*dialog, row), CString(names[row])) << "row " << row;
        // The norths given above are 1, 4 and 7, that is 1 + 3 * row. A panel written into the
        // wrong plane would bring its own north along.
        EXPECT_EQ(dialog->PlaneOf(row)->PointOnSurface().north, 1.0 + 3 * row) << "row " << row;
      }
      if (!apply) {
        // OK makes the selected plane current, not the one the panel shows: after End with row 0
        // shown the index is 2.
        EXPECT_EQ(dialog->m_currentIndex, c.selected);
      }
      EXPECT_TRUE(shown.empty());
      // The record lasts for the whole test, so it is emptied before the next case.
      shown.clear();
    }
  }
}

TEST_F(PlaneDialogs, ARightClickMovesAsAClickAndADoubleClickEndsWithOk)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(0);
  int shownAfterRightClick = -1;
  double northOfA = 0.0;
  WhileModal({[] { Type(IDC_PL_FIRST, L"12"); }, [] { ClickRow(1, platform::gui::MouseEvent::RightDown); },
              [&] {
                // Read before the next step clicks on row 0, which moves the panel again.
                shownAfterRightClick = dialog->ShownRow();
                northOfA = dialog->PlaneOf(0)->PointOnSurface().north;
              },
              [] {
                // Both clicks are in one step so that they follow each other closely enough to
                // make a double click. No step presses OK: the IDOK that DoModal answers comes
                // from the double click.
                ClickRow(0);
                ClickRow(0);
              }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  EXPECT_EQ(shownAfterRightClick, 1);
  // The right click stored the typed north in A on its way to B, as a left click does.
  EXPECT_EQ(northOfA, 12.0);
  EXPECT_EQ(dialog->m_currentIndex, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(PlaneDialogs, AnEmptiedElevationIsReportedOnAClickThatStillMovesAndLeavesThePlane)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(0);
  int mark = -1;
  std::wstring shownName;
  WhileModal({[] { Type(IDC_PL_ELEVATION, L""); }, [] { ClickRow(1); },
              [&] {
                mark = SelectionMark();
                shownName = TextOf(Item(IDC_PL_NAME));
              },
              [] { Press(IDCANCEL); }},
             [&] { dialog->DoModal(); });
  // An emptied number gets a different message and icon from a refused name, and it does not hold
  // the selection: the click still reaches row 1.
  EXPECT_EQ(Count(kNullValue, MB_ICONSTOP), 1);
  EXPECT_EQ(mark, 1);
  EXPECT_EQ(shownName, L"B");
  EXPECT_EQ(dialog->ShownRow(), 1);
  // Nothing of the incomplete panel is stored, so A keeps its elevation of 3.
  EXPECT_EQ(dialog->PlaneOf(0)->PointOnSurface().elev, 3.0);
}

TEST_F(PlaneDialogs, OkWithARefusedApplyStaysOpen)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(0);
  bool upAfterOk = false;
  // OK is pressed three times. The name B is a duplicate and the empty name is not allowed, so
  // each of these brings one message and the dialog stays. A2 is accepted and closes it.
  WhileModal({[] { Type(IDC_PL_NAME, L"B"); }, [] { Press(IDOK); },
              [&] { upAfterOk = TextOf(::GetActiveWindow()) == L"Planes"; }, [] { Type(IDC_PL_NAME, L""); },
              [] { Press(IDOK); }, [] { Type(IDC_PL_NAME, L"A2"); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  EXPECT_TRUE(upAfterOk);
  EXPECT_EQ(Count(kDuplicateName, MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(Count(kEmptyName, MB_ICONEXCLAMATION), 1);
  EXPECT_EQ(NameOf(*dialog, 0), CString(L"A2"));
  EXPECT_EQ(dialog->m_currentIndex, 0);
}

TEST_F(PlaneDialogs, LayerAndVisibilityReachTheListWithoutApply)
{
  Project().CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
  Project().CreateNewLayer(CString(L"Second"), 2, nullptr, nullptr);
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(1);
  // End picks the last layer and Down the next visibility entry. Neither is followed by Apply,
  // since both are stored at the moment of choosing.
  WhileModal({[] { ::SetFocus(Item(IDC_PL_LAYER)); }, [] { Key(VK_END); }, [] { ::SetFocus(Item(IDC_PL_VISIBLE)); },
              [] { Key(VK_DOWN); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  // Second is the later of the two layers made above, so its index is 1.
  EXPECT_EQ(dialog->m_surfaces[1]->Layer(), 1);
  EXPECT_EQ(dialog->m_surfaces[1]->Flags(), 0x200);
  // The plane that was not shown keeps its state.
  EXPECT_EQ(dialog->m_surfaces[0]->Layer(), 0xFFFF);
}

// The layer and visibility boxes belong to the panel: after Home or End moved the list's
// selection without the panel following, a choice there goes to the plane the panel shows, not
// to the plane the key selected (which took it before while the shown plane kept its own).
TEST_F(PlaneDialogs, LayerAndVisibilityGoToTheShownPlaneAfterAKeyMovedTheSelection)
{
  Project().CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
  Project().CreateNewLayer(CString(L"Second"), 2, nullptr, nullptr);
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  AddPlane(L"C", 7, 8, 9);
  const struct {
    WPARAM key;
    int shown, selected;
  } cases[] = {{VK_END, 0, 2}, {VK_HOME, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key);
    // Built anew from the project for each case. The choices of the case before went into copies
    // and ended with Cancel, so the project's planes still have no layer and are visible.
    auto dialog = PlanesDialog(c.shown);
    WhileModal({[] { ::SetFocus(Item(IDC_PL_LIST)); }, [&] { Key(c.key); },
                [] { ::SetFocus(Item(IDC_PL_LAYER)); }, [] { Key(VK_END); },
                [] { ::SetFocus(Item(IDC_PL_VISIBLE)); }, [] { Key(VK_DOWN); }, [] { Press(IDCANCEL); }},
               [&] { dialog->DoModal(); });
    EXPECT_EQ(dialog->m_surfaces[static_cast<std::size_t>(c.shown)]->Layer(), 1);
    EXPECT_EQ(dialog->m_surfaces[static_cast<std::size_t>(c.shown)]->Flags(), 0x200);
    // Together with the shown row these are all three: rows 1 and 2 after End, rows 1 and 0 after
    // Home.
    for (int row : {1, c.selected}) {
      EXPECT_EQ(dialog->m_surfaces[static_cast<std::size_t>(row)]->Layer(), 0xFFFF) << "row " << row;
      EXPECT_EQ(dialog->m_surfaces[static_cast<std::size_t>(row)]->Flags(), 0x100) << "row " << row;
    }
    EXPECT_TRUE(shown.empty());
    shown.clear();
  }
}

TEST_F(PlaneDialogs, DeletingTheLastRowSelectsTheNewLastAndTheOnlyRowEmptiesThePanel)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  auto dialog = PlanesDialog(1);
  // Only the first deletion is declined; the boxes after it find no planned answer and get OK.
  answers = {IDCANCEL};
  std::size_t afterCancel = 0;
  int markAfterFirst = -1;
  std::wstring nameAfterFirst;
  std::vector<int> enabledAtEnd;
  WhileModal({[] { Press(IDC_PL_DELETE); }, [&] { afterCancel = dialog->m_surfaces.size(); },
              [] { Press(IDC_PL_DELETE); },
              [&] {
                markAfterFirst = SelectionMark();
                nameAfterFirst = TextOf(Item(IDC_PL_NAME));
              },
              [] { Press(IDC_PL_DELETE); },
              [&] {
                for (int id : {IDC_PL_NAME, IDC_PL_ORIENTATION, IDC_PL_MAINFALL, IDC_PL_CROSSFALL, IDC_PL_COPY,
                               IDC_PL_DELETE})
                  if (::IsWindowEnabled(Item(id)))
                    enabledAtEnd.push_back(id);
              },
              [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  // One question for each press of Delete: the declined one and the two that removed a plane.
  EXPECT_EQ(Count(kConfirmDelete, MB_ICONQUESTION), 3);
  EXPECT_EQ(afterCancel, 2u);
  // B was row 1 and the last, so the selection steps back to row 0 and the panel shows A.
  EXPECT_EQ(markAfterFirst, 0);
  EXPECT_EQ(nameAfterFirst, L"A");
  EXPECT_TRUE(enabledAtEnd.empty());
  EXPECT_TRUE(dialog->m_surfaces.empty());
  // With the list empty, OK gives no current plane instead of keeping the old index 1.
  EXPECT_EQ(dialog->m_currentIndex, CPlanesDlg::kNoPlane);
}

TEST_F(PlaneDialogs, CopyKeepsThePlaneAndItsNameAndStartsARename)
{
  AddPlane(L"A", 1, 2, 3);
  auto dialog = PlanesDialog(0);
  // The copy's label is opened for editing with its text selected, so the typed 2 replaces the
  // name and is not added to it.
  WhileModal({[] { Press(IDC_PL_COPY); },
              [] {
                for (const wchar_t c : std::wstring(L"2"))
                  platform::gui::InjectChar(c);
              },
              [] { Key(VK_RETURN); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog->DoModal(), IDOK); });
  ASSERT_EQ(dialog->m_surfaces.size(), 2u);
  EXPECT_EQ(NameOf(*dialog, 1), CString(L"2"));
  // The east of A, which shows that the plane was copied and not made new at the origin.
  EXPECT_EQ(dialog->PlaneOf(1)->PointOnSurface().east, 2.0);
  // The copy is the selected row when OK is pressed, so it becomes the current plane.
  EXPECT_EQ(dialog->m_currentIndex, 1);
}

// ----- Plane parameters page ---------------------------------------------------------------------

TEST_F(PlaneDialogs, TheParametersPageRefusesAnEmptyElevationAndWritesACompletePlane)
{
  CGeoPlane plane;
  plane.SetSlopingPlane(geo_nee{10, 20, 30}, 0.0, 0.0, 0.0);
  CPlaneParametersDlg page;
  // The page works on the caller's plane, which must outlive the sheet.
  page.m_pPlane = &plane;
  CPropertySheet sheet(L"Plane");
  sheet.AddPage(&page);
  std::wstring shownNorth;
  bool upAfterRefusal = false;
  // The first OK meets an empty elevation and must leave the sheet open; the step after it checks
  // this by the title. The second OK stores elevation 31.5 and east 25, while the untouched north
  // stays 10.
  WhileModal({[&] { shownNorth = TextOf(Item(IDC_PL_FIRST)); }, [] { Type(IDC_PL_ELEVATION, L""); },
              [] { Press(IDOK); }, [&] { upAfterRefusal = TextOf(::GetActiveWindow()) == L"Plane"; },
              [] { Type(IDC_PL_ELEVATION, L"31.5"); }, [] { Type(IDC_PL_SECOND, L"25"); }, [] { Press(IDOK); }},
             [&] { EXPECT_EQ(sheet.DoModal(), IDOK); });
  EXPECT_EQ(std::stod(shownNorth), 10.0);
  EXPECT_TRUE(upAfterRefusal);
  // The second, successful OK must not add a message.
  EXPECT_EQ(Count(kNullValue, MB_ICONSTOP), 1);
  EXPECT_EQ(plane.PointOnSurface().north, 10.0);
  EXPECT_EQ(plane.PointOnSurface().east, 25.0);
  EXPECT_EQ(plane.PointOnSurface().elev, 31.5);
}

// ----- Plan-view options page --------------------------------------------------------------------

TEST_F(PlaneDialogs, TheOptionsPageChecksSpacingAndOrientationOnlyWithGridLines)
{
  // With grid lines off the fields are not checked at all, so even an empty interval passes. With
  // lines on an interval of 0 is accepted, but a negative or empty one and an empty orientation
  // are refused.
  const struct {
    const char* what;
    int gridLines;
    const wchar_t* interval;
    const wchar_t* orientation;
    bool accepted;
  } cases[] = {
      {"lines off, empty interval", 0, L"", L"0", true},
      {"lines on, interval 0", 1, L"0", L"0", true},
      {"lines on, interval -1", 1, L"-1", L"0", false},
      {"lines on, empty interval", 1, L"", L"0", false},
      {"lines on, empty orientation", 1, L"2.5", L"", false},
  };
  for (const auto& c : cases) {
    shown.clear();
    CPlanePlanViewOptionsDlg page;
    page.m_showGridLines = c.gridLines;
    page.m_gridInterval = 15.0;
    page.m_gridOrientation = 0.0;
    CPropertySheet sheet(L"Plane options");
    sheet.AddPage(&page);
    // Neither IDOK nor IDCANCEL, so a sheet that never ran fails the check.
    int result = 0;
    WhileModal({[&] { Type(IDC_PL_GRID_INTERVAL, c.interval); }, [&] { Type(IDC_PL_GRID_ORIENTATION, c.orientation); },
                [] { Press(IDOK); },
                [&] {
                  // A refused sheet is still open and has to be closed by hand, or the script
                  // would give up. An accepted one has already gone.
                  if (!c.accepted)
                    Press(IDCANCEL);
                }},
               [&] { result = static_cast<int>(sheet.DoModal()); });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.what;
    // The negative interval brings the same message as an empty field, exactly once.
    EXPECT_EQ(Count(kNullValue, MB_ICONSTOP), c.accepted ? 0 : 1) << c.what;
  }
}

// ----- The document's commands -------------------------------------------------------------------

TEST_F(PlaneDialogs, PlanesCommandWritesTheEditedListBackWithItsUndoStep)
{
  AddPlane(L"A", 1, 2, 3);
  AddPlane(L"B", 4, 5, 6);
  // No plane is current yet, so the dialog opens on the last one, B. That is why the typed name
  // lands there and index 1 is current afterwards.
  ASSERT_EQ(Project().CurrentPlaneIndex(), 0xFFFF);
  WhileModal({[] { Type(IDC_PL_NAME, L"Bee"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_SURFACES)); });
  EXPECT_EQ(Project().CurrentPlaneIndex(), 1);
  ASSERT_NE(Project().CurrentPlane(), nullptr);
  EXPECT_EQ(Project().CurrentPlane()->Name(), CString(L"Bee"));
  // The undo text tells which command pushed the step.
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PL_UNDO_EDIT_PLANES));
  // Cancel changes nothing.
  WhileModal({[] { Type(IDC_PL_NAME, L"Other"); }, [] { Press(IDCANCEL); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_SURFACES)); });
  EXPECT_EQ(Project().CurrentPlane()->Name(), CString(L"Bee"));
}

TEST_F(PlaneDialogs, PlaneParametersCommandEditsTheCurrentPlaneOnlyOnOk)
{
  AddPlane(L"A", 1, 2, 3);
  // The command needs a current plane; that the project has planes is not enough.
  EXPECT_FALSE(doc->Enabled(ID_PLANE_PARAMETERS));
  Project().SetCurrentPlaneIndex(0);
  ASSERT_TRUE(doc->Enabled(ID_PLANE_PARAMETERS));
  WhileModal({[] { Type(IDC_PL_FIRST, L"9"); }, [] { Press(IDCANCEL); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_PARAMETERS)); });
  // The north typed before Cancel must not have reached the project's plane.
  EXPECT_EQ(Project().CurrentPlane()->PointOnSurface().north, 1.0);
  WhileModal({[] { Type(IDC_PL_FIRST, L"9"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_PARAMETERS)); });
  EXPECT_EQ(Project().CurrentPlane()->PointOnSurface().north, 9.0);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PL_UNDO_PLANE_PARAMETERS));
}

TEST_F(PlaneDialogs, PlaneOptionsCommandKeepsSpacingOnlyWithGridLinesAndNeverGivesThePlaneAnEmptyOne)
{
  AddPlane(L"A", 1, 2, 3);
  Project().SetCurrentPlaneIndex(0);
  // The tests press the check box, which turns the lines over, so the state it starts from has to
  // be fixed first.
  doc->m_nPlanDrawFlags &= ~velmora::commands::kPlanShowPlaneGridLines;
  doc->m_dPlaneGridInterval = 15.24;
  // Lines on with a spacing of 4: the document and the plane take it.
  WhileModal({[] { Press(IDC_PL_SHOW_GRID_LINES); }, [] { Type(IDC_PL_GRID_INTERVAL, L"4"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  EXPECT_NE(doc->m_nPlanDrawFlags & velmora::commands::kPlanShowPlaneGridLines, 0u);
  EXPECT_EQ(doc->m_dPlaneGridInterval, 4.0);
  EXPECT_EQ(Project().CurrentPlane()->GridInterval(), 4.0);
  // Lines off with the spacing emptied: the document keeps 4 and so does the plane.
  WhileModal({[] { Press(IDC_PL_SHOW_GRID_LINES); }, [] { Type(IDC_PL_GRID_INTERVAL, L""); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  // The second run opens with the lines on, as the first left them, so the same press turns them
  // off.
  EXPECT_EQ(doc->m_nPlanDrawFlags & velmora::commands::kPlanShowPlaneGridLines, 0u);
  EXPECT_EQ(doc->m_dPlaneGridInterval, 4.0);
  EXPECT_EQ(Project().CurrentPlane()->GridInterval(), 4.0);
  // Lines off with a spacing of 6: the plane takes it, the document keeps its own.
  WhileModal({[] { Type(IDC_PL_GRID_INTERVAL, L"6"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  // The lines are already off and the box is not touched: 6 goes to the plane while the document
  // stays at 4.
  EXPECT_EQ(doc->m_dPlaneGridInterval, 4.0);
  EXPECT_EQ(Project().CurrentPlane()->GridInterval(), 6.0);
}

// The options write the current plane's grid interval and orientation, which the project saves:
// a change to them is an undo step that marks the project modified and Undo gives the plane's
// values back; options that leave the plane as it was, or with no current plane, take no step.
TEST_F(PlaneDialogs, PlaneOptionsThatChangeTheCurrentPlaneAreAnUndoStep)
{
  AddPlane(L"A", 1, 2, 3);
  doc->m_dPlaneGridInterval = 10.0; // the plane's own, which the page shows
  ASSERT_FALSE(doc->UndoState().enabled);
  ASSERT_FALSE(doc->IsModified());
  // No current plane: the document's settings only.
  WhileModal({[] { Type(IDC_PL_GRID_INTERVAL, L"4"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  // Read by index, since without a current plane CurrentPlane() would have nothing to answer.
  EXPECT_EQ(Project().Plane(0)->GridInterval(), 10.0);
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_FALSE(doc->IsModified());

  // The plane made current as its own step, and the project saved.
  Project().SetCurrentPlaneIndex(0);
  // This step carries another text than the options command pushes. An unwanted extra step
  // therefore shows as a changed text, and the Undo at the end returns to this state, with the
  // plane already current.
  doc->PushUndoState(IDS_PL_UNDO_EDIT_PLANES, IDS_PL_REDO_EDIT_PLANES);
  // Cleared after the step has been pushed, so that from here on only the options command can set
  // it.
  doc->SetModifiedFlag(FALSE);
  // The run without a current plane may have stored its 4 in the document. Setting 10 again lets
  // the page open with the plane's own value, so a plain OK changes nothing.
  doc->m_dPlaneGridInterval = 10.0;
  // The plane's interval given back unchanged: nothing to undo.
  WhileModal({[] { Press(IDOK); }}, [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  EXPECT_EQ(Project().CurrentPlane()->GridInterval(), 10.0);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PL_UNDO_EDIT_PLANES))
      << "an undo step that changes nothing";
  EXPECT_FALSE(doc->IsModified());

  WhileModal({[] { Type(IDC_PL_GRID_INTERVAL, L"4"); }, [] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_PLANE_OPTIONS)); });
  ASSERT_EQ(Project().CurrentPlane()->GridInterval(), 4.0);
  // The interval went from 10 to 4, so the newest step must now be the options command's own.
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_PL_UNDO_PLANE_PARAMETERS)) << "no undo step";
  EXPECT_TRUE(doc->IsModified()) << "the change would be lost on closing";
  doc->Undo();
  // The plane is fetched again through the project after Undo, since the pointer from before may
  // no longer be the project's plane. It must also still be current.
  ASSERT_NE(Project().CurrentPlane(), nullptr);
  EXPECT_EQ(Project().CurrentPlane()->GridInterval(), 10.0);
}

} // namespace plane_dialogs_test

// The TIN and alignment lists and the alignment copy dialog, run modally from the program's own
// templates on a headless screen and driven by clicks and keys: the working list they edit, the
// current surface, deletion, in-place edits, sorting, export and copies; and the project
// document's commands that open them and write the list back.
#include "velmora/dialogs/AlignmentsDlg.h"
#include "velmora/dialogs/CopyRoadElementsDlg.h"
#include "velmora/dialogs/SurfaceListDlgBase.h"
#include "velmora/dialogs/TINsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/BackgroundImport.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "velmora/tests/ScriptedImportReader.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// These texts are compared whole with the messages the program shows, so they must match it to the
// last character, the space before the mark included.
constexpr const wchar_t* kConfirmDelete = L"Confirm the deletion of this surface ?";
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr const wchar_t* kEndBeforeStart = L"The end station must not come before the start station !";

// Looks the control up in whichever window is active at the moment. With a dialog opened on top of
// the list, the same IDOK therefore means the upper dialog's button, and the order of the steps
// decides which window a press reaches.
HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}

// Clicks the middle of a rectangle given in screen coordinates. Ctrl is released again straight
// after the click; left down, it would turn the next plain click into one that extends the
// selection.
void ClickAt(const RECT& r, bool control = false)
{
  if (control)
    platform::gui::InjectKey(VK_CONTROL, true);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  if (control)
    platform::gui::InjectKey(VK_CONTROL, false);
}

// A click in the middle of a control of the active (modal) window.
void Press(int id)
{
  RECT r{};
  ::GetWindowRect(ActiveItem(id), &r);
  ClickAt(r);
}

// Replaces a field's whole text through the keyboard. The old text is selected first, so the first
// character typed overwrites it. An empty text types nothing, hence the Delete key to clear the
// selection in that case.
void Type(int id, const wchar_t* text)
{
  ::SetFocus(ActiveItem(id));
  ::SendMessageW(ActiveItem(id), EM_SETSEL, 0, -1);
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

bool Checked(int id)
{
  return ::SendMessageW(ActiveItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(int id)
{
  return ::IsWindowEnabled(ActiveItem(id)) != FALSE;
}

// Reads at most 511 characters; a longer window text is cut there.
std::wstring TextOf(HWND window)
{
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// A click on a row's name cell (with Ctrl held: added to the selection).
void ClickRow(VU21ListCtrl& list, int row, bool control = false)
{
  CRect cell;
  // A missing row ends this helper alone. The step that called it goes on, so later failures may
  // be a result of this one.
  ASSERT_TRUE(list.GetSubItemRect(row, 0, LVIR_LABEL, cell)) << "row " << row;
  // The list reports the cell in its own client coordinates, while ClickAt expects screen
  // coordinates.
  list.ClientToScreen(&cell);
  ClickAt(cell, control);
}

// The working-list indices of the rows from top to bottom.
std::vector<int> RowOrder(const CSurfaceListDlgBase& dialog)
{
  // Rows are sorted for display while m_surfaces keeps the order in which entries were added, so a
  // row number must be translated before it is used as an index. With three TINs listed newest
  // first, the result is 2, 1, 0.
  std::vector<int> order;
  for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
    order.push_back(dialog.ListIndexOfItem(row));
  return order;
}

// Gives the names in the order of m_surfaces, whatever the sort order of the rows.
std::vector<std::wstring> Names(const CSurfaceListDlgBase& dialog)
{
  std::vector<std::wstring> names;
  for (const auto& entry : dialog.m_surfaces)
    names.emplace_back(entry->Name().GetString());
  return names;
}

// A TIN of one right triangle with legs a (north) and b (east): area a * b / 2.
CGeoTIN* Triangle(double a, double b)
{
  // The object is handed out raw; the tests pass it on to the project or to a dialog's list.
  auto* tin = new CGeoTIN();
  const geo_nee points[] = {{0, 0, 100}, {a, 0, 101}, {0, b, 102}};
  tin->AddPoints(3, points, nullptr, GEOTIN_PT_ACTIVE);
  tin->Triangulate(0x4C | CGeoTIN::kConvexHull, 0.3490658503988659, 1e9, nullptr);
  return tin;
}

// The end of an in-place edit as the list reports it to the dialog.
LRESULT EndEdit(CWnd& dialog, int column, const wchar_t* text, int choice)
{
  // A null text and an empty one mean different things to the dialog, so the null is passed on as
  // a null pointer. The local buffer is good enough because SendMessage returns only after the
  // edit has been handled.
  std::wstring buffer = text ? text : L"";
  NMLVDISPINFOW info{};
  info.hdr.idFrom = IDC_SL_LIST;
  info.item.iSubItem = column;
  info.item.pszText = text ? buffer.data() : nullptr;
  // For the choice columns the picked entry travels in lParam, counted from 0, with -1 for no
  // choice made.
  info.item.lParam = choice;
  return dialog.SendMessage(V21LM_ENDEDIT, IDC_SL_LIST, reinterpret_cast<LPARAM>(&info));
}

// Gives each test a new document, a screen without hardware and metres as units. Tests either
// drive a dialog filled with copies of the project's surfaces, or run the document's command,
// which fills the dialog and writes the list back itself. Helpers such as ActiveItem find their
// window through the active one, so they make sense only while a dialog is up.
class SurfaceListDlgs : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1280, 900);
    platform::gui::ResetInputState();
    // The settings are kept before they are changed, because the units object is shared and
    // TearDown has to put the former values back.
    saved = CQuantityUnits::LocalInstance();
    CQuantityUnits& units = *CQuantityUnits::Instance();
    units.EnablePopUps(0);
    // Metres make the expected texts independent of the settings found: a triangle with legs 4 and
    // 5 must show an area of 10.
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    // Borrowed from the document. A test that puts another document into doc has to set this
    // pointer again.
    project = &doc->ProjectFile();
  }
  void TearDown() override
  {
    // The document goes first, while everything the base fixture set up still stands; project must
    // not be used after this.
    doc.reset();
    platform::gui::ResetInputState();
    *CQuantityUnits::Instance() = *saved;
    // Destroyed only after its values have been copied back in the line above.
    CQuantityUnits::DestroyLocalInstance(saved);
    DocFixture::TearDown();
  }

  // Runs the steps while the modal dialog that `open` starts is up; the script cancels a dialog
  // still up when they are done (and the test fails).
  void WhileModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    // The script has to be armed before the dialog opens, because open() does not return until the
    // dialog has closed and the steps run from within its message loop. For the same reason the
    // steps may capture a test's locals by reference.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    open();
    EXPECT_FALSE(script.GaveUp()) << "a dialog was left up";
  }

  // TINs named by `names`, created one second apart in order (the last is the newest).
  void AddTins(const std::vector<const wchar_t*>& names, std::uint16_t layer = 0xFFFF)
  {
    // Milliseconds, raised before each use: the first TIN gets 1'700'000'001'000 and the next one
    // 1'700'000'002'000. Distinct times are needed because the lists open sorted by creation,
    // newest first. A second call starts over with the same times.
    std::uint64_t created = 1'700'000'000'000ull;
    for (const wchar_t* name : names) {
      CGeoTIN* tin = Triangle(4, 5);
      tin->SetName(name);
      ASSERT_NE(project->AddTin(tin, layer, 0x100, created += 1000, 0), 0);
    }
  }
  void AddRoads(const std::vector<const wchar_t*>& names)
  {
    // Same spacing as for the TINs, so the last name given is the top row of the alignment list.
    std::uint64_t created = 1'700'000'000'000ull;
    for (const wchar_t* name : names) {
      auto* road = new CGeoRoad();
      roadtest::StraightRoad(*road);
      road->SetName(name);
      ASSERT_NE(project->AddAlignment(road, 0xFFFF, 0x100, created += 1000, 0), 0);
    }
  }
  // Puts the dialog into the state it needs before DoModal. It receives copies of the project's
  // entries, so edits made in the list do not touch the project. The current index refers to the
  // copied list, with -1 for none.
  template <class Dialog> void Fill(Dialog& dialog, geosurf_SurfaceType kind, int current)
  {
    dialog.m_surfaces = velmora::commands::SurfaceEntryCopies(*project, kind);
    dialog.m_currentIndex = current;
  }
  // Counts messages since the start of the test, not since the last step; tests that loop over
  // cases compare with a count taken before.
  int Count(const wchar_t* message) const
  {
    int n = 0;
    for (const std::wstring& m : Messages())
      n += m == message ? 1 : 0;
    return n;
  }

  CQuantityUnits* saved = nullptr;
  std::unique_ptr<TestDoc> doc;
  CQJ3File* project = nullptr;
};

} // namespace

// ----- The shared working-list rules -----------------------------------------------------------------

TEST_F(SurfaceListDlgs, DeletingKeepsTheCurrentSurfaceOrDropsItWhenItGoes)
{
  // Surface S3 is current in most cases. Deleting 0 and 1 moves it from index 3 to 1, deleting 4
  // leaves its index alone, and deleting 3 itself gives -1. The index must count each removed
  // entry below it once, which is what the unsorted and repeated lists try out.
  const struct {
    std::vector<int> deleted;
    int current;
    std::vector<std::wstring> left;
    int currentAfter;
  } cases[] = {
      {{1, 3}, 3, {L"S0", L"S2", L"S4"}, -1},
      {{0, 1}, 3, {L"S2", L"S3", L"S4"}, 1},
      {{3, 1}, 3, {L"S0", L"S2", L"S4"}, -1}, // any order
      {{4}, 3, {L"S0", L"S1", L"S2", L"S3"}, 3},
      {{0, 1, 2, 3, 4}, 0, {}, -1},
      {{2, 2, 7, -1}, -1, {L"S0", L"S1", L"S3", L"S4"}, -1}, // repeats and strays ignored
  };
  for (const auto& c : cases) {
    CSurfaceListDlgBase list(project, geosurf_TIN);
    // A new list for every case, since the deletion before has changed the entries and their
    // indices.
    for (int i = 0; i < 5; ++i) {
      CGeoTIN* tin = Triangle(1, 1);
      tin->SetName(CString(L"S") + std::to_wstring(i).c_str());
      list.AppendEntry(tin, 0);
    }
    list.m_currentIndex = c.current;
    list.DeleteEntries(c.deleted);
    EXPECT_EQ(Names(list), c.left);
    EXPECT_EQ(list.m_currentIndex, c.currentAfter);
  }
}

TEST_F(SurfaceListDlgs, SelectionKeepsTheOrderItemsBecameSelected)
{
  // The calls stand in for the list control's notifications: item, old state, new state. An item
  // counts as newly selected when LVIS_SELECTED is in the new state and not yet in the selection.
  CSurfaceListDlgBase list(project, geosurf_TIN);
  list.TrackItemChanged(3, 0, LVIS_SELECTED);
  list.TrackItemChanged(1, 0, LVIS_SELECTED);
  list.TrackItemChanged(3, 0, LVIS_SELECTED | LVIS_FOCUSED); // already there
  // Both ends of the range belong to it, so 4, 5 and 6 are added after the items already there.
  list.TrackRangeChanged(4, 6, 0, LVIS_SELECTED);
  EXPECT_EQ(list.Selection(), (std::vector<int>{3, 1, 4, 5, 6}));
  list.TakeLastSelected();
  EXPECT_EQ(list.SelectedItem(), 6);
  list.TrackItemChanged(5, LVIS_SELECTED, 0);
  // Item 6 keeps the focus but loses the selection; the focus bit must not be taken for being
  // selected.
  list.TrackItemChanged(6, LVIS_SELECTED | LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(list.Selection(), (std::vector<int>{3, 1, 4}));
  // Items 1 to 2 of this range include the selected 1, which stays, so the call shows that the
  // range is really passed over.
  list.TrackRangeChanged(0, 2, LVIS_SELECTED, 0); // a range losing the state changes nothing
  EXPECT_EQ(list.Selection(), (std::vector<int>{3, 1, 4}));
  list.TrackItemChanged(-1, LVIS_SELECTED, 0); // every item
  EXPECT_TRUE(list.Selection().empty());
  list.TakeLastSelected();
  // With nothing selected the single selected item is -1, which the commands must treat as no row.
  EXPECT_EQ(list.SelectedItem(), -1);
}

TEST_F(SurfaceListDlgs, ChoicesGiveAValidLayerAndVisibilityOrKeepThem)
{
  project->CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Kerb"), 2, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Roads"), 3, nullptr, nullptr);
  const std::uint16_t layers = project->NumberOfLayers();
  // The project may have layers of its own besides the three just made, so the test asks for at
  // least three and refers to layers by index, not by the names given.
  ASSERT_GE(layers, 3);
  CSurfaceListDlgBase list(project, geosurf_TIN);
  list.AppendEntry(Triangle(1, 1), 0);
  CQJ3Surface& entry = *list.m_surfaces[0];
  // The choice list starts with "<No layer>", so choice n means layer n - 1: choice 3 gives layer
  // 2. Without a check, -1 would become -2 and layers + 1 would name the layer just past the last
  // one; both must leave the layer as it was and report no change.
  const struct {
    int choice;
    std::uint16_t before;
    std::uint16_t layer;
    bool changed;
  } layerCases[] = {
      {0, 1, 0xFFFF, true},      // "<No layer>"
      {3, 0xFFFF, 2, true},      // the third layer
      {-1, 1, 1, false},         // left without choosing: kept, never -2
      {layers + 1, 1, 1, false}, // past the project's layers
  };
  for (const auto& c : layerCases) {
    entry.SetLayer(c.before);
    EXPECT_EQ(list.ApplyLayerChoice(entry, c.choice), c.changed) << c.choice;
    EXPECT_EQ(entry.Layer(), c.layer) << c.choice;
  }
  entry.SetLayer(0xFFFF);
  EXPECT_EQ(list.LayerText(entry.Layer()), CString(L"<No layer>"));
  EXPECT_EQ(list.LayerText(2), CString(project->LayerName(2)));

  const struct {
    int choice;
    std::uint16_t flags;
    const wchar_t* shown;
  } visibleCases[] = {
      {0, 0x100, L"Yes"}, {1, 0x200, L"No"}, {2, 0x400, L"As per layer"}, {-1, 0x400, L"As per layer"}};
  for (const auto& c : visibleCases) {
    CSurfaceListDlgBase::ApplyVisibleChoice(entry, c.choice);
    EXPECT_EQ(entry.Flags(), c.flags) << c.choice;
    EXPECT_EQ(CSurfaceListDlgBase::VisibleText(entry.Flags()), CString(c.shown)) << c.choice;
  }
  // A value with none of the three visibility bits is shown as "As per layer" yet sorts as "No";
  // the two texts are made separately, and the test fixes both answers.
  EXPECT_EQ(CSurfaceListDlgBase::VisibleText(0x7), CString(L"As per layer"));
  EXPECT_EQ(CSurfaceListDlgBase::VisibleSortText(0x7), CString(L"No"));

  CStringList choices;
  list.LayerChoices(choices);
  // One entry more than there are layers, for the "<No layer>" at the head.
  ASSERT_EQ(choices.GetCount(), layers + 1);
  EXPECT_EQ(choices.GetHead(), CString(L"<No layer>"));
  EXPECT_EQ(choices.GetTail(), CString(project->LayerName(layers - 1)));
}

TEST_F(SurfaceListDlgs, SortTextsCompareAsTheirColumnsSay)
{
  // Sort columns are counted one higher than the cell columns, so 3 is the creation time shown in
  // cell column 2. The times, counts and areas must be compared as numbers: as text, "9000" would
  // come after "10000" and "9.5" after "10.25". Names are compared without regard to case.
  const struct {
    int column;
    const wchar_t* a;
    const wchar_t* b;
    int tins;
    int alignments;
  } cases[] = {
      {1, L"beta", L"Alpha", 1, 1},        {1, L"same", L"SAME", 0, 0},
      {3, L"9000", L"10000", -1, -1},      {6, L"9", L"10", -1, -1},
      {7, L"9.5", L"10.25", -1, -1},       {7, L"2.000000", L"2.000000", 0, 0},
      {4, L"<No layer>", L"Kerb", -1, -1},
  };
  for (const auto& c : cases) {
    const CString a(c.a), b(c.b);
    EXPECT_EQ(CTINsDlg::CompareSortTexts(c.column, &a, &b), c.tins) << c.column << " " << c.a;
    EXPECT_EQ(CAlignmentsDlg::CompareSortTexts(c.column, &a, &b), c.alignments) << c.column << " " << c.a;
  }
}

TEST_F(SurfaceListDlgs, AnExportedNameStaysInTheChosenFolder)
{
  EXPECT_EQ(CSurfaceListDlgBase::ExportFileTitle(L"A"), CString(L"A"));
  // The two dots may stay; without a separator after them they are just part of a file name.
  EXPECT_EQ(CSurfaceListDlgBase::ExportFileTitle(L"../up"), CString(L".._up"));
  EXPECT_EQ(CSurfaceListDlgBase::ExportFileTitle(L"a\\b/c"), CString(L"a_b_c"));
}

// ----- The TIN list ---------------------------------------------------------------------------------------

TEST_F(SurfaceListDlgs, AnEmptyProjectListsNothingAndOnlyNewActs)
{
  // No surface exists and none is current, so every command pressed in the first step lacks its
  // condition and must do nothing, without a message and without opening a dialog.
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  int rowsAtOpening = -1;
  bool editing = false;
  WhileModal({[&] {
                rowsAtOpening = dialog.m_surfaceList.GetItemCount();
                for (int id : {IDC_SL_COPY, IDC_SL_DELETE, IDC_SL_SET_CURRENT, IDC_SL_EXPORT,
                               IDC_SL_TRIANGLES, IDC_SL_BOUNDARY, IDC_SL_CONTOURS})
                  Press(id);
              },
              [&] { Press(IDC_SL_NEW); },
              [&] {
                // Noted while the dialog is up, since the list and its edit control are gone once
                // DoModal has returned.
                editing = dialog.m_surfaceList.GetEditControl() != nullptr;
                // Ending the edit without a name keeps the new entry, which is why one surface
                // with an empty name is expected below.
                platform::gui::InjectKeyPress(VK_RETURN); // ends the edit with no name typed
              },
              [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(rowsAtOpening, 0);
  EXPECT_TRUE(Messages().empty()) << "a command without its condition asked something";
  EXPECT_TRUE(editing) << "New did not start editing the name";
  ASSERT_EQ(dialog.m_surfaces.size(), 1u);
  const CQJ3Surface& made = *dialog.m_surfaces[0];
  EXPECT_EQ(made.Name(), CString());
  EXPECT_EQ(made.Layer(), 0xFFFF);
  EXPECT_EQ(made.Flags(), 0x100);
  EXPECT_EQ(made.Id(), 0);
  EXPECT_NE(made.CreationTime(), 0u);
  EXPECT_EQ(made.Type(), geosurf_TIN);
  EXPECT_EQ(made.Project(), project);
  // Making a surface does not make it current.
  EXPECT_EQ(dialog.m_currentIndex, -1);
}

TEST_F(SurfaceListDlgs, NewAndCopyComeFirstWithTheirNameBeingEdited)
{
  AddTins({L"Old", L"Middle", L"Newest"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 2);
  std::vector<int> opened, afterNew, afterCopy;
  bool editingNew = false, editingCopy = false;
  int selectedAtOpening = -2;
  WhileModal({[&] {
                opened = RowOrder(dialog);
                // SelectedItem gives a row, so it goes through ListIndexOfItem to be compared with
                // the current index, which counts in m_surfaces.
                selectedAtOpening = dialog.ListIndexOfItem(dialog.SelectedItem());
                Press(IDC_SL_NEW);
              },
              [&] {
                afterNew = RowOrder(dialog);
                editingNew = dialog.m_surfaceList.GetEditControl() != nullptr;
                for (const wchar_t* c = L"Fresh"; *c; ++c)
                  platform::gui::InjectChar(*c);
                platform::gui::InjectKeyPress(VK_RETURN);
              },
              [&] {
                // "Middle" sits below the two newest rows.
                ClickRow(dialog.m_surfaceList, 2);
              },
              [&] { Press(IDC_SL_COPY); },
              [&] {
                afterCopy = RowOrder(dialog);
                editingCopy = dialog.m_surfaceList.GetEditControl() != nullptr;
                // Escape ends the naming and not the copy: the fifth entry stays in the list,
                // unnamed.
                platform::gui::InjectKeyPress(VK_ESCAPE);
              },
              [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(opened, (std::vector<int>{2, 1, 0})) << "newest first";
  EXPECT_EQ(selectedAtOpening, 2) << "the current TIN is the selected row at opening";
  // The new TIN is appended to m_surfaces as index 3 and shown on top because it is the newest.
  // The indices of the others do not move, so the current index 2 still means "Newest" at the end.
  EXPECT_EQ(afterNew, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(editingNew);
  ASSERT_EQ(afterCopy.size(), 5u);
  EXPECT_EQ(afterCopy.front(), 4);
  EXPECT_TRUE(editingCopy);
  ASSERT_EQ(dialog.m_surfaces.size(), 5u);
  EXPECT_EQ(dialog.m_surfaces[3]->Name(), CString(L"Fresh"));
  const CQJ3Surface& copy = *dialog.m_surfaces[4];
  EXPECT_EQ(copy.Name(), CString()) << "a copy starts without a name";
  EXPECT_EQ(copy.Description(), CString());
  EXPECT_EQ(copy.Layer(), 0xFFFF);
  EXPECT_EQ(copy.Flags(), 0x100);
  auto* copied = dynamic_cast<CGeoTIN*>(copy.Child());
  auto* source = dynamic_cast<CGeoTIN*>(dialog.m_surfaces[1]->Child());
  ASSERT_NE(copied, nullptr);
  // The copy must own a TIN of its own; shared with the source, an edit of one would change both.
  ASSERT_NE(copied, source);
  EXPECT_EQ(copied->NumberOfActivePoints(), source->NumberOfActivePoints());
  EXPECT_DOUBLE_EQ(copied->Area(), source->Area());
  EXPECT_EQ(dialog.m_surfaces[1]->Name(), CString(L"Middle")) << "the source keeps its name";
  EXPECT_EQ(dialog.m_currentIndex, 2);
}

TEST_F(SurfaceListDlgs, DeletingSelectedRowsAsksAndMovesTheCurrentIndex)
{
  // The same rule as in DeleteEntries above, now through clicks and the question to the user: with
  // S3 current, deleting S0 and S1 moves the index from 3 to 1.
  const struct {
    std::vector<int> deleted; // working-list indices, clicked in this order
    std::vector<std::wstring> left;
    int current;
  } cases[] = {
      {{1, 3}, {L"S0", L"S2", L"S4"}, -1},
      {{0, 1}, {L"S2", L"S3", L"S4"}, 1},
  };
  for (const auto& c : cases) {
    // The cases need five untouched TINs each, so every one gets its own document, and project
    // points into it for the duration of the case.
    auto fresh = NewDocument(L".qj3");
    ASSERT_NE(fresh, nullptr);
    project = &fresh->ProjectFile();
    AddTins({L"S0", L"S1", L"S2", L"S3", L"S4"});
    CTINsDlg dialog(project);
    Fill(dialog, geosurf_TIN, 3);
    std::size_t asked = 0;
    // The recorded messages add up over the cases, so both checks look at the increase.
    const std::size_t before = Messages().size();
    const int confirmed = Count(kConfirmDelete);
    WhileModal({[&] {
                  // Rows are newest first: working index i sits in row 4 - i.
                  bool first = true;
                  for (int index : c.deleted) {
                    // The first click is a plain one and clears what was selected; the later ones
                    // hold Ctrl and add to it.
                    ClickRow(dialog.m_surfaceList, 4 - index, !first);
                    first = false;
                  }
                },
                [&] { Press(IDC_SL_DELETE); },
                [&] {
                  asked = Messages().size() - before;
                  Press(IDOK);
                }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(Count(kConfirmDelete), confirmed + 1);
    EXPECT_EQ(Names(dialog), c.left);
    EXPECT_EQ(dialog.m_currentIndex, c.current);
    // The remaining rows have new numbers after a deletion, so a selection kept from before would
    // point at other surfaces.
    EXPECT_TRUE(dialog.Selection().empty());
    EXPECT_EQ(dialog.SelectedItem(), -1);
    // The document of this case is about to be destroyed, and the pointer into it goes with it.
    project = nullptr;
  }
}

TEST_F(SurfaceListDlgs, DeletionAnsweredCancelKeepsEverything)
{
  AddTins({L"S0", L"S1"});
  // Replaces the answer given to message boxes with Cancel, whatever the box asks; in this test
  // that is the confirmation of the deletion.
  platform::mfc::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDCANCEL; });
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 0);
  WhileModal(
      {[&] { ClickRow(dialog.m_surfaceList, 0); }, [&] { Press(IDC_SL_DELETE); }, [&] { Press(IDOK); }},
      [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"S0", L"S1"}));
  EXPECT_EQ(dialog.m_currentIndex, 0);
}

TEST_F(SurfaceListDlgs, SetCurrentNeedsExactlyOneRowAndAsksNothing)
{
  AddTins({L"S0", L"S1", L"S2"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 0);
  int withTwo = -2, withOne = -2;
  // The second click holds Ctrl, so two rows are selected when Set current is pressed for the
  // first time, and the index must stay 0.
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [&] { ClickRow(dialog.m_surfaceList, 1, true); },
              [&] { Press(IDC_SL_SET_CURRENT); },
              [&] {
                withTwo = dialog.m_currentIndex;
                // A plain click reduces the selection to one row. Row 1 is index 1 here only
                // because it is the middle of three; the others swap places when listed newest
                // first.
                ClickRow(dialog.m_surfaceList, 1); // S1 alone
              },
              [&] { Press(IDC_SL_SET_CURRENT); },
              [&] {
                withOne = dialog.m_currentIndex;
                // Cancel does not turn the index back inside the dialog: it still reads 1
                // afterwards. Dropping the change is up to the code that opened the dialog.
                Press(IDCANCEL);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(withTwo, 0);
  EXPECT_EQ(withOne, 1);
  EXPECT_TRUE(Messages().empty());
  // The tick follows the current index.
  LVITEMW item{};
  // The current index is 1 by now, so entry 1 gets the tick. State images are counted from 1,
  // which is why image 1 appears as state image 2 and image 0 as state image 1.
  dialog.ShowTick(item, 1);
  EXPECT_EQ(item.iImage, 1);
  EXPECT_EQ(item.state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2u));
  dialog.ShowTick(item, 0);
  EXPECT_EQ(item.iImage, 0);
  EXPECT_EQ(item.state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1u));
}

TEST_F(SurfaceListDlgs, InPlaceEditsChangeOnlyWhatTheyCarry)
{
  project->CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Kerb"), 2, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Roads"), 3, nullptr, nullptr);
  // The TIN starts in layer 1, so that both "no layer" and the third layer are visible changes.
  AddTins({L"Only"}, 1);
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  struct Seen {
    CString name, description;
    std::uint16_t layer = 0, flags = 0;
    CString layerCell;
  };
  std::vector<Seen> seen;
  // Notes the entry after every edit by value, together with the text in the layer cell, since the
  // next edit changes the same entry. The ten notes are checked by position below.
  auto note = [&] {
    const CQJ3Surface& e = *dialog.m_surfaces[0];
    seen.push_back({e.Name(), e.Description(), e.Layer(), e.Flags(), dialog.CellText(0, 3)});
  };
  LRESULT stranger = -1;
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); },
              [&] {
                EndEdit(dialog, 0, L"", -1); // an empty name keeps the name
                note();
                EndEdit(dialog, 0, nullptr, -1); // cancelled
                note();
                EndEdit(dialog, 1, L"Survey of May", -1);
                note();
                EndEdit(dialog, 1, L"", -1);
                note();
                // For the layer column the text is null and the choice counts: 0 takes the layer
                // away, 3 means layer index 2.
                EndEdit(dialog, 3, nullptr, 0); // "<No layer>"
                note();
                EndEdit(dialog, 3, nullptr, 3); // the third layer
                note();
                EndEdit(dialog, 3, nullptr, -1); // no choice: kept
                note();
                EndEdit(dialog, 4, nullptr, 1);
                note();
                EndEdit(dialog, 4, nullptr, -1);
                note();
                // Column 2 shows the creation time, which cannot be edited; the text must not end
                // up in the name or elsewhere.
                EndEdit(dialog, 2, L"yesterday", -1); // not editable
                note();
                NMLVDISPINFOW info{};
                info.item.iSubItem = 0;
                std::wstring text = L"Other";
                info.item.pszText = text.data();
                // The message claims column 0 and carries a usable name, so the foreign control id
                // 999 alone has to keep it from renaming the surface.
                stranger = dialog.SendMessage(V21LM_ENDEDIT, 999, reinterpret_cast<LPARAM>(&info));
                Press(IDOK);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(stranger, 0) << "an edit from another control is not taken";
  EXPECT_EQ(seen[0].name, CString(L"Only"));
  EXPECT_EQ(seen[1].name, CString(L"Only"));
  EXPECT_EQ(seen[2].description, CString(L"Survey of May"));
  // An empty text leaves the description as it was, just as it does the name.
  EXPECT_EQ(seen[3].description, CString(L"Survey of May"));
  EXPECT_EQ(seen[4].layer, 0xFFFF);
  EXPECT_EQ(seen[4].layerCell, CString(L"<No layer>"));
  EXPECT_EQ(seen[5].layer, 2);
  EXPECT_EQ(seen[5].layerCell, CString(project->LayerName(2)));
  EXPECT_EQ(seen[6].layer, 2);
  EXPECT_EQ(seen[7].flags, 0x200);
  EXPECT_EQ(seen[8].flags, 0x200);
  EXPECT_EQ(seen[9].name, CString(L"Only"));
  EXPECT_EQ(dialog.m_surfaces[0]->Name(), CString(L"Only"));
}

// A row reached with the arrow keys and renamed with F2 takes the typed name itself: the edit
// went to the row clicked last (whose name the typed text replaced), while the renamed row kept
// its own.
TEST_F(SurfaceListDlgs, AnF2RenameAfterAnArrowKeyNamesTheEditedRow)
{
  AddTins({L"Old", L"Middle", L"Newest"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  bool editing = false;
  // Each key has a step of its own, so that the selection has moved before F2 asks which row to
  // edit.
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [] { platform::gui::InjectKeyPress(VK_DOWN); },
              [] { platform::gui::InjectKeyPress(VK_F2); },
              [&] {
                // Checked before typing: without an open edit the characters would go to the list
                // itself, and the failure would be harder to read.
                editing = dialog.m_surfaceList.GetEditControl() != nullptr;
                for (const wchar_t* c = L"Renamed"; *c; ++c)
                  platform::gui::InjectChar(*c);
                platform::gui::InjectKeyPress(VK_RETURN);
              },
              [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_TRUE(editing);
  // Newest first: the second row shows "Middle".
  EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"Old", L"Renamed", L"Newest"}));
}

// Copy, Set current and the colour buttons act on the one row selected, also when the arrow keys
// moved the selection there from the row clicked last: they acted on the row clicked last, so
// Copy copied another TIN, Set current kept the current one and a colour went to another TIN.
TEST_F(SurfaceListDlgs, TheTinButtonsActOnTheRowTheArrowKeysSelected)
{
  // Old, Middle and Newest, each of its own area; Newest is current.
  std::uint64_t created = 1'700'000'000'000ull;
  // Raised before use, so the legs are 5, 6 and 7 and the areas 10, 12 and 14. The area thus tells
  // which TIN was copied, as a copy carries no name.
  double east = 4.0;
  for (const wchar_t* name : {L"Old", L"Middle", L"Newest"}) {
    CGeoTIN* tin = Triangle(4, east += 1.0);
    tin->SetName(name);
    ASSERT_NE(project->AddTin(tin, 0xFFFF, 0x100, created += 1000, 0), 0);
  }
  const auto tinOf = [](const CTINsDlg& dialog, int index) {
    return dynamic_cast<CGeoTIN*>(dialog.m_surfaces[static_cast<std::size_t>(index)]->Child());
  };
  // One of the colour dialog's basic colours, the one behind its first button, which the script
  // presses.
  const COLORREF chosen = platform::gui::BasicColors()[0];
  // One button and what belongs to it: the steps needed in whatever the button opens, and the
  // check made on the dialog after it has closed.
  struct Case {
    const char* what;
    int button;
    std::vector<std::function<void()>> then; // in the dialogs the button opens
    std::function<void(const CTINsDlg&)> check;
  };
  const Case cases[] = {
      {"Copy",
       IDC_SL_COPY,
       {[] { platform::gui::InjectKeyPress(VK_ESCAPE); }},
       [&](const CTINsDlg& d) {
         // Three TINs and the copy; the copy is appended, so it is index 3.
         ASSERT_EQ(d.m_surfaces.size(), 4u);
         EXPECT_DOUBLE_EQ(tinOf(d, 3)->Area(), tinOf(d, 1)->Area()) << "a copy of Middle";
         EXPECT_NE(tinOf(d, 3)->Area(), tinOf(d, 2)->Area());
       }},
      {"Set current", IDC_SL_SET_CURRENT, {}, [](const CTINsDlg& d) { EXPECT_EQ(d.m_currentIndex, 1); }},
      {"Boundary colour",
       IDC_SL_BOUNDARY,
       {[] { Press(platform::gui::kColorBasicFirstId); }, [] { Press(IDOK); }},
       [&](const CTINsDlg& d) {
         EXPECT_EQ(tinOf(d, 1)->SegmentColor(), chosen);
         // The row clicked with the mouse must not get the colour that was meant for the row
         // reached with the keyboard.
         EXPECT_NE(tinOf(d, 2)->SegmentColor(), chosen);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTINsDlg dialog(project);
    // Every case fills its list with new copies from the project, so neither a colour nor a copied
    // TIN carries over from the case before.
    Fill(dialog, geosurf_TIN, 2);
    ASSERT_NE(tinOf(dialog, 2)->SegmentColor(), chosen);
    // Newest first: Newest is clicked, and the arrow key moves down to Middle.
    std::vector<std::function<void()>> steps = {[&] { ClickRow(dialog.m_surfaceList, 0); },
                                                [] { platform::gui::InjectKeyPress(VK_DOWN); },
                                                [&] { Press(c.button); }};
    // The button's own steps go between pressing it and the final OK. Left out, that OK would land
    // in the dialog the button opened and the list would stay up.
    steps.insert(steps.end(), c.then.begin(), c.then.end());
    steps.push_back([] { Press(IDOK); });
    WhileModal(steps, [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    c.check(dialog);
  }
}

// Copy and Set current of the alignment list act on the row the arrow keys moved the selection
// to, not on the row clicked last.
TEST_F(SurfaceListDlgs, TheAlignmentButtonsActOnTheRowTheArrowKeysSelected)
{
  // Old, Middle and Newest, each of its own length; Newest is current.
  std::uint64_t created = 1'700'000'000'000ull;
  // The roads are made with lengths 200, 300 and 400, so the end station identifies the source of
  // a copy that has no name.
  double length = 100.0;
  for (const wchar_t* name : {L"Old", L"Middle", L"Newest"}) {
    auto* road = new CGeoRoad();
    roadtest::StraightRoad(*road, length += 100.0);
    road->SetName(name);
    ASSERT_NE(project->AddAlignment(road, 0xFFFF, 0x100, created += 1000, 0), 0);
  }
  const auto endOf = [](const CAlignmentsDlg& dialog, int index) {
    return dynamic_cast<CGeoRoad*>(dialog.m_surfaces[static_cast<std::size_t>(index)]->Child())
        ->EndStationHorizontal();
  };
  struct Case {
    const char* what;
    int button;
    std::vector<std::function<void()>> then; // in the dialogs the button opens
    std::function<void(const CAlignmentsDlg&)> check;
  };
  const Case cases[] = {
      {"Copy",
       IDC_SL_COPY,
       {[] { Press(IDOK); }, [] { platform::gui::InjectKeyPress(VK_ESCAPE); }},
       [&](const CAlignmentsDlg& d) {
         ASSERT_EQ(d.m_surfaces.size(), 4u);
         EXPECT_DOUBLE_EQ(endOf(d, 3), endOf(d, 1)) << "a copy of Middle";
       }},
      {"Set current",
       IDC_SL_SET_CURRENT,
       {},
       [](const CAlignmentsDlg& d) { EXPECT_EQ(d.m_currentIndex, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAlignmentsDlg dialog(project);
    Fill(dialog, geosurf_Road, 2);
    // The check below tells the roads apart by their end stations, which is worth something only
    // if these differ.
    ASSERT_NE(endOf(dialog, 1), endOf(dialog, 2));
    std::vector<std::function<void()>> steps = {[&] { ClickRow(dialog.m_surfaceList, 0); },
                                                [] { platform::gui::InjectKeyPress(VK_DOWN); },
                                                [&] { Press(c.button); }};
    steps.insert(steps.end(), c.then.begin(), c.then.end());
    steps.push_back([] { Press(IDOK); });
    WhileModal(steps, [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    c.check(dialog);
  }
}

TEST_F(SurfaceListDlgs, TheLayerCellsChoiceListSetsTheLayer)
{
  project->CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Kerb"), 2, nullptr, nullptr);
  project->CreateNewLayer(CString(L"Roads"), 3, nullptr, nullptr);
  AddTins({L"Only"}, 1);
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  // The row has to be selected by an earlier click; this second click on its layer cell then opens
  // the choice list.
  auto clickLayerCell = [&] {
    CRect cell;
    ASSERT_TRUE(dialog.m_surfaceList.GetSubItemRect(0, 3, LVIR_LABEL, cell));
    dialog.m_surfaceList.ClientToScreen(&cell);
    ClickAt(cell);
  };
  std::vector<std::uint16_t> layers;
  std::vector<CString> shown;
  // Takes both the stored layer and the shown text, as a choice could reach one without the other.
  auto note = [&] {
    layers.push_back(dialog.m_surfaces[0]->Layer());
    shown.push_back(dialog.CellText(0, 3));
  };
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, clickLayerCell,
              [&] {
                // The first choice, "<No layer>".
                platform::gui::InjectKeyPress(VK_HOME);
                platform::gui::InjectKeyPress(VK_RETURN);
              },
              [&] {
                note();
                // The row is selected again first, so that the second choice starts from the same
                // state as the first.
                ClickRow(dialog.m_surfaceList, 0);
              },
              clickLayerCell,
              [&] {
                // The third layer of the project: the fourth choice.
                platform::gui::InjectKeyPress(VK_HOME);
                // Three steps down from "<No layer>" reach the fourth choice, which is layer index
                // 2.
                for (int i = 0; i < 3; ++i)
                  platform::gui::InjectKeyPress(VK_DOWN);
                platform::gui::InjectKeyPress(VK_RETURN);
              },
              [&] {
                note();
                Press(IDOK);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0], 0xFFFF);
  EXPECT_EQ(shown[0], CString(L"<No layer>"));
  EXPECT_EQ(layers[1], 2);
  EXPECT_EQ(shown[1], CString(project->LayerName(2)));
}

TEST_F(SurfaceListDlgs, TheAreaHeaderSortsByNumberAndAnEditReturnsToNewestFirst)
{
  // Areas 10, 9 and 100, the 9 made last (newest).
  const struct {
    const wchar_t* name;
    // Half of a times b gives the areas: 4 by 5 is 10, 10 by 20 is 100 and 3 by 6 is 9. Compared
    // as text, 10 and 100 would come before 9, so the order shows whether numbers were compared.
    double a, b;
  } tins[] = {{L"Ten", 4, 5}, {L"Hundred", 10, 20}, {L"Nine", 3, 6}};
  std::uint64_t created = 1'700'000'000'000ull;
  for (const auto& t : tins) {
    CGeoTIN* tin = Triangle(t.a, t.b);
    tin->SetName(t.name);
    ASSERT_NE(project->AddTin(tin, 0xFFFF, 0x100, created += 1000, 0), 0);
  }
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  std::vector<int> sorted, reversed, afterEdit;
  auto clickAreaHeader = [&] {
    CHeaderCtrl* header = dialog.m_surfaceList.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect r;
    // Header items are counted like the cells, from 0; 6 is the area.
    ASSERT_TRUE(header->GetItemRect(6, &r));
    header->ClientToScreen(&r);
    ClickAt(r);
  };
  WhileModal({clickAreaHeader, [&] { sorted = RowOrder(dialog); }, clickAreaHeader,
              [&] {
                reversed = RowOrder(dialog);
                // The order is reversed at this point, so the top row is "Hundred", index 1 in
                // m_surfaces.
                ClickRow(dialog.m_surfaceList, 0);
              },
              [&] {
                // The edit names its column but no row, so the dialog has to find the entry
                // itself. It must do so before the rows are put back into newest-first order, or
                // the text would go to another TIN.
                EndEdit(dialog, 1, L"renamed", -1);
                afterEdit = RowOrder(dialog);
                Press(IDCANCEL);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(sorted, (std::vector<int>{2, 0, 1})) << "9 before 10 before 100";
  EXPECT_EQ(reversed, (std::vector<int>{1, 0, 2})) << "a second click turns the order";
  EXPECT_EQ(afterEdit, (std::vector<int>{2, 1, 0})) << "newest first again";
  EXPECT_EQ(dialog.m_surfaces[1]->Description(), CString(L"renamed"))
      << "the edited row's entry took the edit";
}

TEST_F(SurfaceListDlgs, TheColourButtonsSetTheSelectedTinsColours)
{
  AddTins({L"Only"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 0);
  const COLORREF chosen = platform::gui::BasicColors()[0];
  // Two OKs are needed at the end: the first closes the colour dialog, the second the list below
  // it.
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [&] { Press(IDC_SL_BOUNDARY); },
              [&] { Press(platform::gui::kColorBasicFirstId); }, [&] { Press(IDOK); }, [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  auto* tin = dynamic_cast<CGeoTIN*>(dialog.m_surfaces[0]->Child());
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->SegmentColor(), chosen);
}

// ----- Export
// -----------------------------------------------------------------------------------------------

TEST_F(SurfaceListDlgs, ExportWritesEachSelectedAlignmentUnderItsOwnName)
{
  AddRoads({L"A", L"B", L"C"});
  const fs::path out = Folder() / "out";
  fs::create_directories(out);
  CAlignmentsDlg dialog(project);
  Fill(dialog, geosurf_Road, -1);
  std::wstring offered;
  // The rows are clicked from the bottom up. The file dialog offers the names in the order of
  // selection, so this gives 'A', 'B', 'C' and not the order of the rows.
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 2); },       // A (the oldest, last row)
              [&] { ClickRow(dialog.m_surfaceList, 1, true); }, // B
              [&] { ClickRow(dialog.m_surfaceList, 0, true); }, // C
              [&] { Press(IDC_SL_EXPORT); },
              [&] {
                HWND save = ::GetActiveWindow();
                // Read before the next call overwrites the field. The OK is then posted and not
                // sent, so that this step can return before the file dialog closes.
                offered = TextOf(::GetDlgItem(save, platform::gui::kFileNameEditId));
                ::SetDlgItemTextW(save, platform::gui::kFileNameEditId,
                                  (out / "typed.rd3").wstring().c_str());
                ::PostMessageW(save, WM_COMMAND, IDOK, 0);
              },
              [&] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_EQ(offered, L"'A', 'B', 'C'");
  for (const char* name : {"A.RD3", "B.RD3", "C.RD3"}) {
    ASSERT_TRUE(fs::exists(out / name)) << name;
    CGeoRoad back;
    georoad_Error error{};
    // Reading the file back shows that it holds a whole alignment, not merely that a file of that
    // name exists.
    EXPECT_EQ(back.Read((out / name).wstring().c_str(), &error), 1) << name;
    EXPECT_EQ(back.NumberHorizontalElements(), 1) << name;
  }
  EXPECT_FALSE(fs::exists(out / "typed.rd3")) << "the typed name is not used";
}

TEST_F(SurfaceListDlgs, ExportWritesEachSelectedTinAsTn3InTheChosenFolder)
{
  // The second name contains separators; used as it is, it would lead out of the chosen folder and
  // into a folder "Top" beside it.
  AddTins({L"Ground", L"../Top/soil"});
  const fs::path out = Folder() / "tins";
  fs::create_directories(out);
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 0);
  std::wstring offered;
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, // the newest: ../Top/soil
              [&] { Press(IDC_SL_EXPORT); },
              [&] {
                HWND save = ::GetActiveWindow();
                offered = TextOf(::GetDlgItem(save, platform::gui::kFileNameEditId));
                ::SetDlgItemTextW(save, platform::gui::kFileNameEditId, (out / "any.tn3").wstring().c_str());
                ::PostMessageW(save, WM_COMMAND, IDOK, 0);
              },
              [&] { Press(IDCANCEL); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  EXPECT_FALSE(offered.empty());
  // The separators of the name stay out of the path: the file lands in the chosen folder.
  const fs::path written = out / ".._Top_soil.TN3";
  ASSERT_TRUE(fs::exists(written));
  CGeoTIN back;
  geotin_Error error{};
  EXPECT_EQ(back.Read(written.wstring().c_str(), &error, nullptr), 1);
  // The triangle with legs 4 and 5 has the area 10, which shows that the geometry came through the
  // file.
  EXPECT_DOUBLE_EQ(back.Area(), 10.0);
  EXPECT_FALSE(fs::exists(Folder() / "Top"));
  EXPECT_FALSE(fs::exists(out / "any.tn3"));
  // One TIN was selected, so one file is expected; a second would be a leftover or the typed name.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// Of two surfaces exported into a folder where a sub-folder holds the first one's file name, the
// first cannot be written: that is said, naming its file, and the second is still written.
TEST_F(SurfaceListDlgs, ExportSaysWhichFileItCouldNotWriteAndWritesTheOthers)
{
  AddRoads({L"Taken", L"Free"});
  AddTins({L"Taken", L"Free"});
  // Taken by both dialogs. The extension serves three purposes: it names the output folder, so the
  // two runs do not meet, and it builds the names of the blocked and of the written file.
  auto exportBoth = [&](auto& dialog, geosurf_SurfaceType kind, const char* extension) {
    const fs::path out = Folder() / extension;
    // A folder with the name of the file to be written is in the way of that file whatever the
    // access rights, so the failure does not depend on who runs the test.
    fs::create_directories(out / (std::string("Taken.") + extension));
    Fill(dialog, kind, -1);
    const std::size_t before = Messages().size();
    WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [&] { ClickRow(dialog.m_surfaceList, 1, true); },
                [&] { Press(IDC_SL_EXPORT); },
                [&] {
                  HWND save = ::GetActiveWindow();
                  ::SetDlgItemTextW(save, platform::gui::kFileNameEditId, (out / "typed").wstring().c_str());
                  ::PostMessageW(save, WM_COMMAND, IDOK, 0);
                },
                [&] { Press(IDCANCEL); }},
               [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
    const fs::path taken = out / (std::string("Taken.") + extension);
    // One message for the one file that failed; the successful export of the other says nothing.
    ASSERT_EQ(Messages().size(), before + 1) << extension;
    EXPECT_NE(Messages().back().find(taken.wstring()), std::wstring::npos) << extension;
    EXPECT_NE(Messages().back().find(L"could not be written"), std::wstring::npos) << extension;
    EXPECT_TRUE(fs::is_directory(taken)) << extension;
    EXPECT_TRUE(fs::is_regular_file(out / (std::string("Free.") + extension))) << extension;
    // The blocking folder and the file "Free" make two entries; a temporary file left by the
    // failed export would be a third.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2) << "no temporary left";
  };
  {
    CAlignmentsDlg alignments(project);
    exportBoth(alignments, geosurf_Road, "RD3");
  }
  {
    CTINsDlg tins(project);
    exportBoth(tins, geosurf_TIN, "TN3");
  }
}

TEST_F(SurfaceListDlgs, EachColumnShowsItsValue)
{
  project->CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  CGeoTIN* tin = Triangle(4, 5);
  tin->SetName(L"Surface");
  tin->SetDescription(L"As surveyed");
  // Layer 0 and flag 0x200 are given so that the layer cell has a name to show and the visibility
  // cell reads "No".
  ASSERT_NE(project->AddTin(tin, 0, 0x200, 1'700'000'000'000ull, 0), 0);
  // The cell texts come from the filled list alone, so the dialog is not opened here.
  CTINsDlg tins(project);
  Fill(tins, geosurf_TIN, -1);
  EXPECT_EQ(tins.CellText(0, 0), CString(L"Surface"));
  EXPECT_EQ(tins.CellText(0, 1), CString(L"As surveyed"));
  EXPECT_FALSE(tins.CellText(0, 2).IsEmpty()) << "the creation time";
  EXPECT_EQ(tins.CellText(0, 3), CString(project->LayerName(0)));
  EXPECT_EQ(tins.CellText(0, 4), CString(L"No"));
  EXPECT_EQ(tins.CellText(0, 5), CString(L"3"));
  // Searched for and not compared whole, since the text may carry a unit or decimals around the
  // number.
  EXPECT_NE(tins.CellText(0, 6).Find(L"10"), -1) << CStringA(tins.CellText(0, 6)).GetString();
  // Sort columns are one higher than cell columns: the time shown in cell 2 sorts under 3, and the
  // area shown in cell 6 under 7. The sort texts are plain numbers without units, which is what
  // the comparison needs.
  EXPECT_EQ(tins.SortText(0, 3), CString(L"1700000000000"));
  EXPECT_EQ(tins.SortText(0, 6), CString(L"3"));
  EXPECT_EQ(tins.SortText(0, 7), CString(L"10.000000"));

  AddRoads({L"Main"});
  CAlignmentsDlg roads(project);
  Fill(roads, geosurf_Road, -1);
  EXPECT_EQ(roads.CellText(0, 0), CString(L"Main"));
  EXPECT_EQ(roads.CellText(0, 3), CString(L"<No layer>"));
  EXPECT_EQ(roads.CellText(0, 4), CString(L"Yes"));
  // Stations are shown with a plus sign before the last two digits, so the road's end at 200 reads
  // 2+00.
  EXPECT_NE(roads.CellText(0, 6).Find(L"2+00"), -1) << CStringA(roads.CellText(0, 6)).GetString();
  EXPECT_NE(roads.CellText(0, 5), roads.CellText(0, 6));
  EXPECT_EQ(roads.SortText(0, 6), CString(L"0.000000"));
  EXPECT_EQ(roads.SortText(0, 7), CString(L"200.000000"));
}

TEST_F(SurfaceListDlgs, TheChoiceColumnsOfferLayersAndVisibility)
{
  project->CreateNewLayer(CString(L"Ground"), 1, nullptr, nullptr);
  AddTins({L"Only"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, 0);
  std::vector<std::vector<std::wstring>> offered;
  LRESULT answer = 0;
  WhileModal({[&] {
               ::SetFocus(ActiveItem(IDC_SL_LIST));
               for (int column : {3, 4, 0}) {
                 CStringList choices;
                 // The list is handed over with something in it, to show that the dialog empties
                 // it before adding its own entries.
                 choices.AddTail(L"left over");
                 answer = dialog.SendMessage(V21LM_GETCOMBOLIST, column, reinterpret_cast<LPARAM>(&choices));
                 std::vector<std::wstring> texts;
                 for (POSITION pos = choices.GetHeadPosition(); pos;)
                   texts.emplace_back(choices.GetNext(pos).GetString());
                 offered.push_back(texts);
               }
               Press(IDCANCEL);
             }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  ASSERT_EQ(offered.size(), 3u);
  // The variable holds the answer for the last column asked, the name, so even a column without
  // choices answers 1.
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(offered[0].size(), project->NumberOfLayers() + 1u);
  EXPECT_EQ(offered[0].front(), L"<No layer>");
  EXPECT_EQ(offered[0].back(), std::wstring(project->LayerName(project->NumberOfLayers() - 1)));
  EXPECT_EQ(offered[1], (std::vector<std::wstring>{L"Yes", L"No", L"As per layer"}));
  EXPECT_TRUE(offered[2].empty()) << "a text column offers nothing, and what was there goes";
}

// ----- Alignment copies
// ---------------------------------------------------------------------------------------

TEST_F(SurfaceListDlgs, TheCopyDialogOpensOnTheWholeRoadWithEveryElement)
{
  // A road without elements is enough here, because the dialog is asked only about its controls
  // and no copy is made.
  CGeoRoad road;
  CCopyRoadElementsDlg dialog(&road);
  bool all = false, entire = false, range = true, fieldsOff = false;
  std::wstring caption;
  WhileModal({[&] {
                caption = TextOf(::GetActiveWindow());
                all = Checked(IDC_CR_HORIZONTAL) && Checked(IDC_CR_VERTICAL) &&
                      Checked(IDC_CR_TEMPLATES_LEFT) && Checked(IDC_CR_TEMPLATES_RIGHT);
                entire = Checked(IDC_CR_ENTIRE);
                range = Checked(IDC_CR_RANGE);
                // Fields and labels are to be off together while the whole road is chosen; the
                // step after this one sees them come on with the range.
                fieldsOff = !Enabled(IDC_CR_START) && !Enabled(IDC_CR_END) && !Enabled(IDC_CR_START_LABEL) &&
                            !Enabled(IDC_CR_END_LABEL);
                Press(IDC_CR_RANGE);
              },
              [&] {
                EXPECT_TRUE(Enabled(IDC_CR_START) && Enabled(IDC_CR_END) && Enabled(IDC_CR_START_LABEL) &&
                            Enabled(IDC_CR_END_LABEL));
                Press(IDC_CR_ENTIRE);
              },
              [&] {
                EXPECT_FALSE(Enabled(IDC_CR_START) || Enabled(IDC_CR_END));
                Press(IDOK);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(caption, L"Copy Alignment/Surface");
  EXPECT_TRUE(all);
  EXPECT_TRUE(entire);
  EXPECT_FALSE(range);
  EXPECT_TRUE(fieldsOff);
  // 0 is the whole road and 1 the range. The range was chosen for a moment, so this also shows
  // that switching back takes effect.
  EXPECT_EQ(dialog.m_extent, 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SurfaceListDlgs, AStationRangeNeedsAStartAndAnEndAboveZero)
{
  // The start may be 0 but not empty. The end may be empty, which stands for the road's end, but a
  // number given there must be above 0, so both 0 and -5 are refused.
  const struct {
    const wchar_t* start;
    const wchar_t* end;
    bool accepted;
  } cases[] = {
      {L"", L"100", false}, {L"10", L"0", false}, {L"10", L"-5", false},
      {L"10", L"", true},   {L"0", L"50", true},  {L"20", L"80", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.start) + L" .. " + c.end);
    const std::size_t before = Messages().size();
    CGeoRoad road;
    CCopyRoadElementsDlg dialog(&road);
    INT_PTR result = 0;
    WhileModal({[&] { Press(IDC_CR_RANGE); },
                [&] {
                  Type(IDC_CR_START, c.start); // typed keys are queued: the next edit waits a step
                },
                [&] { Type(IDC_CR_END, c.end); }, [&] { Press(IDOK); },
                [&] {
                  // After a refusal the dialog is still the active window and has to be closed by
                  // hand. After an acceptance it is gone, the control is not found, and nothing
                  // more is pressed.
                  if (::GetDlgItem(::GetActiveWindow(), IDC_CR_RANGE))
                    Press(IDCANCEL);
                }},
               [&] { result = dialog.DoModal(); });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    // The number of messages is compared first, because the last message could have come from an
    // earlier case.
    const bool refused = Messages().size() > before && Messages().back() == kNullValue;
    EXPECT_EQ(refused, !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(dialog.m_extent, 1);
      EXPECT_DOUBLE_EQ(dialog.m_startStation.m_value, std::wcstod(c.start, nullptr));
      if (!*c.end) {
        // An empty end must arrive as the unset mark and not as 0, which would be a station.
        EXPECT_EQ(dialog.m_endStation.m_value, GEO_UNSET);
      }
    }
  }
}

TEST_F(SurfaceListDlgs, ACopyHoldsTheChosenElementsWithoutAName)
{
  CGeoRoad source;
  roadtest::StraightRoad(source);
  source.SetName(L"Main");
  source.SetDescription(L"Haul road");
  ASSERT_GT(source.NumberTemplates(), 0);
  const int horizontal = source.NumberHorizontalElements();
  const int vertical = source.NumberVerticalElements();
  const int applications = source.NumberTemplateApplications();
  // The four switches, then the counts expected in the copy. What is left out must be absent
  // altogether: with the horizontal part off, the copy has 0 horizontal elements. One side of the
  // templates is enough for the copy to have templates.
  const struct {
    int h, v, left, right;
    int horizontalElements, verticalElements;
    bool templates;
  } cases[] = {
      {1, 1, 1, 1, horizontal, vertical, true},
      {0, 1, 0, 0, 0, vertical, false},
      {1, 0, 0, 0, horizontal, 0, false},
      {0, 0, 1, 1, 0, 0, true},
      {0, 0, 1, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << c.v << c.left << c.right);
    // The dialog object serves as a plain holder of the choices; it is not opened, and its extent
    // stays at the whole road.
    CCopyRoadElementsDlg choice(&source);
    choice.m_horizontal = c.h;
    choice.m_vertical = c.v;
    choice.m_templatesLeft = c.left;
    choice.m_templatesRight = c.right;
    // The caller owns the copy.
    std::unique_ptr<CGeoRoad> copy(RoadCopyOf(source, choice));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), CString());
    EXPECT_EQ(copy->Description(), CString());
    EXPECT_EQ(copy->NumberHorizontalElements(), c.horizontalElements);
    EXPECT_EQ(copy->NumberVerticalElements(), c.verticalElements);
    EXPECT_EQ(copy->NumberTemplates() > 0, c.templates);
    // Template applications and the end station are compared only for the full copy, where nothing
    // was left out that could change them.
    if (c.h && c.v && c.left && c.right) {
      EXPECT_EQ(copy->NumberTemplateApplications(), applications);
      EXPECT_DOUBLE_EQ(copy->EndStationHorizontal(), source.EndStationHorizontal());
    }
  }
  EXPECT_EQ(source.Name(), CString(L"Main"));

  // A station range copies the elements that reach into it: here the arc and the line after it.
  CGeoRoad bent;
  // Three elements of length 100 each: a line from 0 to 100, an arc to 200 and a line to 300.
  roadtest::RoadBuilder(bent, 1000, 2000, 0.0).Line(100).Arc(300, 100, geodef_TurnRight).Line(100);
  bent.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  bent.AddVertical(georoad_VertPoint, 300, 103, 0, nullptr);
  bent.SetName(L"Bent");
  CCopyRoadElementsDlg range(&bent);
  range.m_extent = 1;
  // Station 150 lies in the arc and 250 in the last line. Elements are copied whole and not cut at
  // the stations, so the copy runs from 100 to 300 with two elements.
  range.m_startStation.m_value = 150;
  range.m_endStation.m_value = 250;
  std::unique_ptr<CGeoRoad> segment(RoadCopyOf(bent, range));
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->NumberHorizontalElements(), 2);
  EXPECT_NEAR(segment->StartStationHorizontal(), 100, 1e-6);
  EXPECT_NEAR(segment->EndStationHorizontal(), 300, 1e-6);
  EXPECT_EQ(segment->Name(), CString());
}

// An end station before the start names no part of the road: the copy would have taken the
// element reaching the start and a profile running back to the end. It is refused with its own
// text and the dialog stays open; equal stations still copy the element that holds them.
TEST_F(SurfaceListDlgs, AStationRangeEndingBeforeItsStartIsRefused)
{
  // The second case is off by a hundredth, so the comparison may not round or allow a margin. The
  // equal stations next to it mark the limit: they are still accepted.
  const struct {
    const wchar_t* start;
    const wchar_t* end;
    bool accepted;
  } cases[] = {
      {L"250", L"150", false}, {L"80", L"79.99", false}, {L"150", L"150", true}, {L"150", L"250", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.start) + L" .. " + c.end);
    const std::size_t before = Messages().size();
    CGeoRoad road;
    CCopyRoadElementsDlg dialog(&road);
    INT_PTR result = 0;
    WhileModal({[&] { Press(IDC_CR_RANGE); }, [&] { Type(IDC_CR_START, c.start); },
                [&] { Type(IDC_CR_END, c.end); }, [&] { Press(IDOK); },
                [&] {
                  // A refused range leaves the dialog up and active; Cancel closes it so that
                  // DoModal can return.
                  if (::GetDlgItem(::GetActiveWindow(), IDC_CR_RANGE))
                    Press(IDCANCEL);
                }},
               [&] { result = dialog.DoModal(); });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    // The text tells this refusal from the one for a missing value, which keeps its own message.
    const bool refused = Messages().size() > before && Messages().back() == kEndBeforeStart;
    EXPECT_EQ(refused, !c.accepted);
  }
}

// An empty end station is taken, and handed back unset: the copy runs from the start to the
// road's end, as the TIN made from a road between stations does.
TEST_F(SurfaceListDlgs, ACopyWithoutAnEndStationRunsToTheRoadsEnd)
{
  CGeoRoad bent;
  roadtest::RoadBuilder(bent, 1000, 2000, 0.0).Line(100).Arc(300, 100, geodef_TurnRight).Line(100);
  bent.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  // A point inside the profile, so that the copied profile has more to it than its two ends.
  bent.AddVertical(georoad_VertSymParabola, 120, 104, 40, nullptr);
  bent.AddVertical(georoad_VertPoint, 300, 103, 0, nullptr);
  CCopyRoadElementsDlg range(&bent);
  range.m_extent = 1;
  range.m_startStation.m_value = 150;
  // The value the dialog hands back for an empty end field.
  range.m_endStation.m_value = GEO_UNSET;
  std::unique_ptr<CGeoRoad> segment(RoadCopyOf(bent, range));
  ASSERT_NE(segment, nullptr);
  // The start at 150 falls into the arc from 100 to 200, and with no end given everything after it
  // follows: the arc and the last line, from 100 to 300.
  EXPECT_EQ(segment->NumberHorizontalElements(), 2);
  EXPECT_NEAR(segment->StartStationHorizontal(), 100, 1e-6);
  EXPECT_NEAR(segment->EndStationHorizontal(), 300, 1e-6);
  // The profile reaches the road's last point, so the copy has heights to its end.
  ASSERT_GT(segment->NumberVerticalElements(), 0);
  EXPECT_NEAR(segment->NthPVIStation(segment->NumberVerticalElements() - 1), 300, 1e-6);
}

TEST_F(SurfaceListDlgs, CopyInTheAlignmentListTakesOnlyTheVerticalAlignmentWhenSoChosen)
{
  AddRoads({L"Main"});
  CAlignmentsDlg dialog(project);
  Fill(dialog, geosurf_Road, 0);
  std::wstring copyCaption;
  bool editing = false;
  std::vector<int> rows;
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [&] { Press(IDC_SL_COPY); },
              [&] {
                copyCaption = TextOf(::GetActiveWindow());
                // All four boxes are ticked when the dialog opens, so pressing these three clears
                // them and leaves the vertical alignment.
                Press(IDC_CR_HORIZONTAL);
                Press(IDC_CR_TEMPLATES_LEFT);
                Press(IDC_CR_TEMPLATES_RIGHT);
              },
              [&] { Press(IDOK); },
              [&] {
                rows = RowOrder(dialog);
                editing = dialog.m_surfaceList.GetEditControl() != nullptr;
                platform::gui::InjectKeyPress(VK_ESCAPE);
              },
              [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(copyCaption, L"Copy Alignment/Surface");
  ASSERT_EQ(dialog.m_surfaces.size(), 2u);
  EXPECT_EQ(rows, (std::vector<int>{1, 0}));
  EXPECT_TRUE(editing);
  const CQJ3Surface& copy = *dialog.m_surfaces[1];
  auto* road = dynamic_cast<CGeoRoad*>(copy.Child());
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(copy.Name(), CString());
  EXPECT_EQ(road->NumberHorizontalElements(), 0);
  // The road's two vertical elements came along although it has no horizontal ones to go with
  // them.
  EXPECT_EQ(road->NumberVerticalElements(), 2);
  EXPECT_EQ(road->NumberTemplates(), 0);
  EXPECT_EQ(road->NumberTemplateApplications(), 0);
  EXPECT_EQ(copy.Layer(), 0xFFFF);
  EXPECT_EQ(copy.Flags(), 0x100);
}

// ----- The document's commands
// --------------------------------------------------------------------------------

TEST_F(SurfaceListDlgs, TheTinCommandWritesTheEditedListBackOnOkOnly)
{
  AddTins({L"S0", L"S1"});
  // The current TIN is set to S0 so that making S1 current is a visible change.
  project->SetCurrentTinIndex(0);
  // Cancel: nothing changes.
  WhileModal({[&] { Press(IDC_SL_NEW); }, [&] { platform::gui::InjectKeyPress(VK_ESCAPE); },
              [&] { Press(IDCANCEL); }},
             [&] { EXPECT_TRUE(doc->Command(ID_TIN_SURFACES)); });
  EXPECT_EQ(project->NumberOfSurfaces(geosurf_TIN), 2);
  // A cancelled list must not leave an undo step either, or Undo would offer to take back nothing.
  EXPECT_FALSE(doc->UndoState().enabled);
  // OK after a rename, a new TIN and S1 made current.
  std::wstring caption;
  WhileModal({[&] {
                caption = TextOf(::GetActiveWindow());
                Press(IDC_SL_NEW);
              },
              [&] {
                for (const wchar_t* c = L"Fresh"; *c; ++c)
                  platform::gui::InjectChar(*c);
                platform::gui::InjectKeyPress(VK_RETURN);
              },
              [&] { ClickRow(*static_cast<VU21ListCtrl*>(CWnd::FromHandle(ActiveItem(IDC_SL_LIST))), 1); },
              [&] { Press(IDC_SL_SET_CURRENT); }, [&] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_TIN_SURFACES)); });
  EXPECT_EQ(caption, L"TINs");
  ASSERT_EQ(project->NumberOfSurfaces(geosurf_TIN), 3);
  // The new TIN was appended to the working list and is written back in that order, so it is index
  // 2 although the list showed it on top.
  EXPECT_STREQ(project->Tin(2)->Name(), L"Fresh");
  EXPECT_EQ(project->CurrentTinIndex(), 1) << "row 1 (newest first) was S1";
  // Writing the list back is one step for Undo, whatever number of edits it contains.
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_EQ(doc->UndoState().text, CString(L"&Undo edit surfaces\tCtrl+Z"));
}

TEST_F(SurfaceListDlgs, TheAlignmentCommandOpensItsListAndKeepsTheProjectOnCancel)
{
  AddRoads({L"Main", L"Haul"});
  // Index 1 is "Haul", the newer one, and so the top row of the list.
  project->SetCurrentAlignmentIndex(1);
  std::wstring caption;
  int rows = -1, selected = -2;
  WhileModal({[&] {
                caption = TextOf(::GetActiveWindow());
                rows = static_cast<int>(::SendMessageW(ActiveItem(IDC_SL_LIST), LVM_GETITEMCOUNT, 0, 0));
                // Searching from -1 includes the first row; the answer is a row number and not an
                // index in the project.
                selected = static_cast<int>(::SendMessageW(ActiveItem(IDC_SL_LIST), LVM_GETNEXTITEM,
                                                           static_cast<WPARAM>(-1), LVNI_SELECTED));
                Press(IDC_SL_SET_CURRENT);
              },
              [&] { Press(IDC_SL_DELETE); }, [&] { Press(IDCANCEL); }},
             [&] { EXPECT_TRUE(doc->Command(ID_ALIGNMENT_ALIGNMENTS)); });
  EXPECT_EQ(caption, L"Alignments");
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(selected, 0) << "the current (newest) alignment is selected at opening";
  EXPECT_EQ(project->NumberOfSurfaces(geosurf_Road), 2);
  EXPECT_EQ(project->CurrentAlignmentIndex(), 1);
  EXPECT_STREQ(project->Alignment(0)->Name(), L"Main");
  EXPECT_FALSE(doc->UndoState().enabled);

  // OK with the current alignment deleted: none is current.
  WhileModal({[&] { ClickRow(*static_cast<VU21ListCtrl*>(CWnd::FromHandle(ActiveItem(IDC_SL_LIST))), 0); },
              [&] { Press(IDC_SL_DELETE); }, [&] { Press(IDOK); }},
             [&] { EXPECT_TRUE(doc->Command(ID_ALIGNMENT_ALIGNMENTS)); });
  ASSERT_EQ(project->NumberOfSurfaces(geosurf_Road), 1);
  EXPECT_STREQ(project->Alignment(0)->Name(), L"Main");
  // 0xFFFF is the project's mark for no current alignment; the index must not slide over to the
  // remaining one.
  EXPECT_EQ(project->CurrentAlignmentIndex(), 0xFFFF);
  EXPECT_EQ(doc->UndoState().text, CString(L"&Undo edit alignments\tCtrl+Z"));
}

// An import that ends while the TIN or alignment list is open merges its surfaces into the project
// under the dialog: OK writes the edited list back and keeps them after it, with the edit applied
// to the surfaces the dialog showed.
TEST_F(SurfaceListDlgs, SurfacesAnImportMergesWhileTheListIsOpenStayAfterOk)
{
  const struct {
    const char* what;
    UINT command;
    int kind;
    geosurf_SurfaceType surface;
  } cases[] = {{"TINs", ID_TIN_SURFACES, importkind_Tins, geosurf_TIN},
               {"alignments", ID_ALIGNMENT_ALIGNMENTS, importkind_Alignments, geosurf_Road}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the fixture's document, so the second case starts without the surfaces and the undo
    // steps of the first; project has to follow.
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    project = &doc->ProjectFile();
    if (c.surface == geosurf_TIN)
      AddTins({L"Old", L"Gone"});
    else
      AddRoads({L"Old", L"Gone"});
    // Stands in for reading a file: the scripted reader calls it with the import's own file, which
    // receives one surface named "Imported".
    const auto fill = [&c](CQJ3File& file) {
      if (c.surface == geosurf_TIN) {
        CGeoTIN* tin = Triangle(6, 7);
        tin->SetName(L"Imported");
        file.AddTin(tin, 0xFFFF, 0x100, 0, 0);
      } else {
        auto* road = new CGeoRoad();
        roadtest::StraightRoad(*road);
        road->SetName(L"Imported");
        file.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
      }
    };
    CBackgroundImport& import = doc->BackgroundImport();
    int whileOpen = 0;
    // With the list open: the import ends (its end handled in the dialog's loop), then the newest
    // row the dialog shows ("Gone") is deleted and the list taken with OK.
    WhileModal({[&] {
                  // Begin supplies the file that the reader fills, so it must come before Started,
                  // which takes over the reader built on that file.
                  CQJ3File& file = import.Begin(c.kind, CString());
                  import.Started(std::make_unique<velmora::test::ScriptedReader>(
                      import.Callback(), file, fill,
                      std::vector<ImportMessage>{velmora::test::Message(importmsg_Completed)}));
                },
                testsupport::ModalScript::When(
                    [&] { return import.ImportFile() == nullptr; },
                    [&] {
                      // The two surfaces of the test and the merged one make 3, while the open
                      // list still shows 2 rows. The condition before this step waits until the
                      // import has let go of its file.
                      whileOpen = project->NumberOfSurfaces(c.surface);
                      ClickRow(*static_cast<VU21ListCtrl*>(CWnd::FromHandle(ActiveItem(IDC_SL_LIST))), 0);
                    }),
                [&] { Press(IDC_SL_DELETE); }, [&] { Press(IDOK); }},
               [&] { EXPECT_TRUE(doc->Command(c.command)); });
    ASSERT_EQ(whileOpen, 3) << "the import had not merged while the list was open";
    std::vector<std::wstring> names;
    for (std::uint16_t i = 0; i < project->NumberOfSurfaces(c.surface); ++i)
      names.push_back(project->Surface(project->ChildSurfaceIndex(c.surface, i))->Name().GetString());
    // The deletion of "Gone" must hit that surface in the project and not be undone by writing
    // back, and "Imported", unknown to the dialog, must come after the edited list.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Old", L"Imported"}));
  }
}

// A header click while a name is being typed sorts the rows under the open edit: the edit ends
// first, on the row it was opened on, and the typed name is that row's; it went to the row that
// the sort put there before (the first by name), and the renamed row kept its name.
TEST_F(SurfaceListDlgs, AHeaderClickDuringAnEditLeavesTheTypedNameWithItsRow)
{
  AddTins({L"Old", L"Middle", L"Newest"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  bool editing = false;
  std::vector<int> order;
  // F2 opens the edit on the top row, "Newest", which has to stay the target of the text whatever
  // the rows do afterwards.
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [] { platform::gui::InjectKeyPress(VK_F2); },
              [&] {
                editing = dialog.m_surfaceList.GetEditControl() != nullptr;
                for (const wchar_t* c = L"Renamed"; *c; ++c)
                  platform::gui::InjectChar(*c);
                // The click follows the typed characters within the same step, with no Return in
                // between, so it is the header click itself that has to end the edit.
                CHeaderCtrl* header = dialog.m_surfaceList.GetHeaderCtrl();
                ASSERT_NE(header, nullptr);
                CRect r;
                ASSERT_TRUE(header->GetItemRect(0, &r));
                header->ClientToScreen(&r);
                ClickAt(r);
              },
              [&] {
                // Read in a later step, when the click has been handled and the rows have been
                // sorted.
                order = RowOrder(dialog);
                Press(IDOK);
              }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_TRUE(editing);
  // Newest first: the first row showed "Newest".
  EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"Old", L"Middle", L"Renamed"}));
  // Sorted by name with the new name: Middle, Old, Renamed.
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

// A click on another row's description while a name is being typed ends the edit: the typed text
// is the edited row's name, not its description (the edit took its column from that last click).
TEST_F(SurfaceListDlgs, AClickOnAnotherCellEndsAnEditInTheColumnItWasOpenedOver)
{
  AddTins({L"Old", L"Middle", L"Newest"});
  CTINsDlg dialog(project);
  Fill(dialog, geosurf_TIN, -1);
  WhileModal({[&] { ClickRow(dialog.m_surfaceList, 0); }, [] { platform::gui::InjectKeyPress(VK_F2); },
              [&] {
                for (const wchar_t* c = L"Renamed"; *c; ++c)
                  platform::gui::InjectChar(*c);
                CRect cell;
                // The description cell of the second row, "Middle": both its row and its column
                // differ from the edit that is open, so either being taken from the click would
                // show.
                ASSERT_TRUE(dialog.m_surfaceList.GetSubItemRect(1, 1, LVIR_LABEL, cell));
                dialog.m_surfaceList.ClientToScreen(&cell);
                ClickAt(cell);
              },
              [&] { Press(IDOK); }},
             [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  // Newest first: the first row showed "Newest".
  EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"Old", L"Middle", L"Renamed"}));
  // The text must not appear as a description in any entry, neither in the renamed one nor in the
  // one clicked.
  for (const auto& entry : dialog.m_surfaces)
    EXPECT_STRNE(entry->Description().GetString(), L"Renamed") << entry->Name().GetString();
}

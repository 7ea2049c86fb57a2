// The layers page behind the project document's "View layers" command, the point labels dialog
// and the avoidance layers dialog, run modally from the program's own templates on a headless
// screen and driven by real keys and clicks: names edited in place, the buttons' work in the
// project, what OK and Cancel leave, and the undo step.
#include "velmora/dialogs/AvoidanceLayersDlg.h"
#include "velmora/dialogs/FeatureLayersDlg.h"
#include "velmora/dialogs/FeaturePointLabelsDlg.h"

#include "pemrin/ColorDlgIds.h"

#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/LayersResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

// A control of the active window or of one of its pages.
HWND Find(int id)
{
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumChildWindows(
      ::GetActiveWindow(),
      [](HWND child, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (::GetDlgCtrlID(child) == s->id && ::IsWindowVisible(child)) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Click(int id)
{
  RECT r{};
  ::GetWindowRect(Find(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A click on a control of the active window itself (the colour dialog's buttons).
void PressItemOfActive(int id)
{
  RECT r{};
  ::GetWindowRect(::GetDlgItem(::GetActiveWindow(), id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void Type(const wchar_t* text)
{
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

std::wstring ActiveCaption()
{
  wchar_t text[128] = {};
  ::GetWindowTextW(::GetActiveWindow(), text, 128);
  return text;
}

std::wstring ListText(int row, int column)
{
  wchar_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  ::SendMessageW(Find(IDC_LY_LIST), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
  return text;
}

void SelectRow(int row)
{
  LVITEMW item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(Find(IDC_LY_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
  ::SendMessageW(Find(IDC_LY_LIST), LVM_SETSELECTIONMARK, 0, row);
}

// A real click in the list: below its rows (where no row is), or on a row's visibility box.
void ClickBelowRows()
{
  RECT r{};
  ::GetWindowRect(Find(IDC_LY_LIST), &r);
  platform::gui::InjectClick(r.left + 20, r.bottom - 8);
}

void ClickVisibilityBox(int row)
{
  RECT icon{};
  icon.left = LVIR_ICON;
  ::SendMessageW(Find(IDC_LY_LIST), LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&icon));
  POINT at{icon.left - 8, (icon.top + icon.bottom) / 2};
  ::ClientToScreen(Find(IDC_LY_LIST), &at);
  platform::gui::InjectClick(at.x, at.y);
}

// Starts editing a row's name, types the text (replacing the name) and ends with Enter.
void Rename(int row, const wchar_t* name)
{
  ::SendMessageW(Find(IDC_LY_LIST), LVM_EDITLABELW, static_cast<WPARAM>(row), 0);
  Type(name);
  platform::gui::InjectKeyPress(VK_RETURN);
}

class Layers : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"})
      P().CreateNewLayer(name, 1, nullptr, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  // Runs a modal window (the sheet of a command, or a dialog) with the steps played inside it;
  // false when it was still up after them.
  bool Script(const std::function<void()>& run, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    run();
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }
  bool RunLayers(const std::vector<std::function<void()>>& steps)
  {
    return Script([&] { doc->Command(ID_PROJECT_LAYERS); }, steps);
  }
  std::vector<std::uint16_t> States()
  {
    std::vector<std::uint16_t> states;
    for (std::uint16_t l = 0; l < P().NumberOfLayers(); ++l)
      states.push_back(P().LayerState(l));
    return states;
  }

  std::unique_ptr<TestDoc> doc;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// A name equal to another layer's in another letter case is refused and the same row is edited
// again; the layer's own name in another case is then taken, and OK makes it one undo step.
TEST_F(Layers, CaseOnlyDuplicateNameIsRefusedAndOwnNameInAnotherCaseIsTaken)
{
  std::wstring caption, shown;
  ASSERT_TRUE(RunLayers({[&] { caption = ActiveCaption(); }, [&] { Rename(1, L"ALPHA"); },
                         // The refusal put the row back into editing: typing goes on in its editor.
                         [&] {
                           ASSERT_NE(::SendMessageW(Find(IDC_LY_LIST), LVM_GETEDITCONTROL, 0, 0), 0);
                           Type(L"bETA");
                           platform::gui::InjectKeyPress(VK_RETURN);
                         },
                         [&] { shown = ListText(1, 0); }, [&] { Click(IDOK); }}));
  EXPECT_EQ(caption, L"View layers");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Name exists already!");
  EXPECT_EQ(shown, L"bETA");
  EXPECT_STREQ(P().LayerName(0), L"Alpha");
  EXPECT_STREQ(P().LayerName(1), L"bETA");
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_EDIT_LAYERS));
}

// The project keeps the first 64 characters of a layer name: a longer name whose first 64 are
// another layer's is refused as that layer's name, while a layer's own long name may be typed
// longer.
TEST_F(Layers, NameLongerThanKeptIsRefusedWhenItsKeptPartIsAnotherLayersName)
{
  const std::wstring kept(64, L'K');
  P().SetLayerName(0, kept.c_str());
  const std::wstring longer = kept + L"erb";
  ASSERT_TRUE(RunLayers({[&] { Rename(1, longer.c_str()); },
                         [&] {
                           ASSERT_NE(::SendMessageW(Find(IDC_LY_LIST), LVM_GETEDITCONTROL, 0, 0), 0);
                           platform::gui::InjectKeyPress(VK_ESCAPE);
                         },
                         [&] { Rename(0, longer.c_str()); }, [&] { Click(IDOK); }}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Name exists already!");
  EXPECT_EQ(P().LayerName(0), kept);
  EXPECT_STREQ(P().LayerName(1), L"Beta");
}

// A typed name is taken without the blanks at its ends, as a text file with a layer column gives
// it back: a name of blanks only is no name, one that is another layer's but for its blanks is
// refused, and either is typed again; only a name that then differs from every other is kept. A
// name the project holds with such blanks, edited and handed back unchanged, stays as it is.
TEST_F(Layers, TypedNameIsTakenWithoutItsEndBlanks)
{
  const struct {
    const wchar_t* held;    // the second layer's name before
    const wchar_t* typed;   // in place of it (empty: the held name left as it is)
    const wchar_t* refusal; // null: taken as `kept`
    bool atOk;              // refused by OK, not by Enter
    const wchar_t* kept;
  } cases[] = {
      {L"Beta", L"Alpha ", L"Name exists already!", false, L"Delta"},
      {L"Beta", L" gamma", L"Name exists already!", false, L"Delta"},
      {L"Beta", L"   ", L"All layers must be named !", true, L"Delta"},
      {L"Beta", L" Epsilon ", nullptr, false, L"Epsilon"},
      {L" Beta ", L"", nullptr, false, L" Beta "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(L"[") + c.held + L"] [" + c.typed + L"]");
    P().SetLayerName(1, c.held);
    const std::size_t before = Messages().size();
    const auto retype = [] {
      ASSERT_NE(::SendMessageW(Find(IDC_LY_LIST), LVM_GETEDITCONTROL, 0, 0), 0);
      Type(L"Delta");
      platform::gui::InjectKeyPress(VK_RETURN);
    };
    std::vector<std::function<void()>> steps{[&] { Rename(1, c.typed); }};
    if (c.refusal && !c.atOk)
      steps.push_back(retype);
    steps.push_back([] { Click(IDOK); });
    if (c.refusal && c.atOk) {
      steps.push_back(retype);
      steps.push_back([] { Click(IDOK); });
    }
    EXPECT_TRUE(RunLayers(steps));
    const std::vector<std::wstring> shown(Messages().begin() + static_cast<std::ptrdiff_t>(before),
                                          Messages().end());
    EXPECT_EQ(shown, c.refusal ? std::vector<std::wstring>{c.refusal} : std::vector<std::wstring>{});
    ASSERT_EQ(P().NumberOfLayers(), 3);
    EXPECT_STREQ(P().LayerName(0), L"Alpha");
    EXPECT_STREQ(P().LayerName(1), c.kept);
    EXPECT_STREQ(P().LayerName(2), L"Gamma");
  }
}

// A new layer comes last, unnamed and in editing; OK while it has no name is refused with "All
// layers must be named !" and its name is edited again; once named, OK closes the sheet.
TEST_F(Layers, OkIsRefusedWhileALayerHasNoName)
{
  bool editing = false;
  ASSERT_TRUE(RunLayers({[&] { Click(IDC_LY_NEW); },
                         [&] { editing = ::SendMessageW(Find(IDC_LY_LIST), LVM_GETEDITCONTROL, 0, 0) != 0; },
                         [&] { platform::gui::InjectKeyPress(VK_RETURN); }, // an empty name, taken for now
                         [&] { Click(IDOK); },
                         [&] {
                           ASSERT_NE(::SendMessageW(Find(IDC_LY_LIST), LVM_GETEDITCONTROL, 0, 0), 0);
                           Type(L"Delta");
                           platform::gui::InjectKeyPress(VK_RETURN);
                         },
                         [&] { Click(IDOK); }}));
  EXPECT_TRUE(editing) << "the new layer was not put into editing";
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"All layers must be named !");
  ASSERT_EQ(P().NumberOfLayers(), 4);
  EXPECT_STREQ(P().LayerName(3), L"Delta");
  EXPECT_EQ(P().LayerColorIdx(3), 6);
  EXPECT_TRUE(doc->UndoState().enabled);
}

// A name typed and OK clicked before Enter is taken, not refused as missing.
TEST_F(Layers, NameStillBeingTypedIsTakenByOk)
{
  ASSERT_TRUE(RunLayers({[&] { Click(IDC_LY_NEW); }, [&] { Type(L"Epsilon"); }, [&] { Click(IDOK); }}));
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(P().NumberOfLayers(), 4);
  EXPECT_STREQ(P().LayerName(3), L"Epsilon");
}

// Escape gives a name edit up: the layer keeps its name.
TEST_F(Layers, EscapedNameEditKeepsTheName)
{
  ASSERT_TRUE(RunLayers({[&] {
                           ::SendMessageW(Find(IDC_LY_LIST), LVM_EDITLABELW, 2, 0);
                           Type(L"Other");
                           platform::gui::InjectKeyPress(VK_ESCAPE);
                         },
                         [&] { Click(IDOK); }}));
  EXPECT_STREQ(P().LayerName(2), L"Gamma");
  EXPECT_FALSE(doc->UndoState().enabled) << "nothing changed, yet an undo step was taken";
}

// The check boxes and "Show none" change the project at once: Cancel keeps every layer hidden,
// with no undo step; a check box ticked again and OK is one step.
TEST_F(Layers, CancelAfterShowNoneKeepsTheLayersHidden)
{
  P().SetLayerState(1, 0x2201); // visible, with avoidance bits that stay
  ASSERT_TRUE(RunLayers({[&] { Click(IDC_LY_SHOW_NONE); }, [&] { Click(IDCANCEL); }}));
  for (std::uint16_t l = 0; l < P().NumberOfLayers(); ++l)
    EXPECT_FALSE(P().LayerIsVisible(l)) << l;
  EXPECT_EQ(P().LayerState(1), 0x2200);
  EXPECT_FALSE(doc->UndoState().enabled);

  ASSERT_TRUE(RunLayers({[&] {
                           // The space bar ticks the focused row's box.
                           SelectRow(2);
                           ::SetFocus(Find(IDC_LY_LIST));
                           platform::gui::InjectKeyPress(VK_SPACE);
                         },
                         [&] { Click(IDOK); }}));
  EXPECT_FALSE(P().LayerIsVisible(0));
  EXPECT_TRUE(P().LayerIsVisible(2));
  EXPECT_TRUE(doc->UndoState().enabled);
}

// Deleting the last row selects the new last row; deleting the only layer leaves no selection;
// Cancel on the question deletes nothing.
TEST_F(Layers, DeleteAsksAndSelectsTheRowAtTheSamePlace)
{
  int selected = -2;
  ASSERT_TRUE(RunLayers(
      {[&] { SelectRow(2); }, [&] { Click(IDC_LY_DELETE); },
       [&] { selected = static_cast<int>(::SendMessageW(Find(IDC_LY_LIST), LVM_GETSELECTIONMARK, 0, 0)); },
       [&] { Click(IDOK); }}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Delete layer and all of it's contents ?");
  ASSERT_EQ(P().NumberOfLayers(), 2);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(doc->UndoState().enabled);

  platform::mfc::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDCANCEL; });
  ASSERT_TRUE(RunLayers({[&] { SelectRow(0); }, [&] { Click(IDC_LY_DELETE); }, [&] { Click(IDOK); }}));
  EXPECT_EQ(P().NumberOfLayers(), 2);
}

// Delete takes the highlighted layer, never the row clicked last: a click below the rows leaves
// no layer highlighted and Delete then asks nothing and deletes nothing, and a click on another
// row's visibility box leaves the highlighted layer the one deleted.
TEST_F(Layers, DeleteTakesTheHighlightedLayerOnly)
{
  struct Case {
    const char* what;
    std::function<void()> click;
    std::vector<std::wstring> left;
    std::size_t questions;
  };
  const Case cases[] = {
      {"below the rows", [] { ClickBelowRows(); }, {L"Alpha", L"Beta", L"Gamma"}, 0},
      {"another row's box", [] { ClickVisibilityBox(2); }, {L"Alpha", L"Gamma"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (P().NumberOfLayers() > 0)
      P().DeleteLayer(0);
    for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"})
      P().CreateNewLayer(name, 1, nullptr, nullptr);
    const std::size_t asked = Messages().size();
    int highlighted = -2;
    ASSERT_TRUE(RunLayers({[&] { SelectRow(1); }, [&] { c.click(); },
                           [&] {
                             highlighted = static_cast<int>(::SendMessageW(
                                 Find(IDC_LY_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                             Click(IDC_LY_DELETE);
                           },
                           [&] { Click(IDOK); }}));
    EXPECT_EQ(highlighted, c.questions ? 1 : -1);
    std::vector<std::wstring> left;
    for (std::uint16_t l = 0; l < P().NumberOfLayers(); ++l)
      left.emplace_back(P().LayerName(l));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(Messages().size() - asked, c.questions);
  }
}

// "Set color..." colours the highlighted layer, not the row whose visibility box was clicked
// since.
TEST_F(Layers, SetColorTakesTheHighlightedLayerAfterAVisibilityClick)
{
  ASSERT_TRUE(RunLayers({[&] { SelectRow(1); }, [&] { ClickVisibilityBox(2); },
                         [&] { Click(IDC_LY_SET_COLOR); }, [&] { PressItemOfActive(10202 + 3); },
                         [&] { PressItemOfActive(IDC_COLOR_OK); }, [&] { Click(IDOK); }}));
  EXPECT_NE(P().LayerColorIdx(1), 1);
  EXPECT_EQ(P().LayerColorIdx(2), 1);
  EXPECT_FALSE(P().LayerIsVisible(2));
}

// A layer hidden on the page keeps nothing selected, as hiding the selected layers leaves none:
// its objects stayed selected, so a later cut or delete took objects the user could not see. The
// shown layers keep their selection and so do the control points, which are on no layer.
TEST_F(Layers, HidingALayerDropsItsObjectsFromTheSelection)
{
  const struct {
    const char* what;
    std::function<void()> hide;
    std::uint32_t shownPoints; // the selected points left, all on Beta
  } cases[] = {
      {"its box", [] { ClickVisibilityBox(0); }, 1},
      {"show none", [] { Click(IDC_LY_SHOW_NONE); }, 0},
  };
  for (const auto& c : cases) {
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    for (const wchar_t* name : {L"Alpha", L"Beta"})
      P().CreateNewLayer(name, 1, nullptr, nullptr);
    qj3_test::AddGridPoint(P(), 0, 1, 1, 0, L"A0");
    qj3_test::AddGridPoint(P(), 1, 2, 2, 0, L"B0");
    P().AddLabel(L"Kerb", 0, geo_nee{5, 5, 0}, 1, 0, 0, 0);
    qj3_test::AddPolyline(P(), 0, {{0, 0, 0, 0}, {0, 5, 0, 0}});
    morvath_CalibrationPoint control{};
    std::wcsncpy(control.name, L"C0", 32);
    control.local = geo_nee{10, 10, 0};
    control.projected = control.alternate = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    control.flags = CALPT_HORIZONTAL | CALPT_VERTICAL;
    morvath_Error error{};
    P().Transformation().AddPoint(&control, &error);
    P().SelectAllVisible(nullptr);
    ASSERT_EQ(P().TotalNumberSelectedControlPoints(), 1u);

    ASSERT_TRUE(RunLayers({c.hide, [&] { Click(IDOK); }})) << c.what;
    ASSERT_FALSE(P().LayerIsVisible(0)) << c.what;
    EXPECT_FALSE(P().PointIsSelected(0, 0, qjfile_MainSelection)) << c.what;
    EXPECT_FALSE(P().LabelFlags(0, 0) & qjfile_LbSelected) << c.what;
    EXPECT_FALSE(P().PLineFlags(0, 0) & qjfile_PLSelected) << c.what;
    EXPECT_EQ(P().TotalNumberSelectedPoints(), c.shownPoints) << c.what;
    EXPECT_EQ(P().PointIsSelected(1, 0, qjfile_MainSelection), c.shownPoints == 1) << c.what;
    EXPECT_EQ(P().TotalNumberSelectedLabels(), 0u) << c.what;
    EXPECT_EQ(P().TotalNumberSelectedPLines(), 0u) << c.what;
    EXPECT_EQ(P().TotalNumberSelectedControlPoints(), 1u) << c.what;
    EXPECT_EQ(P().Transformation().NumberOfSelectedPoints(), 1) << c.what;
  }
}

// Deleting every layer one by one leaves an empty list, no selection and the colour and label
// buttons disabled.
TEST_F(Layers, DeletingTheOnlyLayerLeavesNoSelection)
{
  int mark = 0;
  bool colourEnabled = true, labelsEnabled = true;
  ASSERT_TRUE(RunLayers({[&] { SelectRow(0); }, [&] { Click(IDC_LY_DELETE); }, [&] { Click(IDC_LY_DELETE); },
                         [&] { Click(IDC_LY_DELETE); },
                         [&] {
                           mark = static_cast<int>(
                               ::SendMessageW(Find(IDC_LY_LIST), LVM_GETSELECTIONMARK, 0, 0));
                           colourEnabled = ::IsWindowEnabled(Find(IDC_LY_SET_COLOR));
                           labelsEnabled = ::IsWindowEnabled(Find(IDC_LY_POINT_LABELS));
                         },
                         [&] { Click(IDOK); }}));
  EXPECT_EQ(P().NumberOfLayers(), 0);
  EXPECT_EQ(mark, -1);
  EXPECT_FALSE(colourEnabled);
  EXPECT_FALSE(labelsEnabled);
  EXPECT_EQ(Messages().size(), 3u);
}

// "Set color...": Cancel changes nothing; a palette colour confirmed becomes the selected layer's
// colour index, and only its.
TEST_F(Layers, SetColorGivesTheChosenColourToTheSelectedLayerOnly)
{
  ASSERT_TRUE(RunLayers({[&] {
                           SelectRow(1);
                           Click(IDC_LY_SET_COLOR);
                         },
                         [&] { PressItemOfActive(10202 + 3); }, [&] { PressItemOfActive(IDC_COLOR_CANCEL); },
                         [&] { Click(IDOK); }}));
  EXPECT_EQ(P().LayerColorIdx(1), 1);
  EXPECT_FALSE(doc->UndoState().enabled);
  ASSERT_TRUE(RunLayers({[&] {
                           SelectRow(1);
                           Click(IDC_LY_SET_COLOR);
                         },
                         [&] { PressItemOfActive(10202 + 3); }, [&] { PressItemOfActive(IDC_COLOR_OK); },
                         [&] { Click(IDOK); }}));
  EXPECT_NE(P().LayerColorIdx(1), 1);
  EXPECT_EQ(P().LayerColorIdx(0), 1);
  EXPECT_EQ(P().LayerColorIdx(2), 1);
  EXPECT_TRUE(doc->UndoState().enabled);
}

// The labels of every layer through the page's "Point labels...": the six label bits replaced
// and every other bit (visibility, avoidance, surface mode, the rest) kept, layer by layer.
TEST_F(Layers, LabelsToAllLayersKeepEveryOtherBit)
{
  const std::uint16_t before[] = {0xFFFF, 0x0001, 0x2E02};
  for (std::uint16_t l = 0; l < 3; ++l)
    P().SetLayerState(l, before[l]);
  bool planeEnabled = true;
  ASSERT_TRUE(RunLayers({[&] {
                           SelectRow(1);
                           Click(IDC_LY_POINT_LABELS);
                         },
                         [&] {
                           planeEnabled = ::IsWindowEnabled(Find(IDC_PL_PLANE_CUT));
                           Click(IDC_PL_NAMES);      // on
                           Click(IDC_PL_ELEVATIONS); // on
                           Click(IDC_PL_ALL_LAYERS);
                           Click(IDOK);
                         },
                         [&] { Click(IDOK); }}));
  EXPECT_FALSE(planeEnabled) << "no current plane: its box is disabled";
  for (std::uint16_t l = 0; l < 3; ++l)
    EXPECT_EQ(P().LayerState(l), (before[l] & 0xFF03) | 0x0014) << l;
  EXPECT_TRUE(doc->UndoState().enabled);
}

// The labels of one layer leave the others as they were; with a cut/fill label the points'
// cut/fill values are computed against the current TIN.
TEST(PointLabels, OneLayerOnlyAndCutsComputedForACutFillLabel)
{
  CQJ3File project;
  const std::uint16_t a = project.CreateNewLayer(L"A", 1, nullptr, nullptr);
  const std::uint16_t b = project.CreateNewLayer(L"B", 1, nullptr, nullptr);
  project.SetLayerState(a, 0x0085);
  project.SetLayerState(b, 0x0085);
  CFeaturePointLabelsDlg dialog;
  dialog.SetLabelBits(0x0018);
  EXPECT_EQ(dialog.LabelBits(), 0x0018);
  EXPECT_EQ(dialog.m_allLayers, 0);
  EXPECT_FALSE(dialog.ApplyTo(project, b)) << "no cut/fill label: nothing to compute";
  EXPECT_EQ(project.LayerState(a), 0x0085);
  EXPECT_EQ(project.LayerState(b), 0x0019);
  dialog.m_tinCut = 1;
  EXPECT_TRUE(dialog.ApplyTo(project, a));
  EXPECT_EQ(project.LayerState(a), 0x0039);
}

// The cut/fill boxes: enabled with their current surface only; a click on one unchecks the other
// enabled one, and a disabled box keeps the value it was given.
TEST_F(Layers, OneCutFillBoxAtATimeAndADisabledBoxKeepsItsValue)
{
  auto* tin = new CGeoTIN;
  const geo_nee corners[] = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}};
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(1, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(L"Ground"));
  P().AddTin(tin, 0xFFFF, 0x100, 0, 0);
  P().SetCurrentTinIndex(0);
  CFeaturePointLabelsDlg dialog;
  dialog.m_pQJ3File = &P();
  dialog.SetLabelBits(0x0080); // a plane label, without a current plane
  bool tinEnabled = false, alignmentEnabled = true, planeEnabled = true;
  std::wstring caption;
  ASSERT_TRUE(Script([&] { dialog.DoModal(); }, {[&] {
                       caption = ActiveCaption();
                       tinEnabled = ::IsWindowEnabled(Find(IDC_PL_TIN_CUT));
                       alignmentEnabled = ::IsWindowEnabled(Find(IDC_PL_ALIGNMENT_CUT));
                       planeEnabled = ::IsWindowEnabled(Find(IDC_PL_PLANE_CUT));
                       Click(IDC_PL_TIN_CUT);
                       Click(IDOK);
                     }}));
  EXPECT_EQ(caption, L"Point labels");
  EXPECT_TRUE(tinEnabled);
  EXPECT_FALSE(alignmentEnabled);
  EXPECT_FALSE(planeEnabled);
  EXPECT_EQ(dialog.LabelBits(), 0x00A0);

  // With a current plane its box is enabled, and the TIN box's click unchecks it.
  auto* plane = new CGeoPlane;
  plane->SetName(CString(L"Pad"));
  P().AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  P().SetCurrentPlaneIndex(0);
  CFeaturePointLabelsDlg again;
  again.m_pQJ3File = &P();
  again.SetLabelBits(0x0084);
  ASSERT_TRUE(Script([&] { again.DoModal(); }, {[&] {
                       planeEnabled = ::IsWindowEnabled(Find(IDC_PL_PLANE_CUT));
                       Click(IDC_PL_TIN_CUT);
                       Click(IDOK);
                     }}));
  EXPECT_TRUE(planeEnabled);
  EXPECT_EQ(again.LabelBits(), 0x0024);
}

// The avoidance dialog's texts and cycles as tables: the mode and the surface mode of a state.
TEST(AvoidanceLayers, ModeAndSurfaceTextsAndTheSurfaceCycle)
{
  const struct {
    std::uint16_t state;
    const wchar_t* mode;
    const wchar_t* surface;
    std::uint16_t next; // after "Surface Mode"
  } cases[] = {
      {0x0001, L"Off", L"Off", 0x0401},     {0x0601, L"2D", L"Above", 0x0A01},
      {0x2200, L"3D", L"Off", 0x2600},      {0x0400, L"Off", L"Above", 0x0800},
      {0x0800, L"Off", L"Below", 0x0C00},   {0x0C00, L"Off", L"Above/Below", 0x1000},
      {0x1000, L"Off", L"Outside", 0x0000}, {0x1400, L"Off", L"Above", 0x0000},
      {0x1800, L"Off", L"Below", 0x0000},   {0x1C00, L"Off", L"Above/Below", 0x0000},
      {0xE3FF, L"3D", L"Off", 0xE7FF},
  };
  for (const auto& c : cases) {
    const std::uint16_t state = c.state, next = c.next;
    EXPECT_EQ(std::wstring(CAvoidanceLayersDlg::ModeText(state).GetString()), c.mode) << std::hex << state;
    EXPECT_EQ(std::wstring(CAvoidanceLayersDlg::SurfaceText(state).GetString()), c.surface)
        << std::hex << state;
    EXPECT_EQ(CAvoidanceLayersDlg::NextSurfaceMode(state), next) << std::hex << state;
  }
}

// From the page's "Avoidance": "Mode" three times and "Surface Mode" five times bring the layer
// back to "Off", through every value in turn, each in the project at once; Cancel keeps them.
TEST_F(Layers, ModeThreeTimesAndSurfaceModeFiveTimesReturnToOff)
{
  P().SetLayerState(1, 0x0001);
  std::vector<std::wstring> modes, surfaces;
  std::vector<std::uint16_t> states;
  // Each press is taken before the next step: the step after it reads the row.
  const auto press = [&](int button, int column, std::vector<std::wstring>& texts) {
    return std::vector<std::function<void()>>{[button] { Click(button); },
                                              [&, column] {
                                                texts.push_back(ListText(1, column));
                                                states.push_back(P().LayerState(1));
                                              }};
  };
  std::wstring caption, title;
  std::vector<std::function<void()>> steps = {[&] {
                                                SelectRow(1);
                                                Click(IDC_LY_AVOIDANCE);
                                              },
                                              [&] {
                                                caption = ActiveCaption();
                                                wchar_t text[64] = {};
                                                ::GetWindowTextW(Find(IDC_AV_TITLE), text, 64);
                                                title = text;
                                                SelectRow(1);
                                              }};
  // "Mode" once more than its cycle and "Surface Mode" likewise: the last values stay for Cancel.
  for (int i = 0; i < 4; ++i)
    for (auto& step : press(IDC_AV_MODE, 1, modes))
      steps.push_back(step);
  for (int i = 0; i < 6; ++i)
    for (auto& step : press(IDC_AV_SURFACE_MODE, 3, surfaces))
      steps.push_back(step);
  steps.push_back([] { Click(IDC_AV_CANCEL); });
  steps.push_back([] { Click(IDCANCEL); });
  ASSERT_TRUE(RunLayers(steps));
  EXPECT_EQ(caption, L"Avoidance Data");
  EXPECT_EQ(title, L"Avoidance Data");
  EXPECT_EQ(modes, (std::vector<std::wstring>{L"2D", L"3D", L"Off", L"2D"}));
  EXPECT_EQ(surfaces,
            (std::vector<std::wstring>{L"Above", L"Below", L"Above/Below", L"Outside", L"Off", L"Above"}));
  EXPECT_EQ(states, (std::vector<std::uint16_t>{0x0201, 0x2201, 0x0001, 0x0201, 0x0601, 0x0A01, 0x0E01,
                                                0x1201, 0x0201, 0x0601}));
  EXPECT_EQ(P().LayerState(1), 0x0601) << "Cancel took back what the dialog did";
  EXPECT_EQ(P().LayerState(0), P().LayerState(2)) << "another layer changed";
}

// "Proximity" through the keypad: −1 is refused with "Null value not allowed" and the keypad
// comes again; 0 is taken and shown with one decimal.
TEST_F(Layers, ProximityZeroIsShownWithOneDecimalAndMinusOneIsRefused)
{
  P().SetLayerAvoidanceProximity(0, 2.5);
  std::wstring shown;
  CAvoidanceLayersDlg dialog(&P(), nullptr);
  const auto enter = [](const wchar_t* text) {
    HWND edit = ::GetFocus();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(text);
    platform::gui::InjectKeyPress(VK_RETURN);
  };
  ASSERT_TRUE(
      Script([&] { dialog.DoModal(); }, {[&] {
                                           SelectRow(0);
                                           Click(IDC_AV_PROXIMITY);
                                         },
                                         [&] { enter(L"-1"); }, [&] { enter(L"0"); },
                                         [&] { shown = ListText(0, 2); }, [&] { Click(IDC_AV_OK); }}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Null value not allowed");
  EXPECT_EQ(P().LayerAvoidanceProximity(0), 0.0);
  EXPECT_EQ(shown.substr(0, 3), L"0.0");
  EXPECT_EQ(shown.find(L"0.00"), std::wstring::npos) << shown;
}

// The keypad opens on the proximity with one decimal of the user's distance unit; OK on it
// without a change keeps the proximity the layer had (in US feet, 1 m shows as 3.3 ft, which is
// 1.0058 m) and leaves the project unmodified.
TEST_F(Layers, ProximityKeypadClosedUnchangedKeepsTheLayersProximity)
{
  const struct {
    units_HorizontalDistance unit;
    double proximity;
  } cases[] = {{hdist_Meters, 2.25}, {hdist_USSurveyFeet, 1.0}, {hdist_IntFeet, 0.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit);
    CQuantityUnits::Instance()->SetHorizontalDistance(c.unit);
    P().SetLayerAvoidanceProximity(0, c.proximity);
    P().SetModifiedFlag(0);
    CAvoidanceLayersDlg dialog(&P(), nullptr);
    ASSERT_TRUE(Script([&] { dialog.DoModal(); },
                       {[&] {
                          SelectRow(0);
                          Click(IDC_AV_PROXIMITY);
                        },
                        [] { platform::gui::InjectKeyPress(VK_RETURN); }, [&] { Click(IDC_AV_OK); }}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_DOUBLE_EQ(P().LayerAvoidanceProximity(0), c.proximity);
    EXPECT_EQ(P().IsModified(), 0);
  }
}

// The layer lists draw each row in its layer's colour on white, a white layer in black; the
// layers page takes the layer from the row's position, the avoidance list from its item data.
TEST(LayerLists, RowsAreDrawnInTheirLayersColourAndWhiteAsBlack)
{
  CQJ3File project;
  project.CreateNewLayer(L"Red", 1, nullptr, nullptr);
  project.CreateNewLayer(L"White", 6, nullptr, nullptr);
  const COLORREF red = project.LayerColor(0);
  ASSERT_EQ(project.LayerColor(1) & 0xFFFFFF, RGB(255, 255, 255));
  ASSERT_NE(red, RGB(0, 0, 0));
  const struct {
    bool itemData;
    DWORD_PTR row;
    LPARAM data;
    COLORREF text;
  } cases[] = {
      {false, 0, 1, red}, {false, 1, 0, RGB(0, 0, 0)}, {true, 0, 1, RGB(0, 0, 0)}, {true, 1, 0, red}};
  for (const auto& c : cases) {
    NMLVCUSTOMDRAW draw{};
    LRESULT result = 0;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    CFeatureLayersDlg::DrawRowInLayerColour(&draw.nmcd.hdr, &result, &project, c.itemData);
    EXPECT_EQ(result, CDRF_NOTIFYITEMDRAW);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = c.row;
    draw.nmcd.lItemlParam = c.data;
    CFeatureLayersDlg::DrawRowInLayerColour(&draw.nmcd.hdr, &result, &project, c.itemData);
    EXPECT_EQ(draw.clrText, c.text) << c.itemData << " " << c.row;
    EXPECT_EQ(draw.clrTextBk, RGB(255, 255, 255));
  }
}

// The QJ3 creation wizard walked by clicks on its buttons inside its modal loop: the pages it
// shows for a word of flags, Back and Next between them, the copy into the target, the summary
// and the name and path given on Finish.
#include "pemrin/CheckBox.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/StringEdit.h"
#include "pemrin/WizardSheet.h"
#include "platform/gui/Input.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "project/wizard/QJ3Wizard.h"
#include "project/wizard/QJ3WizardIds.h"
#include "project/wizard/QJ3WizardRoute.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::gui {
// This must keep the signature of the function it names, or the tests no longer link.
void UseHeadlessDisplay(int width, int height);
}

namespace {

// Each test gets a fresh fixture: a source named "Quarry" with two points on the layer "Stakes",
// and an empty, unnamed target. Tests add what else they need before they build the wizard.
class QJ3WizardTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The display has to be in place before a wizard creates its windows, and the input state is
    // reset so that clicks from one test do not carry over into the next.
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    const std::uint16_t layer = source.CreateNewLayer(L"Stakes", 1, L"1", 0);
    qj3_test::AddGridPoint(source, layer, 10, 20, 1, L"P1");
    qj3_test::AddGridPoint(source, layer, 11, 21, 2, L"P2");
    source.SetName(L"Quarry");
  }

  static void Click(CQJ3Wizard& wizard, int id)
  {
    // The button is looked up on the sheet, not on the page, and clicked at its centre in screen
    // coordinates. The click goes through the input path like a user's, so it belongs in a script
    // step, while the modal loop runs.
    HWND button = ::GetDlgItem(wizard.m_sheet->m_hWnd, id);
    RECT r{};
    ::GetWindowRect(button, &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // A click on a row of the active page's list.
  static void ClickRow(CQJ3Wizard& wizard, int listId, int row)
  {
    CWnd* list = wizard.m_sheet->GetActivePage()->GetDlgItem(listId);
    RECT r{};
    // GetItemRect answers in the list's client coordinates while the click needs screen
    // coordinates, hence the conversion below. The row is the one shown at that position, which
    // after a sort is not the index in the source.
    static_cast<CListCtrl*>(list)->GetItemRect(row, &r, LVIR_BOUNDS);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list->m_hWnd, &p);
    platform::gui::InjectClick(p.x, p.y);
  }
  // The texts the active page's list shows, top to bottom.
  static std::vector<CString> Rows(CQJ3Wizard& wizard, int listId)
  {
    // The text is asked of the control row by row, so this also works for a virtual list, which
    // stores no texts itself.
    auto* list = static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(listId));
    std::vector<CString> texts;
    for (int row = 0; row < list->GetItemCount(); ++row)
      texts.push_back(list->GetItemText(row, 0));
    return texts;
  }
  // One entry per shown row, top to bottom. After a sort the same choice therefore gives a
  // different vector.
  static std::vector<bool> Selected(CQJ3Wizard& wizard, int listId)
  {
    auto* list = static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(listId));
    std::vector<bool> on;
    for (int row = 0; row < list->GetItemCount(); ++row)
      on.push_back((list->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0);
    return on;
  }

  // Makes a named surface at height 5 over a square from -1 to 1 on both axes. The tests tell
  // surfaces apart by name alone, and hand the result straight to AddPlane without keeping the
  // pointer.
  static CGeoPlane* FlatPlane(const wchar_t* name)
  {
    auto* plane = new CGeoPlane();
    plane->SetFlatPlane(geo_nee{0, 0, 5});
    const geo_nee perimeter[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
    plane->SetName(CString(name));
    return plane;
  }

  // The wizard is given pointers to both files. As fixture members they outlive the wizard, which
  // is a local of the test body.
  CQJ3File source;
  CQJ3File target;
};

TEST_F(QJ3WizardTest, ExportOfSurfaceAndPointsWalksThreePagesAndFinishes)
{
  // The constructor already does work that can be checked before the loop runs: it names the
  // target, builds the sheet and fills m_pageNumbers. That table gives the sheet index for a page,
  // or -1 for a page the flags did not add.
  CQJ3Wizard wizard(&source, &target, qj3wiz_Export | qj3wiz_AddSurface | qj3wiz_AddPoints | qj3wiz_SelectAll);
  EXPECT_EQ(target.Name(), CString(L"Quarry")) << "the empty target name takes the source's";
  EXPECT_EQ(wizard.m_sheet->GetPageCount(), 3);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Surface], 0);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Points], 1);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Summary], 2);
  EXPECT_EQ(wizard.m_pageNumbers[qj3wiz_Lines], -1);

  // The steps write to these locals by reference during the loop, and the checks read them after
  // it has ended.
  std::vector<int> seen;
  CString caption;
  CString summaryCaption;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  testsupport::ModalScript script;
  // The script is set up first and its steps run inside RunWizard. The notes give 0, then 1 after
  // Next, 0 after Back, 2 after two Nexts, 1 after Back and 2 after the last Next.
  script.Run({note, [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZBACK); }, note,
              [&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] { Click(wizard, ID_WIZBACK); }, note, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                wizard.m_sheet->GetWindowText(caption);
                CWnd* page = wizard.m_sheet->GetActivePage();
                page->GetDlgItemText(IDC_QJ3WIZ_SUMMARY_CAPTION, summaryCaption);
                // The name is typed with its ending to show both results: the target is called
                // "Pit 3", and the path still ends in a single ".qj3".
                page->SetDlgItemText(IDC_QJ3WIZ_NAME, L"Pit 3.qj3");
                page->SetDlgItemText(IDC_QJ3WIZ_FOLDER, L"/data");
              },
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 2, 1, 2}));
  EXPECT_EQ(caption, CString(L"Export Project Data"));
  EXPECT_EQ(summaryCaption, CString(L"Export:"));
  // The Surface page was passed too, but the source has no surfaces, so no line appears for them.
  EXPECT_EQ(wizard.SummaryText(), CString(L"Point(s) : 2\r\n"));
  // Next was pressed on the Points page twice, because the script went back from Summary. The
  // count stays 2 and does not grow to 4.
  EXPECT_EQ(target.NumberOfPoints(qjfile_AllLayers, 0), 2u);
  EXPECT_EQ(target.Name(), CString(L"Pit 3"));
  EXPECT_EQ(wizard.m_outputPath, CString(L"/data\\Pit 3.qj3"));
}

TEST_F(QJ3WizardTest, FlagsPageIsSkippedForATargetThatReceivesNothing)
{
  // Without qj3wiz_SelectAll no points are chosen, so Next copies nothing and the target is still
  // empty when the route decides about Flags. The sheet holds Flags at index 1 all the same, which
  // is why the walk jumps from 0 to 2 and back.
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddPoints | qj3wiz_AddFlags);
  std::vector<int> seen;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  testsupport::ModalScript script;
  script.Run({note, [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZBACK); }, note,
              [&] { Click(wizard, IDCANCEL); }});
  EXPECT_EQ(wizard.RunWizard(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 0})) << "Points, Summary (Flags skipped), Points";
  EXPECT_EQ(target.NumberOfPoints(qjfile_AllLayers, 0), 0u) << "the choice starts at None";
}

TEST_F(QJ3WizardTest, SurfacePageCopiesTheSelectedRowAfresh)
{
  // These are assertions because the later steps rely on "Base" being row 0 and "Top" row 1.
  ASSERT_EQ(source.AddPlane(FlatPlane(L"Base"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  ASSERT_EQ(source.AddPlane(FlatPlane(L"Top"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  // Making the second surface current shows that the preselection follows the source's current
  // surface and is not simply the first row.
  source.SetCurrentSurfaceIndex(1, geosurf_None);
  ASSERT_EQ(target.AddPlane(FlatPlane(L"Old"), 0xFFFF, qjfile_Visible, 0, 0), 1);
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddSurface);
  // A value no list can return: if the script step never ran, the check for 2 rows would fail.
  int rows = -1;
  bool topSelected = false;
  testsupport::ModalScript script;
  script.Run({[&] {
                auto* list = static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_SURFACES));
                rows = list->GetItemCount();
                topSelected = list->GetItemState(1, LVIS_SELECTED) != 0 && list->GetItemState(0, LVIS_SELECTED) == 0;
              },
              [&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(topSelected) << "the source's current surface starts selected";
  ASSERT_EQ(target.Surfaces().size(), 1u) << "the target's own surface is replaced";
  EXPECT_EQ(target.Surfaces()[0]->Name(), CString(L"Top"));
  // The pointers are compared, so the current surface has to be the target's own copy and not an
  // object of the source.
  EXPECT_EQ(target.CurrentSurface(), target.Surfaces()[0]);
  EXPECT_EQ(wizard.SummaryText(), CString(L"Surface(s) : 1\r\n"));
}

// A surface's layer is a number in the source: the copy goes onto the target's layer of that
// name (made when the target has none), and the points copied after it onto the same layer, so
// the surface shows and hides with the layer it was on.
TEST_F(QJ3WizardTest, SurfacePageCopiesASurfaceOntoItsLayerByName)
{
  source.CreateNewLayer(L"Spare", 2, L"1", 0); // nothing on it: the target gets no such layer
  // "Spare" is created before this layer and does not reach the target, so the numbers of "Design"
  // in the two files need not agree. The checks therefore go by name, point count and colour.
  const std::uint16_t design = source.CreateNewLayer(L"Design", 5, L"1", 0);
  qj3_test::AddGridPoint(source, design, 12, 22, 3, L"D1");
  // With qjfile_VisibleWithLayer the surface follows its layer's state, which the last check of
  // this test depends on.
  ASSERT_EQ(source.AddPlane(FlatPlane(L"Formation"), design, qjfile_VisibleWithLayer, 0, 0), 1);
  source.SetCurrentSurfaceIndex(0, geosurf_None);
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddSurface | qj3wiz_AddPoints | qj3wiz_SelectAll);
  testsupport::ModalScript script;
  script.Run({[&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZNEXT); },
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_EQ(target.Surfaces().size(), 1u);
  const std::uint16_t layer = target.Surfaces()[0]->Layer();
  // The number has to be a real layer of the target before it is used to look up a name. The
  // 0xFFFF that other tests pass for a surface without a layer would stop here.
  ASSERT_LT(layer, target.NumberOfLayers());
  EXPECT_STREQ(target.LayerName(layer), L"Design");
  // The one point is "D1". The fixture's "P1" and "P2" belong to "Stakes", so a count of 3 would
  // mean that layers were merged.
  EXPECT_EQ(target.NumberOfPoints(layer, 0), 1u) << "the points of that layer went onto it too";
  EXPECT_EQ(target.LayerColorIdx(layer), 5);
  target.SetLayerState(layer, 0);
  EXPECT_FALSE(target.SurfaceIsVisible(0)) << "hidden with its layer";
}

// A drill pattern's layer likewise: the copy goes onto the target's layer of that name.
TEST_F(QJ3WizardTest, PatternsPageCopiesAPatternOntoItsLayerByName)
{
  source.CreateNewLayer(L"Spare", 2, L"1", 0);
  const std::uint16_t holes = source.CreateNewLayer(L"Holes", 4, L"1", 0);
  qj3_test::AddGridPoint(source, holes, 12, 22, 3, L"H1");
  // Unlike the planes, the pattern is a local passed by address. It is declared before the wizard
  // and so is still there when the pages read the source.
  CDrillPattern pattern;
  pattern.SetName(CString(L"Bench 2"));
  ASSERT_EQ(source.AddPattern(&pattern, holes, qjfile_VisibleWithLayer, 0, 0), 1);
  source.SetCurrentPatternIndex(0);
  // The pages are Patterns, Points and Summary, so two clicks on Next come before Finish. Copying
  // the pattern first means the points that follow must find its layer and not make a second one.
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddPatterns | qj3wiz_AddPoints | qj3wiz_SelectAll);
  testsupport::ModalScript script;
  script.Run({[&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZNEXT); },
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_FALSE(script.GaveUp());
  ASSERT_EQ(target.NumberOfPatterns(), 1);
  const std::uint16_t layer = target.Pattern(0)->Layer();
  ASSERT_LT(layer, target.NumberOfLayers());
  EXPECT_STREQ(target.LayerName(layer), L"Holes");
  EXPECT_EQ(target.NumberOfPoints(layer, 0), 1u);
  // The pattern was added with qjfile_VisibleWithLayer, so switching its layer off must hide it
  // without touching the pattern itself.
  target.SetLayerState(layer, 0);
  EXPECT_FALSE(target.Pattern(0)->IsVisible()) << "hidden with its layer";
}

// The surface list is virtual: a click chooses one row, the multiple-selection mode of its
// context menu adds rows one click at a time, a header click sorts numbers by value and texts
// after them, and Next copies the chosen surfaces whatever row they are shown on.
TEST_F(QJ3WizardTest, SurfaceListChoosesByClicksAndSortsByItsComparison)
{
  // The names are in neither numeric nor text order, so a sort that did nothing would show up.
  for (const wchar_t* name : {L"Top", L"10", L"9", L"Base"})
    ASSERT_EQ(source.AddPlane(FlatPlane(name), 0xFFFF, qjfile_Visible, 0, 0), 1);
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddSurface);
  std::vector<CString> before, sorted;
  std::vector<bool> afterClick, afterToggle, afterSort;
  CString face;
  LONG height = 0;
  bool virtualList = false;
  // The control is looked up again at every use, because it belongs to whichever page is active at
  // that moment.
  auto list = [&] {
    return static_cast<VU21ListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_SURFACES));
  };
  testsupport::ModalScript script;
  // The click on row 2 chooses "9". In multiple-selection mode the click on row 0 adds "Top" and
  // keeps "9". Once sorted, the rows read 9, 10, Base, Top, so the chosen ones are now rows 0 and
  // 3.
  script.Run({[&] {
                before = Rows(wizard, IDC_QJ3WIZ_SURFACES);
                // LVS_OWNERDATA means the list keeps no rows of its own and asks its parent for
                // each text it draws.
                virtualList = (list()->GetStyle() & LVS_OWNERDATA) != 0;
                LOGFONTW lf{};
                list()->GetFont()->GetLogFont(&lf);
                face = lf.lfFaceName;
                height = lf.lfHeight;
              },
              [&] { ClickRow(wizard, IDC_QJ3WIZ_SURFACES, 2); },
              [&] { afterClick = Selected(wizard, IDC_QJ3WIZ_SURFACES); },
              [&] { list()->SendMessage(WM_COMMAND, ID_V21LIST_CTRLSELECT, 0); },
              [&] { ClickRow(wizard, IDC_QJ3WIZ_SURFACES, 0); },
              [&] { afterToggle = Selected(wizard, IDC_QJ3WIZ_SURFACES); },
              [&] {
                // The header click is imitated by sending the page the notification the list would
                // send. For LVN_COLUMNCLICK the item is -1 and the subitem names the column.
                NMLISTVIEW click{};
                click.hdr.hwndFrom = list()->m_hWnd;
                click.hdr.idFrom = IDC_QJ3WIZ_SURFACES;
                click.hdr.code = LVN_COLUMNCLICK;
                click.iItem = -1;
                click.iSubItem = 0;
                wizard.m_sheet->GetActivePage()->SendMessage(WM_NOTIFY, IDC_QJ3WIZ_SURFACES,
                                                             reinterpret_cast<LPARAM>(&click));
              },
              [&] {
                // Texts and selection are read in the same step, so both describe the same order
                // of rows.
                sorted = Rows(wizard, IDC_QJ3WIZ_SURFACES);
                afterSort = Selected(wizard, IDC_QJ3WIZ_SURFACES);
              },
              [&] { Click(wizard, ID_WIZNEXT); }, [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_TRUE(virtualList);
  EXPECT_EQ(face, CString(_V21DialogFont()));
  EXPECT_LT(height, 0) << "a point size";
  EXPECT_EQ(before, (std::vector<CString>{L"Top", L"10", L"9", L"Base"}));
  EXPECT_EQ(afterClick, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(afterToggle, (std::vector<bool>{true, false, true, false}));
  // "9" and "10" compare by value; every pair with a name that holds letters compares as text.
  EXPECT_EQ(sorted, (std::vector<CString>{L"9", L"10", L"Base", L"Top"}));
  EXPECT_EQ(afterSort, (std::vector<bool>{true, false, false, true})) << "the choice follows the surfaces";
  ASSERT_EQ(target.Surfaces().size(), 2u);
  // The copies keep the source's order: "Top" was added before "9", although the sorted list shows
  // "9" first.
  EXPECT_EQ(target.Surfaces()[0]->Name(), CString(L"Top"));
  EXPECT_EQ(target.Surfaces()[1]->Name(), CString(L"9"));
}

// Choosing all rows from the context menu chooses every surface; choosing none leaves the target
// without surfaces.
TEST_F(QJ3WizardTest, SurfaceListRangesChooseAllOrNone)
{
  for (const wchar_t* name : {L"A", L"B", L"C"})
    ASSERT_EQ(source.AddPlane(FlatPlane(name), 0xFFFF, qjfile_Visible, 0, 0), 1);
  for (const UINT command : {ID_V21LIST_SELECTALL, ID_V21LIST_DESELECTALL}) {
    // A new target for each command keeps the surfaces copied by the first round from being
    // counted in the second. It is declared before the wizard so that it outlives it.
    CQJ3File into;
    CQJ3Wizard wizard(&source, &into, qj3wiz_AddSurface);
    std::vector<bool> shown;
    testsupport::ModalScript script;
    script.Run({[&] {
                  wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_SURFACES)->SendMessage(WM_COMMAND, command, 0);
                },
                [&] { shown = Selected(wizard, IDC_QJ3WIZ_SURFACES); }, [&] { Click(wizard, ID_WIZNEXT); },
                [&] { Click(wizard, ID_WIZFINISH); }});
    EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
    // The expected result follows from the command: three chosen rows and three copies, or none of
    // either.
    const bool all = command == ID_V21LIST_SELECTALL;
    EXPECT_EQ(shown, std::vector<bool>(3, all));
    EXPECT_EQ(into.Surfaces().size(), all ? 3u : 0u);
  }
}

TEST_F(QJ3WizardTest, FlagsPageOffersTheOptionsForWhatTheTargetHolds)
{
  // The sheet holds Points, Control, Flags and Summary as 0 to 3. qj3wiz_SelectAll makes the first
  // Next copy the points, and these let the route enter Flags. The first note comes after that
  // click, so the list starts with 1.
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddPoints | qj3wiz_AddControl | qj3wiz_AddFlags | qj3wiz_SelectAll);
  std::vector<int> seen;
  std::vector<bool> shown;
  // These start at the opposite of what is expected, so a step that was never reached cannot pass.
  bool localisationEnabled = true;
  bool cautionShown = false;
  int checkBoxes = 0;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  // Looks on the active page, so an id is valid only in a step where its own page is showing.
  auto box = [&](int id) { return wizard.m_sheet->GetActivePage()->GetDlgItem(id); };
  testsupport::ModalScript script;
  script.Run({[&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                localisationEnabled = box(IDC_QJ3WIZ_LOCALISATION)->IsWindowEnabled() != FALSE;
                cautionShown = box(IDC_QJ3WIZ_CAUTION)->IsWindowVisible() != FALSE;
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] {
                // All five boxes exist whatever the target holds, and the page only hides those
                // that do not apply. That is why the count is 5 while a single entry of shown is
                // true.
                for (int id : {IDC_QJ3WIZ_SET_CURRENT, IDC_QJ3WIZ_OVERWRITE_PROJECT, IDC_QJ3WIZ_OVERWRITE_SURFACES,
                               IDC_QJ3WIZ_REPLACE_LINES, IDC_QJ3WIZ_REPLACE_POINTS})
                  checkBoxes += dynamic_cast<VU21CheckBox*>(box(id)) != nullptr;
                for (int id : {IDC_QJ3WIZ_SET_CURRENT, IDC_QJ3WIZ_OVERWRITE_PROJECT, IDC_QJ3WIZ_OVERWRITE_SURFACES,
                               IDC_QJ3WIZ_REPLACE_LINES, IDC_QJ3WIZ_REPLACE_POINTS})
                  shown.push_back(box(id)->IsWindowVisible() != FALSE);
                RECT r{};
                box(IDC_QJ3WIZ_REPLACE_POINTS)->GetWindowRect(&r);
                // The click lands near the left edge, on the box itself, since the control may be
                // much wider than its text.
                platform::gui::InjectClick(r.left + 6, (r.top + r.bottom) / 2);
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << "Points, Control, Flags (the target has points), Summary";
  EXPECT_FALSE(localisationEnabled) << "the source has no control points and no projection";
  EXPECT_TRUE(cautionShown) << "the preselected localisation box shows the caution";
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(checkBoxes, 5) << "the options are the control set's check boxes";
  // The click on the visible box has reached the wizard's field, while the option of a hidden box
  // stays 0.
  EXPECT_EQ(wizard.m_replacePoints, 1);
  EXPECT_EQ(wizard.m_overwriteSurfaces, 0);
}

TEST_F(QJ3WizardTest, RecipientsPageHidesOfflineClientsUntilAskedAndKeepsTheMessage)
{
  CQJ3Wizard wizard(&source, &target, qj3wiz_AddTarvello | qj3wiz_AddFlags);
  // The list is filled after construction and before the loop, in time for the page to show it.
  // "Grader 2" is the offline client. "Office" has 0 in its third field where the others have 1,
  // and it is the one chosen below.
  wizard.m_recipients = {{0, L"Dozer 1", 1, 0}, {1, L"Grader 2", 1, 1}, {0, L"Office", 0, 0}};
  // Set beforehand so that the reset to 0 can be seen at the end.
  wizard.m_setCurrent = 1;
  int rowsOnline = -1;
  int rowsAll = -1;
  int offlineIcon = -1;
  bool descriptionEdit = false;
  int messageLimit = 0;
  std::vector<int> seen;
  auto note = [&] { seen.push_back(wizard.m_sheet->GetActiveIndex()); };
  auto list = [&] {
    return static_cast<CListCtrl*>(wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_RECIPIENTS));
  };
  testsupport::ModalScript script;
  script.Run({[&] { rowsOnline = list()->GetItemCount(); },
              [&] {
                RECT r{};
                wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_OFFLINE)->GetWindowRect(&r);
                platform::gui::InjectClick(r.left + 6, (r.top + r.bottom) / 2);
              },
              [&] {
                rowsAll = list()->GetItemCount();
                LVITEM item{};
                // The mask asks for the image alone, so the other members of the item are not
                // filled.
                item.mask = LVIF_IMAGE;
                item.iItem = 1;
                list()->GetItem(&item);
                offlineIcon = item.iImage;
                // With the offline client shown, row 2 is "Office", matching its index in
                // m_recipients, and that index is what m_chosenRecipients holds in the end.
                list()->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
                CWnd* message = wizard.m_sheet->GetActivePage()->GetDlgItem(IDC_QJ3WIZ_MESSAGE);
                descriptionEdit = dynamic_cast<CDescriptionEdit*>(message) != nullptr;
                messageLimit = static_cast<int>(message->SendMessage(EM_GETLIMITTEXT, 0, 0));
                // The text has to be in place before Next leaves the page. It ends up both in the
                // wizard's message and in the target's description.
                wizard.m_sheet->GetActivePage()->SetDlgItemText(IDC_QJ3WIZ_MESSAGE, L"Stage 2 design");
              },
              [&] { Click(wizard, ID_WIZNEXT); }, note, [&] { Click(wizard, ID_WIZNEXT); }, note,
              [&] { Click(wizard, ID_WIZFINISH); }});
  EXPECT_EQ(wizard.RunWizard(), ID_WIZFINISH);
  EXPECT_EQ(rowsOnline, 2) << "the offline client is not shown";
  EXPECT_EQ(rowsAll, 3);
  EXPECT_EQ(offlineIcon, 1);
  EXPECT_TRUE(descriptionEdit);
  EXPECT_EQ(messageLimit, 255);
  // Nothing was copied, so the target is empty. After a Points page the route would have gone
  // straight to Summary.
  EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "the recipients page always enters the Flags page";
  EXPECT_EQ(wizard.m_chosenRecipients, (std::vector<int>{2}));
  EXPECT_EQ(wizard.m_setCurrent, 0) << "the chosen recipient takes no import options";
  EXPECT_EQ(wizard.m_message, CString(L"Stage 2 design"));
  EXPECT_EQ(target.Description(), CString(L"Stage 2 design"));
}

} // namespace

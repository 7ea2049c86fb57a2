// The road template dialogs on a headless screen, from the program's own templates and driven by
// real clicks and keys: the element dialog's types and checks, the template editor's list and
// OK, the template list pages (delete, export order, import, copy by name, edit after a sort) and
// the placement page and editor (stations on the alignment's bounds).
#include "velmora/dialogs/EditTemplateElementDlg.h"
#include "velmora/dialogs/RoadTemplateEditorDlg.h"
#include "velmora/dialogs/RoadTemplatePlacementDlg.h"
#include "velmora/dialogs/RoadTemplatesDlg.h"

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "zentha/GeoTypes.h"
#include "tessam/GeoLine.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The dialogs take grades as percent while an element's record holds the slope as an angle in
// radians. A typed "10" therefore has to come back as atan(10 / 100) = 0.0996687, and not as 0.1.
constexpr double kTenPercent = 0.09966865249116204; // atan(0.1)

// Adds one element per entry of types, in that order, so that an element's index in the template
// equals its index in the list. The values are fixed per type, which lets tests compare against
// known numbers such as a curb at 6.0.
CGeoTemplate MakeTemplate(const wchar_t* name, std::vector<geotemp_ElementType> types)
{
  CGeoTemplate t;
  t.SetName(name);
  for (geotemp_ElementType type : types) {
    // What a slot means depends on the type, so the three numbers can't be read without it. A type
    // that the switch doesn't handle is added with zeros in all three slots.
    double record[3] = {0, 0, 0};
    switch (type) {
    // A grade holds its slope angle first and its horizontal distance second, here falling by 0.02
    // over 3.5.
    case geotemp_Grade:
      record[0] = -0.02;
      record[1] = 3.5;
      break;
    // Both types hold the horizontal distance first and the vertical one second, the reverse of a
    // grade, which has its width in the second slot.
    case geotemp_HVDist:
    case geotemp_OffsetFromCL:
      record[0] = 0.5;
      record[1] = -0.15;
      break;
    // A curb holds horizontal distance, vertical distance and slope angle. The 6.0 counts from the
    // centre line and not from the end of the element before it, which the editing and line tests
    // rely on.
    case geotemp_Curb:
      record[0] = 6.0;
      record[1] = 0.15;
      record[2] = 0.5;
      break;
    // A side slope holds the cut angle, the fill angle and then the ditch width, although the
    // dialog tests type the ditch first.
    case geotemp_SideSlope:
      record[0] = 0.46;
      record[1] = -0.32;
      record[2] = 1.0;
      break;
    default:
      break;
    }
    t.AddElement(type, record);
  }
  return t;
}

// A road whose plan runs from 0 to 100 and whose profile from 10 to 80.
void MakeAlignment(CGeoRoad& road)
{
  road.SetPOBInfo(0.0, 1000.0, 2000.0, 20.0, false);
  CGeoLine line(CGeoPoint(0, 0, 0), 0.5, 100.0, 0.0);
  road.AddHorizontal(georoad_HorzLine, &line);
  // The profile is shorter than the plan at both ends, so the stations common to both run from 10
  // to 80. The placement tests depend on this gap: 0 and 100 are on the plan and still have to be
  // refused.
  road.AddVertical(georoad_VertPoint, 10.0, 10.0, 0.0, nullptr);
  road.AddVertical(georoad_VertPoint, 80.0, 12.0, 0.0, nullptr);
}

// Each template gets a single grade and thus one element. Tests that mix these with larger
// templates can tell by the element count which definition ended up where. Equal names are added
// as given, without a check.
void Fill(CGeoRoad& road, std::vector<const wchar_t*> names)
{
  for (const wchar_t* name : names) {
    const CGeoTemplate t = MakeTemplate(name, {geotemp_Grade});
    road.AddTemplate(&t);
  }
}

// Lists the names in the road's own order, which is the order of template indices and not that of
// a sorted list on a page. An index that can't be read is left out, so the result could be shorter
// than NumberTemplates().
std::vector<std::wstring> TemplateNames(CGeoRoad& road)
{
  std::vector<std::wstring> names;
  CGeoTemplate t;
  for (int i = 0; i < road.NumberTemplates(); ++i)
    if (road.GetNthTemplate(i, &t))
      names.push_back(t.Name().GetString());
  return names;
}

HWND ItemOf(const CWnd& page, int id)
{
  return ::GetDlgItem(page.m_hWnd, id);
}

// The mask limits the change to the selected bit, so rows selected earlier stay selected and
// several calls build up a multiple selection. A row of -1 applies the state to all rows, which is
// how a test clears the selection.
void SetRowSelected(HWND list, int row, bool on)
{
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = on ? LVIS_SELECTED : 0;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Reads what the list displays, not what the road holds, so numbers come back as formatted text.
// The buffer starts zeroed, so a cell that yields nothing gives an empty string. Longer text is
// cut at 255 characters.
std::wstring CellText(HWND list, int row, int column)
{
  wchar_t buffer[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 256;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

// Sends the button's command straight to the page, so neither focus nor an enabled or visible
// button is needed. The call returns after the handler has finished, so a modal dialog opened by
// the button runs entirely inside it and needs its script started beforehand.
void Click(const CWnd& page, int id)
{
  ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ItemOf(page, id)));
}

// Imitates the notification of a click on a column header. The column counts from 0 here, while
// the page's SortColumn() counts from 1 and is negative for descending: column 0 gives 1 or -1,
// column 1 gives 2 or -2.
void ClickHeader(const CWnd& page, int listId, int column)
{
  NMLISTVIEW click{};
  click.hdr.hwndFrom = ItemOf(page, listId);
  click.hdr.idFrom = static_cast<UINT_PTR>(listId);
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  ::SendMessageW(page.m_hWnd, WM_NOTIFY, static_cast<WPARAM>(listId), reinterpret_cast<LPARAM>(&click));
}

std::vector<std::wstring> ComboEntries(HWND combo)
{
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT takes no buffer length, so entries have to stay below 128 characters including
    // the terminator.
    wchar_t text[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

std::wstring ComboSelection(HWND combo)
{
  const int row = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (row < 0)
    return L"<none>";
  wchar_t text[128] = {};
  ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

// Chooses an entry of a drop-down list as a user would: the selection and its notification.
void Choose(int comboId, const wchar_t* entry)
{
  // The search starts at -1, before the first entry, and matches whole entries without regard to
  // case. An entry that isn't found gives -1, and setting that clears the selection. CB_SETCURSEL
  // sends no notification of its own, so the dialog has to be sent CBN_SELCHANGE separately.
  HWND combo = velmora::test::ActiveItem(comboId);
  const int row =
      static_cast<int>(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry)));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// IsWindowVisible also looks at the parent windows, so this has to run while the dialog is on the
// screen. Before it opens or after it closes the answer says nothing about the control itself.
bool Visible(int id)
{
  return ::IsWindowVisible(velmora::test::ActiveItem(id)) != FALSE;
}

// Parsing stops at the first character that can't belong to a number, so a unit behind the value
// does no harm. Text without a number gives 0, the same as a real zero, so a test expecting 0 has
// to check for empty text as well.
double Number(const std::wstring& text)
{
  return std::wcstod(text.c_str(), nullptr);
}

// A station text read back as metres: "0+020.000" and "20.000m" both give 20.
double Station(std::wstring text)
{
  // Without this, parsing "0+020.000" would stop at the plus sign and give 0. With it the text
  // becomes "0020.000" and gives 20.
  std::erase(text, L'+');
  return Number(text);
}

class RoadTemplateDialogs : public velmora::test::PolylineDialogFixture {
protected:
  void SetUp() override
  {
    PolylineDialogFixture::SetUp();
    // The process id and the test's name keep test processes running at the same time out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("road-templates-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left under the same name, since one test counts the
    // entries of this folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override
  {
    // With an error code remove_all reports a failure instead of throwing, so the base class's
    // TearDown still runs.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    PolylineDialogFixture::TearDown();
  }
  CString PathOf(const char* name) const { return CString((folder / name).wstring().c_str()); }
  // Runs steps in the modal dialog(s) that `open` brings up; whether the script had to give up.
  bool InModal(const std::vector<std::function<void()>>& steps, const std::function<void()>& open)
  {
    // The script has to be in place before open() is called, because open() doesn't return until
    // its dialog has closed. Steps act on whichever dialog is active when they run: after a step
    // presses "Add...", the next one works in the element dialog, and once that closes, the one
    // after it is back in the editor.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    open();
    return !script.GaveUp();
  }

  CQuantityUnits* units = CQuantityUnits::Instance();
  fs::path folder;
};

// A page whose file dialogs answer with the test's paths.
class AnsweredTemplatesPage : public CRoadTemplatesDlg {
public:
  using CRoadTemplatesDlg::CRoadTemplatesDlg;
  // Set before the click on the button that asks for it. An empty path makes the question return
  // false, as if the user had cancelled the file dialog.
  CString importPath;
  CString exportPath;

protected:
  bool AskImportPath(CString& path) override
  {
    path = importPath;
    return !path.IsEmpty();
  }
  bool AskExportPath(CString& path) override
  {
    path = exportPath;
    return !path.IsEmpty();
  }
};

} // namespace

// --- The element dialog ---

// Offset from the centre line starts a template and a side slope closes it; the other types go
// anywhere.
TEST(TemplateElementTypes, OffsetOnlyFirstAndSideSlopeOnlyLast)
{
  using T = geotemp_ElementType;
  // An index of -1 stands for a new element behind the existing ones. With three elements, index 1
  // is neither first nor last and loses both special types. With a single element, index 0 is
  // first and last at once and keeps all five.
  const struct {
    int count, index;
    std::vector<T> types;
  } cases[] = {
      {0, -1, {geotemp_OffsetFromCL, geotemp_Grade, geotemp_HVDist, geotemp_Curb, geotemp_SideSlope}},
      {3, -1, {geotemp_Grade, geotemp_HVDist, geotemp_Curb, geotemp_SideSlope}},
      {3, 0, {geotemp_OffsetFromCL, geotemp_Grade, geotemp_HVDist, geotemp_Curb}},
      {3, 1, {geotemp_Grade, geotemp_HVDist, geotemp_Curb}},
      {3, 2, {geotemp_Grade, geotemp_HVDist, geotemp_Curb, geotemp_SideSlope}},
      {1, 0, {geotemp_OffsetFromCL, geotemp_Grade, geotemp_HVDist, geotemp_Curb, geotemp_SideSlope}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CEditTemplateElementDlg::TypesFor(c.count, c.index), c.types) << c.count << " / " << c.index;
}

// "Add..." on a new template offers every type and starts a grade at the centre line.
TEST_F(RoadTemplateDialogs, NewTemplateOffersEveryTypeAndPresetsAGradeAtTheCentreLine)
{
  CGeoRoad road;
  CGeoTemplate fresh;
  CRoadTemplateEditorDlg editor(&road, units, &fresh, -1);
  std::vector<std::wstring> offered;
  std::wstring chosen, offset;
  // The flags start as the opposite of what is expected, so if the step that reads them doesn't
  // run, the checks below fail instead of passing by chance.
  bool hDistShown = false, gradeShown = false, vDistShown = true, ditchShown = true;
  ASSERT_TRUE(InModal({[] { Press(IDC_RTE_ADD); },
                       [&] {
                         offered = ComboEntries(Item(IDC_TEL_TYPE));
                         chosen = ComboSelection(Item(IDC_TEL_TYPE));
                         offset = Text(IDC_TEL_OFFSET);
                         hDistShown = Visible(IDC_TEL_HDIST);
                         gradeShown = Visible(IDC_TEL_GRADE);
                         vDistShown = Visible(IDC_TEL_VDIST);
                         ditchShown = Visible(IDC_TEL_DITCH);
                         Press(IDCANCEL);
                       },
                       [] { Press(IDCANCEL); }},
                      [&] { editor.DoModal(); }));
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"Offset from CL", L"Grade", L"H.Dist & V.Dist", L"Curb", L"Side slope"}));
  EXPECT_EQ(chosen, L"Grade");
  EXPECT_DOUBLE_EQ(Number(offset), 0.0) << "offset text: " << std::string(offset.begin(), offset.end());
  // Needed beside the comparison with 0, because an empty field would also be read as 0.
  EXPECT_FALSE(offset.empty());
  EXPECT_TRUE(hDistShown);
  EXPECT_TRUE(gradeShown);
  // A grade is described by its horizontal distance and its slope, so the fields for vertical
  // distance and ditch have to be hidden.
  EXPECT_FALSE(vDistShown);
  EXPECT_FALSE(ditchShown);
  EXPECT_EQ(fresh.NumberElements(), 0);
}

// The checks of OK per type: a horizontal distance of exactly 0 is refused, a ditch width of 0
// is not; what is accepted lands in the template with its record.
TEST_F(RoadTemplateDialogs, ElementChecksRefuseZeroDistancesButAcceptNoDitch)
{
  struct Typed {
    int id;
    const wchar_t* text;
  };
  // The values are typed in the order given, while p0 to p2 follow the record of the type. For
  // "slope without ditch" the ditch is typed first but expected last: cut gives p0 = atan(0.1),
  // fill gives p1 = -atan(0.1) and the ditch gives p2 = 0. A field that a case doesn't list stays
  // empty, which is what leads to "Element not complete !".
  const struct {
    const char* what;
    geotemp_ElementType type;
    std::vector<Typed> values;
    const wchar_t* refusal; // null: accepted
    double p0, p1, p2;
  } cases[] = {
      {"grade 0 wide", geotemp_Grade, {{IDC_TEL_HDIST, L"0"}, {IDC_TEL_GRADE, L"10"}}, L"Horizontal distances must be greater than zero !", 0, 0, 0},
      {"grade", geotemp_Grade, {{IDC_TEL_HDIST, L"3.5"}, {IDC_TEL_GRADE, L"10"}}, nullptr, kTenPercent, 3.5, 0},
      {"grade without grade", geotemp_Grade, {{IDC_TEL_HDIST, L"3.5"}}, L"Element not complete !", 0, 0, 0},
      {"step 0 wide", geotemp_HVDist, {{IDC_TEL_HDIST, L"0"}, {IDC_TEL_VDIST, L"0.2"}}, L"Horizontal distances must be greater than zero !", 0, 0, 0},
      {"step", geotemp_HVDist, {{IDC_TEL_HDIST, L"0.5"}, {IDC_TEL_VDIST, L"-0.2"}}, nullptr, 0.5, -0.2, 0},
      {"step without height", geotemp_HVDist, {{IDC_TEL_HDIST, L"0.5"}}, L"Element not complete !", 0, 0, 0},
      {"offset 0 wide", geotemp_OffsetFromCL, {{IDC_TEL_HDIST, L"0"}, {IDC_TEL_VDIST, L"0"}}, L"Horizontal distances must be greater than zero !", 0, 0, 0},
      {"curb 0 wide", geotemp_Curb, {{IDC_TEL_HDIST, L"0"}, {IDC_TEL_VDIST, L"0.15"}, {IDC_TEL_CURB, L"10"}}, L"Horizontal distances must be greater than zero !", 0, 0, 0},
      {"curb", geotemp_Curb, {{IDC_TEL_HDIST, L"6"}, {IDC_TEL_VDIST, L"0.15"}, {IDC_TEL_CURB, L"10"}}, nullptr, 6, 0.15, kTenPercent},
      {"curb without grade", geotemp_Curb, {{IDC_TEL_HDIST, L"6"}, {IDC_TEL_VDIST, L"0.15"}}, L"Element not complete !", 0, 0, 0},
      {"slope without ditch", geotemp_SideSlope, {{IDC_TEL_DITCH, L"0"}, {IDC_TEL_CUT, L"10"}, {IDC_TEL_FILL, L"-10"}}, nullptr, kTenPercent, -kTenPercent, 0},
      {"slope negative ditch", geotemp_SideSlope, {{IDC_TEL_DITCH, L"-1"}, {IDC_TEL_CUT, L"10"}, {IDC_TEL_FILL, L"-10"}}, L"Horizontal distances must be greater than zero !", 0, 0, 0},
      {"slope without fill", geotemp_SideSlope, {{IDC_TEL_DITCH, L"1"}, {IDC_TEL_CUT, L"10"}}, L"Element not complete !", 0, 0, 0},
  };
  // Road, template and dialog are made anew for each case, so an element accepted in one case
  // can't count in the next.
  for (const auto& c : cases) {
    CGeoRoad road;
    CGeoTemplate t;
    CEditTemplateElementDlg dialog(&road, units, &t, -1);
    // Type and start offset are set before the dialog opens, so it comes up with the fields of
    // this type and the steps don't have to choose it.
    dialog.m_type = c.type;
    dialog.m_startOffset = 0.0;
    // The fixture keeps collecting messages, so they are cleared per case. The last step and the
    // checks both take a non-empty list to mean that this case was refused.
    messages.clear();
    icons.clear();
    std::vector<std::function<void()>> steps;
    steps.push_back([] { Type(IDC_TEL_NAME, L"EP"); });
    // The steps run later, inside RunModal, so each takes its own copy of the id and text.
    for (const Typed& v : c.values)
      steps.push_back([v] { Type(v.id, v.text); });
    steps.push_back([] { Press(IDOK); });
    // A refused OK leaves the dialog open, and without this step nothing would close it. After an
    // accepted OK the list of messages is empty and nothing is pressed. That is why refused cases
    // end with IDCANCEL and accepted ones with IDOK.
    steps.push_back([this] {
      if (!messages.empty())
        Press(IDCANCEL);
    });
    const INT_PTR result = RunModal(dialog, steps);
    if (!c.refusal) {
      EXPECT_EQ(result, IDOK) << c.what;
      EXPECT_TRUE(messages.empty()) << c.what;
      // Asserted rather than expected, because the lines below read element 0.
      ASSERT_EQ(t.NumberElements(), 1) << c.what;
      rd3def_TemplateElement e{};
      t.GetElement(0, e);
      EXPECT_EQ(e.type, c.type) << c.what;
      EXPECT_NEAR(e.params[0], c.p0, 1e-9) << c.what;
      EXPECT_NEAR(e.params[1], c.p1, 1e-9) << c.what;
      EXPECT_NEAR(e.params[2], c.p2, 1e-9) << c.what;
      CString name;
      t.GetElementFeatureName(0, name);
      EXPECT_EQ(name, CString(L"EP")) << c.what;
    } else {
      EXPECT_EQ(result, IDCANCEL) << c.what;
      // Comparing the whole list also proves that one OK raises a single message, even when
      // several fields could be objected to.
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal}) << c.what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << c.what;
      EXPECT_EQ(t.NumberElements(), 0) << c.what;
    }
  }
}

// An element of a type the dialog does not make opens with no type chosen, and OK without a type
// gives the template nothing: it never holds a type outside its own list or one without a record.
TEST_F(RoadTemplateDialogs, ElementOfAForeignTypeIsNotReplacedWithoutAChosenType)
{
  CGeoRoad road;
  CGeoTemplate t = MakeTemplate(L"Lane", {geotemp_Grade});
  // This type takes its own struct instead of the three numbers used by MakeTemplate, so it is
  // added by hand. It becomes element 1, behind the grade.
  geotemp_NamedFeatureData point{};
  point.p0 = 2.0;
  point.p1 = 0.1;
  t.AddElement(geotemp_NamedFeature, &point);
  // A copy taken before the dialog works on t, so that the comparison at the end covers the whole
  // template and not just the type of element 1.
  const CGeoTemplate before = t;
  CEditTemplateElementDlg dialog(&road, units, &t, 1);
  dialog.m_type = geotemp_NamedFeature;
  std::wstring chosen;
  const INT_PTR result = RunModal(dialog, {[&] { chosen = ComboSelection(Item(IDC_TEL_TYPE)); },
                                           [] { Press(IDOK); },
                                           [this] {
                                             if (!messages.empty())
                                               Press(IDCANCEL);
                                           }});
  // No entry may be preselected. If the list fell back to its first entry, a plain OK would
  // replace the named point with an element of that type.
  EXPECT_EQ(chosen, L"<none>");
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Element not complete !"});
  EXPECT_TRUE(t == before);
  EXPECT_EQ(t.NthElementType(1), geotemp_NamedFeature);
}

// --- The template editor ---

// A side slope closes the template: "Add..." is off while it is last and back once it is deleted;
// deleting the last line selects the new last one.
TEST_F(RoadTemplateDialogs, FinalSideSlopeDisablesAdd)
{
  CGeoRoad road;
  CGeoTemplate t = MakeTemplate(L"Cut", {geotemp_Grade, geotemp_HVDist, geotemp_SideSlope});
  CRoadTemplateEditorDlg editor(&road, units, &t, -1);
  // As starting values these are the opposite of the expected results, so steps that don't run
  // can't pass the test.
  bool addAtStart = true, addAfterDelete = false;
  int linesAfter = -1, selectedAfter = -1;
  ASSERT_TRUE(InModal({[&] {
                         addAtStart = ::IsWindowEnabled(Item(IDC_RTE_ADD)) != FALSE;
                         ::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_SETCURSEL, 2, 0);
                         Press(IDC_RTE_DELETE);
                       },
                       [&] {
                         addAfterDelete = ::IsWindowEnabled(Item(IDC_RTE_ADD)) != FALSE;
                         linesAfter = static_cast<int>(::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_GETCOUNT, 0, 0));
                         selectedAfter = static_cast<int>(::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_GETCURSEL, 0, 0));
                         Press(IDCANCEL);
                       }},
                      [&] { editor.DoModal(); }));
  EXPECT_FALSE(addAtStart);
  EXPECT_TRUE(addAfterDelete);
  EXPECT_EQ(linesAfter, 2);
  EXPECT_EQ(selectedAfter, 1);
  // The deletion changed the template given to the editor, while the road is written by OK. The
  // road was empty and has to stay so.
  EXPECT_EQ(road.NumberTemplates(), 0) << "Cancel writes nothing into the road";
}

// Editing a curb shows its own distances from the centre line; a middle element is never offered
// a side slope, and the first element is offered the offset.
TEST_F(RoadTemplateDialogs, EditingShowsTheElementsOwnValuesAndItsPlacesTypes)
{
  CGeoRoad road;
  // The grade in front ends at 3.5 and the curb holds 6.0. The dialog has to show 6.0 itself, and
  // neither the difference of 2.5 nor the sum of 9.5.
  CGeoTemplate t = MakeTemplate(L"Kerb", {geotemp_Grade, geotemp_Curb, geotemp_Grade});
  CRoadTemplateEditorDlg editor(&road, units, &t, -1);
  std::wstring hDist, vDist, chosen;
  std::vector<std::wstring> middle, first;
  ASSERT_TRUE(InModal({[] {
                         ::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_SETCURSEL, 1, 0);
                         // LB_SETCURSEL doesn't notify the dialog, so "Edit..." has to take the
                         // line from the list at the moment it is pressed.
                         Press(IDC_RTE_EDIT);
                       },
                       [&] {
                         hDist = Text(IDC_TEL_HDIST);
                         vDist = Text(IDC_TEL_VDIST);
                         chosen = ComboSelection(Item(IDC_TEL_TYPE));
                         middle = ComboEntries(Item(IDC_TEL_TYPE));
                         Press(IDCANCEL);
                       },
                       [] {
                         ::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_SETCURSEL, 0, 0);
                         Press(IDC_RTE_EDIT);
                       },
                       [&] {
                         first = ComboEntries(Item(IDC_TEL_TYPE));
                         Press(IDCANCEL);
                       },
                       [] { Press(IDCANCEL); }},
                      [&] { editor.DoModal(); }));
  EXPECT_EQ(chosen, L"Curb");
  EXPECT_NEAR(Number(hDist), 6.0, 1e-9);
  EXPECT_NEAR(Number(vDist), 0.15, 1e-9);
  // Two lists are compared because the limits are separate: element 1 has neighbours on both sides
  // and gets neither special type, while element 0 may be an offset but not a side slope, as
  // elements follow it.
  EXPECT_EQ(middle, (std::vector<std::wstring>{L"Grade", L"H.Dist & V.Dist", L"Curb"}));
  EXPECT_EQ(first, (std::vector<std::wstring>{L"Offset from CL", L"Grade", L"H.Dist & V.Dist", L"Curb"}));
}

// OK needs elements and a name; then it adds the template, or replaces the one at its index; an
// index the road no longer has is an error and the dialog stays.
TEST_F(RoadTemplateDialogs, EditorOkNeedsElementsAndANameAndWritesTheRoad)
{
  // An index of -1 adds and any other index replaces. The road holds one template, so 0 can be
  // replaced and 5 can't. That failure comes from writing the road and not from the input, and it
  // has the exclamation icon instead of the stop icon.
  const struct {
    const char* what;
    std::vector<geotemp_ElementType> elements;
    const wchar_t* name;
    int index;
    const wchar_t* refusal;
    UINT icon;
  } cases[] = {
      {"no elements", {}, L"Lane", -1, L"Template has no elements !", MB_ICONSTOP},
      {"no name", {geotemp_Grade}, L"", -1, L"Template name not valid !", MB_ICONSTOP},
      {"index gone", {geotemp_Grade}, L"Lane", 5, L"Error adding template to road !", MB_ICONEXCLAMATION},
      {"new", {geotemp_Grade, geotemp_SideSlope}, L"Lane", -1, nullptr, 0},
      {"replace", {geotemp_Grade}, L"Verge", 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    CGeoRoad road;
    const CGeoTemplate existing = MakeTemplate(L"Existing", {geotemp_HVDist});
    road.AddTemplate(&existing);
    // Starts without a name, so a name found in the road afterwards can only have come from the
    // edit field.
    CGeoTemplate t = MakeTemplate(L"", c.elements);
    CRoadTemplateEditorDlg editor(&road, units, &t, c.index);
    messages.clear();
    icons.clear();
    const INT_PTR result = RunModal(editor, {[&] { Type(IDC_RTE_NAME, c.name); },
                                             [] { Press(IDOK); },
                                             [this] {
                                               if (!messages.empty())
                                                 Press(IDCANCEL);
                                             }});
    if (c.refusal) {
      EXPECT_EQ(result, IDCANCEL) << c.what;
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal}) << c.what;
      EXPECT_EQ(icons, std::vector<UINT>{c.icon}) << c.what;
      EXPECT_EQ(TemplateNames(road), std::vector<std::wstring>{L"Existing"}) << c.what;
    } else {
      EXPECT_EQ(result, IDOK) << c.what;
      CGeoTemplate written;
      // A new template goes behind "Existing" and is found at index 1, making two templates. A
      // replacement is found at its own index, and the count stays at one.
      const int at = c.index < 0 ? 1 : c.index;
      ASSERT_TRUE(road.GetNthTemplate(at, &written)) << c.what;
      EXPECT_EQ(written.Name(), CString(c.name)) << c.what;
      EXPECT_EQ(written.NumberElements(), static_cast<int>(c.elements.size())) << c.what;
      EXPECT_EQ(road.NumberTemplates(), c.index < 0 ? 2 : 1) << c.what;
    }
  }
}

// One line per element, whatever its type, so that lines and element indices stay one to one;
// a side slope's line has no feature name.
TEST_F(RoadTemplateDialogs, ElementLinesNameTheTypeAndItsValues)
{
  CGeoTemplate t = MakeTemplate(L"Lane", {geotemp_Grade, geotemp_Curb, geotemp_HVDist, geotemp_SideSlope});
  t.SetElementFeatureName(0, L"EP");
  // A named point of a template made elsewhere, in front of the others.
  geotemp_NamedFeatureData point{};
  point.p0 = 2.0;
  point.p1 = 0.1;
  t.InsertElement(geotemp_NamedFeature, &point);
  const struct {
    int line;
    const wchar_t* starts;
    bool quoted;
  } cases[] = {
      {0, L"Point : ", true}, {1, L"Grade : ", true}, {2, L"Curb : ", true},
      {3, L"H.Dist & V.Dist : ", true}, {4, L"Slope : ", false},
  };
  for (const auto& c : cases) {
    const CString line = CRoadTemplateEditorDlg::ElementLine(t, c.line, *units);
    EXPECT_EQ(line.Find(c.starts), 0) << CStringA(line).GetString();
    // The quotes are expected even where no feature name was set, as for the curb, so they mark
    // the place of the name and not its presence.
    EXPECT_EQ(line.Find(L'"') >= 0, c.quoted) << CStringA(line).GetString();
  }
  EXPECT_GE(CRoadTemplateEditorDlg::ElementLine(t, 1, *units).Find(L" @ "), 0);
  EXPECT_GE(CRoadTemplateEditorDlg::ElementLine(t, 1, *units).Find(L"\"EP\""), 0);
  // The curb's line has to show its own 6.0 from the centre line and not a distance added up over
  // the elements before it.
  EXPECT_GE(CRoadTemplateEditorDlg::ElementLine(t, 2, *units).Find(L"6."), 0) << "the curb's own offset";
  for (int i = 0; i < t.NumberElements(); ++i)
    EXPECT_FALSE(CRoadTemplateEditorDlg::ElementLine(t, i, *units).IsEmpty()) << i;
}

// --- The template list pages ---

// A page shown alone in a modeless sheet.
class OnSheet : public RoadTemplateDialogs {
protected:
  void Show(CPropertyPage& page)
  {
    // A sheet from an earlier call is taken down first, so a test can show several pages one after
    // the other while just one sheet exists at a time.
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    sheet = std::make_unique<CPropertySheet>(L"Alignment Templates");
    sheet->AddPage(&page);
    ASSERT_TRUE(sheet->Create());
  }
  void TearDown() override
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    sheet.reset();
    RoadTemplateDialogs::TearDown();
  }
  // The fixture owns the sheet but not the page shown in it, which AddPage takes as a pointer to
  // an object held elsewhere.
  std::unique_ptr<CPropertySheet> sheet;
};

class TemplatePages : public OnSheet {
protected:
  void Open(CRoadTemplatesDlg& page, CGeoRoad* road, CGeoRoad* other)
  {
    // Road, other road and units are set before the sheet is shown, so that the page has them when
    // its window is created and its list filled. Passing null as the other road makes a page
    // without the copy button.
    page.SetRoad(road);
    page.SetOtherRoad(other);
    page.SetUnits(units);
    Show(page);
  }
  // Selects the rows showing these templates, in this order.
  static void SelectTemplates(CRoadTemplatesDlg& page, std::vector<std::wstring> names)
  {
    HWND list = ItemOf(page, IDC_RTL_LIST);
    // The names form the outer loop because the page remembers the order in which rows were
    // selected. Rows are found by their text, so this works under any sort, selects all rows that
    // share a name and does nothing for a name that isn't listed.
    for (const std::wstring& name : names)
      for (int row = 0; row < ListView_GetItemCount(list); ++row)
        if (CellText(list, row, 0) == name)
          SetRowSelected(list, row, true);
  }
};

TEST_F(TemplatePages, ListShowsEveryTemplateSortedByNameWithItsCount)
{
  CGeoRoad road;
  Fill(road, {L"beta", L"Alpha", L"gamma"});
  const CGeoTemplate wide = MakeTemplate(L"Delta", {geotemp_Grade, geotemp_Grade, geotemp_SideSlope});
  road.AddTemplate(&wide);
  CRoadTemplatesDlg page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &road, nullptr);
  HWND list = ItemOf(page, IDC_RTL_LIST);
  ASSERT_EQ(ListView_GetItemCount(list), 4);
  std::vector<std::wstring> names;
  for (int row = 0; row < 4; ++row)
    names.push_back(CellText(list, row, 0));
  // A comparison by character code would put capitals first and give Alpha, Delta, beta, gamma.
  // The expected order places "beta" between them.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"Delta", L"gamma"})) << "names sort without case";
  EXPECT_EQ(CellText(list, 2, 1), L"3");
  // The cell holds formatted text, so the tolerance leaves room for rounding to the displayed
  // decimals.
  EXPECT_NEAR(Number(CellText(list, 2, 2)), wide.HOffsetShoulder(), 1e-3);
  EXPECT_FALSE(::IsWindowVisible(ItemOf(page, IDC_RTL_COPY))) << "no other road: no copy button";
}

// The preview shows the template whose row was selected last, and nothing once no row is.
TEST_F(TemplatePages, PreviewShowsTheTemplateJustSelected)
{
  CGeoRoad road;
  Fill(road, {L"A", L"B"});
  const CGeoTemplate wide = MakeTemplate(L"C", {geotemp_Grade, geotemp_SideSlope});
  road.AddTemplate(&wide);
  CRoadTemplatesDlg page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &road, nullptr);
  EXPECT_EQ(page.PreviewTemplate().NumberElements(), 0);
  HWND list = ItemOf(page, IDC_RTL_LIST);
  // The names were added in alphabetical order, so row 2 is also template 2 here. That doesn't
  // hold for pages in general.
  SetRowSelected(list, 2, true);
  EXPECT_EQ(page.PreviewTemplate().Name(), CString(L"C"));
  EXPECT_TRUE(page.PreviewTemplate() == wide);
  EXPECT_NE(page.PreviewTemplate().PreviewBitmap(), nullptr) << "the section was drawn";
  EXPECT_EQ(page.CurrentTemplate(), 2);
  // Row 2 stays selected, so two rows are selected now. The preview has to follow the one selected
  // last, not the first or the lowest.
  SetRowSelected(list, 0, true);
  EXPECT_EQ(page.PreviewTemplate().Name(), CString(L"A"));
  // Row -1 deselects all rows at once. The preview then has to fall back to an empty template and
  // the current index to -1.
  SetRowSelected(list, -1, false);
  EXPECT_EQ(page.PreviewTemplate().NumberElements(), 0);
  EXPECT_TRUE(page.Selection().empty());
  EXPECT_EQ(page.CurrentTemplate(), -1);
}

// Rows picked out of order delete exactly their templates.
TEST_F(TemplatePages, DeletingRowsSelectedOutOfOrderRemovesExactlyThose)
{
  CGeoRoad road;
  Fill(road, {L"A", L"B", L"C", L"D", L"E"});
  CRoadTemplatesDlg page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &road, nullptr);
  SelectTemplates(page, {L"D", L"A", L"C"});
  // The selection holds template indices in the order of picking. Removing 3, 0 and 2 one after
  // the other as they stand would go wrong: after D and A are gone, B, C, E remain, and index 2 is
  // now E, which would leave B and C. The indices have to be handled so that earlier removals
  // don't shift later ones.
  EXPECT_EQ(page.Selection(), (std::vector<int>{3, 0, 2}));
  Click(page, IDC_RTL_DELETE);
  EXPECT_EQ(TemplateNames(road), (std::vector<std::wstring>{L"B", L"E"}));
  EXPECT_TRUE(page.Selection().empty());
  EXPECT_EQ(ListView_GetItemCount(ItemOf(page, IDC_RTL_LIST)), 2);
}

// The exported file holds the selected templates in the order they were selected, named after
// the file; importing it appends them in file order; a file that is no road adds nothing.
TEST_F(TemplatePages, ExportKeepsSelectionOrderAndImportAppendsInFileOrder)
{
  CGeoRoad road;
  Fill(road, {L"First", L"Second", L"Third"});
  AnsweredTemplatesPage page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &road, nullptr);
  // The order of picking differs from both the road's order and the alphabetical order of the
  // rows, so the file's order shows which one the export followed.
  SelectTemplates(page, {L"Third", L"First", L"Second"});
  page.exportPath = PathOf("chosen.rd3");
  Click(page, IDC_RTL_EXPORT);
  CGeoRoad written;
  // Reads the file into a separate road, so the checks see what reached the disk. It is asserted
  // because the names and the import below depend on it.
  ASSERT_TRUE(written.Read(page.exportPath, nullptr));
  EXPECT_EQ(TemplateNames(written), (std::vector<std::wstring>{L"Third", L"First", L"Second"}));
  EXPECT_EQ(written.Name(), CString(L"chosen"));

  CGeoRoad other;
  Fill(other, {L"Own"});
  AnsweredTemplatesPage importer(IDD_TEMPLATE_LIBRARY, IDS_COPY_TO_ACTIVE_ALIGNMENT);
  Open(importer, &other, nullptr);
  importer.importPath = PathOf("chosen.rd3");
  Click(importer, IDC_RTL_IMPORT);
  EXPECT_EQ(TemplateNames(other), (std::vector<std::wstring>{L"Own", L"Third", L"First", L"Second"}));
  EXPECT_EQ(ListView_GetItemCount(ItemOf(importer, IDC_RTL_LIST)), 4);

  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the import opens it.
  std::ofstream(folder / "garbage.rd3") << "not a road";
  importer.importPath = PathOf("garbage.rd3");
  Click(importer, IDC_RTL_IMPORT);
  importer.importPath = PathOf("missing.rd3");
  Click(importer, IDC_RTL_IMPORT);
  // Still "Own" plus the three imported ones, after one file with unusable content and one path
  // where no file exists.
  EXPECT_EQ(other.NumberTemplates(), 4);
  EXPECT_TRUE(messages.empty()) << "import failures are silent";
}

// An export whose file cannot be written (its folder gone, a plain file where its folder should
// be, a folder holding its name) says so, naming the file, and leaves nothing under the name.
TEST_F(TemplatePages, ExportThatCannotWriteItsFileSaysSoAndLeavesNoFile)
{
  CGeoRoad road;
  Fill(road, {L"Lane"});
  std::ofstream(folder / "plain.txt") << "a file, not a folder";
  fs::create_directories(folder / "taken.rd3");
  // The three paths fail for different reasons: the folder "gone" doesn't exist, "plain.txt" is a
  // file and can't contain another, and "taken.rd3" is already the name of a folder.
  for (const char* chosen : {"gone/out.rd3", "plain.txt/out.rd3", "taken.rd3"}) {
    messages.clear();
    AnsweredTemplatesPage page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
    Open(page, &road, nullptr);
    SelectTemplates(page, {L"Lane"});
    page.exportPath = PathOf(chosen);
    Click(page, IDC_RTL_EXPORT);
    // Asserted because the next lines read messages[0]. Exactly one message is expected per failed
    // export.
    ASSERT_EQ(messages.size(), 1u) << chosen;
    EXPECT_NE(messages[0].find(page.exportPath.GetString()), std::wstring::npos) << chosen;
    EXPECT_NE(messages[0].find(L"could not be written"), std::wstring::npos) << chosen;
    // Asks for a regular file and not for mere existence, because the folder "taken.rd3" is still
    // there afterwards and has to be.
    EXPECT_FALSE(fs::is_regular_file(folder / chosen)) << chosen;
  }
  // Nothing but what the test put there: no temporary is left beside the files either.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// Copying by name: an existing name is replaced (of two, the later), a new one appended, two
// selected with the same new name both appended; Cancel on the question copies nothing.
TEST_F(TemplatePages, CopyReplacesTheLaterOfTwoSameNamesAndAppendsNewOnes)
{
  CGeoRoad alignment;
  // Three elements against the single one of the templates made by Fill, so the element count
  // tells later which "Lane" in the library was overwritten.
  const CGeoTemplate lane = MakeTemplate(L"Lane", {geotemp_Grade, geotemp_HVDist, geotemp_SideSlope});
  alignment.AddTemplate(&lane);
  Fill(alignment, {L"Verge", L"Verge"});
  CGeoRoad library;
  Fill(library, {L"Lane", L"Shoulder", L"Lane", L"lane"});
  CRoadTemplatesDlg page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &alignment, &library);
  wchar_t text[64] = {};
  ::GetWindowTextW(ItemOf(page, IDC_RTL_COPY), text, 64);
  EXPECT_EQ(std::wstring(text), L"Copy to template library");
  EXPECT_TRUE(::IsWindowVisible(ItemOf(page, IDC_RTL_COPY)));

  HWND list = ItemOf(page, IDC_RTL_LIST);
  for (int row = 0; row < ListView_GetItemCount(list); ++row)
    SetRowSelected(list, row, true);
  // Replaces the message handler by one that still records but answers Cancel. The names and the
  // recorded question are checked before the second click, which then runs with an answer of OK.
  platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR message, LPCWSTR, UINT type) {
    messages.push_back(message);
    icons.push_back(type);
    return IDCANCEL;
  });
  Click(page, IDC_RTL_COPY);
  EXPECT_EQ(TemplateNames(library), (std::vector<std::wstring>{L"Lane", L"Shoulder", L"Lane", L"lane"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], L"Template definitions with the same name will be overwritten. Continue?");
  EXPECT_EQ(icons[0], static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));

  platform::mfc::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
  Click(page, IDC_RTL_COPY);
  // The two "Verge" show that names are matched against what the library held before the copy. If
  // the second were matched against the first one just appended, it would replace it, and five
  // entries would remain instead of six.
  EXPECT_EQ(TemplateNames(library),
            (std::vector<std::wstring>{L"Lane", L"Shoulder", L"Lane", L"lane", L"Verge", L"Verge"}));
  CGeoTemplate t;
  library.GetNthTemplate(2, &t);
  EXPECT_EQ(t.NumberElements(), 3) << "the later 'Lane' takes the copy";
  library.GetNthTemplate(0, &t);
  EXPECT_EQ(t.NumberElements(), 1) << "the earlier one stays";
  // The "lane" in last place is the later match if case is ignored, so its single element proves
  // that case counts here, unlike in the sorting of the list.
  library.GetNthTemplate(3, &t);
  EXPECT_EQ(t.NumberElements(), 1) << "names compare with their case";
}

// Sorted by name descending, "Edit..." and a double-click open the template of the selected row,
// and OK writes the edit back over it.
TEST_F(TemplatePages, EditAfterASortOpensTheTemplateOfTheSelectedRow)
{
  CGeoRoad road;
  Fill(road, {L"Alpha", L"Charlie", L"Bravo"});
  CRoadTemplatesDlg page(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  Open(page, &road, nullptr);
  // The page opens sorted by name ascending, so this single click turns the order to descending
  // and the sort column from 1 to -1.
  ClickHeader(page, IDC_RTL_LIST, 0);
  EXPECT_EQ(page.SortColumn(), -1) << "a second sort by name turns it round";
  HWND list = ItemOf(page, IDC_RTL_LIST);
  ASSERT_EQ(CellText(list, 0, 0), L"Charlie");
  ASSERT_EQ(CellText(list, 1, 0), L"Bravo");
  // Row 1 shows "Bravo", which is template 2 in the road. Taking the row number for the index
  // would open "Charlie" instead, so the page has to map rows to templates.
  SetRowSelected(list, 1, true);
  std::wstring opened;
  ASSERT_TRUE(InModal({[&] {
                         opened = Text(IDC_RTE_NAME);
                         Type(IDC_RTE_NAME, L"Bravo 2");
                       },
                       [] { Press(IDOK); }},
                      [&] { Click(page, IDC_RTL_EDIT); }));
  EXPECT_EQ(opened, L"Bravo");
  // The edited template keeps its place in the road, and the other two are untouched.
  EXPECT_EQ(TemplateNames(road), (std::vector<std::wstring>{L"Alpha", L"Charlie", L"Bravo 2"}));
  EXPECT_EQ(page.CurrentTemplate(), 2);
  EXPECT_EQ(page.SortColumn(), -1) << "the refill keeps the sort";
  // The page refills its list after the edit. The descending order has to survive that, or row 0
  // would show "Alpha".
  EXPECT_EQ(CellText(list, 0, 0), L"Charlie");
}

// New opens the editor on an empty template; after OK the road has it last.
TEST_F(TemplatePages, NewAddsTheEditedTemplateLast)
{
  CGeoRoad road;
  Fill(road, {L"Existing"});
  CRoadTemplatesDlg page(IDD_TEMPLATE_LIBRARY, IDS_COPY_TO_ACTIVE_ALIGNMENT);
  Open(page, &road, nullptr);
  int lines = -1;
  // The steps pass through two dialogs. The name is typed in the editor, "Add..." opens the
  // element dialog, the first OK closes that one and the second OK closes the editor.
  ASSERT_TRUE(InModal({[&] {
                         lines = static_cast<int>(::SendMessageW(Item(IDC_RTE_ELEMENTS), LB_GETCOUNT, 0, 0));
                         Type(IDC_RTE_NAME, L"Fresh");
                       },
                       [] { Press(IDC_RTE_ADD); },
                       // One field a step: each is read back when the next takes the focus.
                       [] { Type(IDC_TEL_HDIST, L"3"); },
                       [] { Type(IDC_TEL_GRADE, L"-2"); },
                       [] { Press(IDOK); },
                       [] { Press(IDOK); }},
                      [&] { Click(page, IDC_RTL_NEW); }));
  EXPECT_EQ(lines, 0);
  EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : CStringA(messages[0].c_str()).GetString());
  ASSERT_EQ(TemplateNames(road), (std::vector<std::wstring>{L"Existing", L"Fresh"}));
  CGeoTemplate fresh;
  road.GetNthTemplate(1, &fresh);
  // No step chose a type, so the grade comes from the element dialog's preset for an empty
  // template.
  EXPECT_EQ(fresh.NthElementType(0), geotemp_Grade);
  // The one grade is 3 wide and starts at the centre line, so the shoulder offset equals its
  // width.
  EXPECT_NEAR(fresh.HOffsetShoulder(), 3.0, 1e-9);
  // The new template becomes the current one after the refill, index 1 behind "Existing".
  EXPECT_EQ(page.CurrentTemplate(), 1);
}

// --- The placement page and editor ---

// The station must lie on both the plan and the profile; their bounds themselves are inside.
TEST_F(RoadTemplateDialogs, PlacementStationsOnTheShorterAlignmentsEndsAreAccepted)
{
  // The plan runs from 0 to 100 and the profile from 10 to 80, so 10 and 80 are accepted and 0 and
  // 100 are refused although the plan reaches them. The cases at 9.999 and 80.001 limit any
  // tolerance at the ends to less than 0.001. Empty text has its own message instead of being read
  // as station 0.
  const struct {
    const wchar_t* station;
    const wchar_t* refusal;
  } cases[] = {
      {L"10", nullptr},
      {L"80", nullptr},
      {L"45.5", nullptr},
      {L"9.999", L"Template location beyond road extents !"},
      {L"80.001", L"Template location beyond road extents !"},
      {L"0", L"Template location beyond road extents !"},
      {L"100", L"Template location beyond road extents !"},
      {L"", L"Template location not defined !"},
  };
  for (const auto& c : cases) {
    CGeoRoad road;
    MakeAlignment(road);
    Fill(road, {L"Lane", L"Verge"});
    CRoadTemplatePlacementEditorDlg editor(&road, units);
    // Written in lower case on purpose, and the second template in the road. A lookup that minded
    // the case would not find it, and a fall-back to the first template would show as "Lane".
    editor.m_templateName = L"verge";
    messages.clear();
    icons.clear();
    const std::string what = CStringA(c.station).GetString();
    const INT_PTR result = RunModal(editor, {[&] { Type(IDC_RPE_STATION, c.station); },
                                             [] { Press(IDOK); },
                                             [this] {
                                               if (!messages.empty())
                                                 Press(IDCANCEL);
                                             }});
    if (c.refusal) {
      EXPECT_EQ(result, IDCANCEL) << what;
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
      EXPECT_EQ(road.NumberTemplateApplications(), 0) << what;
    } else {
      EXPECT_EQ(result, IDOK) << what;
      CGeoTemplateApplication a;
      ASSERT_TRUE(road.GetNthTemplateApplication(0, a)) << what;
      EXPECT_NEAR(a.station, Number(c.station), 1e-9) << what;
      EXPECT_EQ(a.templateName, CString(L"Verge")) << what << ": the name found without case";
      // The side is stored as a number: 1 is left, 2 is right and 3 is both. No step chose one, so
      // 3 is the preset.
      EXPECT_EQ(a.side, 3) << what;
    }
  }
}

// A new placement starts at "Left/right"; a placement whose template is gone opens on the first
// template; the chosen side and template are written over the placement.
TEST_F(RoadTemplateDialogs, PlacementEditorPresetsAndWritesBack)
{
  CGeoRoad road;
  MakeAlignment(road);
  Fill(road, {L"Lane", L"Verge"});
  // The road has no template of this name. The placement is added all the same, since it refers to
  // its template by name.
  road.AddTemplateApplication(L"Removed", 20.0, 1);
  CRoadTemplatePlacementEditorDlg fresh(&road, units);
  std::wstring side, tmpl;
  std::vector<std::wstring> sides;
  RunModal(fresh, {[&] {
             side = ComboSelection(Item(IDC_RPE_SIDE));
             sides = ComboEntries(Item(IDC_RPE_SIDE));
             Press(IDCANCEL);
           }});
  EXPECT_EQ(side, L"Left/right");
  EXPECT_EQ(sides, (std::vector<std::wstring>{L"Left", L"Right", L"Left/right"}));

  CRoadTemplatePlacementEditorDlg editor(&road, units);
  // The index makes the editor overwrite placement 0. The name, station and side set next are what
  // it shows at the start.
  editor.m_index = 0;
  editor.m_templateName = L"Removed";
  editor.m_station = 20.0;
  editor.m_side = 1;
  std::wstring station;
  const INT_PTR result = RunModal(editor, {[&] {
                                             tmpl = ComboSelection(Item(IDC_RPE_TEMPLATE));
                                             side = ComboSelection(Item(IDC_RPE_SIDE));
                                             station = Text(IDC_RPE_STATION);
                                             Choose(IDC_RPE_TEMPLATE, L"Verge");
                                             Choose(IDC_RPE_SIDE, L"Right");
                                           },
                                           [] { Press(IDOK); }});
  // "Removed" isn't among the entries, so the first template is selected. An OK without choosing
  // would thus give the placement to "Lane".
  EXPECT_EQ(tmpl, L"Lane");
  EXPECT_EQ(side, L"Left");
  EXPECT_FALSE(station.empty());
  EXPECT_EQ(result, IDOK);
  // The placement was overwritten in place, so there is still one and not two.
  ASSERT_EQ(road.NumberTemplateApplications(), 1);
  CGeoTemplateApplication a;
  road.GetNthTemplateApplication(0, a);
  EXPECT_EQ(a.templateName, CString(L"Verge"));
  EXPECT_EQ(a.side, 2);
  // The station was not typed again, so 20.0 has to come through being displayed and read back
  // unchanged.
  EXPECT_DOUBLE_EQ(a.station, 20.0);
}

class PlacementPage : public OnSheet {
protected:
  void Open(CGeoRoad& road)
  {
    page.SetRoad(&road);
    page.SetUnits(units);
    Show(page);
  }
  // As a member of the fixture the page outlives the test body and is still there when TearDown
  // destroys the sheet that shows it.
  CRoadTemplatePlacementDlg page;
};

// The rows show station, template and side; rows selected in any order delete exactly their
// placements.
TEST_F(PlacementPage, ListsAndDeletesThePlacementsOfTheRows)
{
  CGeoRoad road;
  MakeAlignment(road);
  Fill(road, {L"Lane", L"Verge", L"Kerb"});
  // The placements are added in order of station, so with the page's initial sort by station the
  // row numbers and the placement indices agree.
  road.AddTemplateApplication(L"Verge", 20.0, 1);
  road.AddTemplateApplication(L"Lane", 30.0, 2);
  road.AddTemplateApplication(L"Kerb", 40.0, 3);
  road.AddTemplateApplication(L"Lane", 50.0, 3);
  road.AddTemplateApplication(L"Verge", 60.0, 2);
  Open(road);
  HWND list = ItemOf(page, IDC_RTP_LIST);
  ASSERT_EQ(ListView_GetItemCount(list), 5);
  EXPECT_NEAR(Station(CellText(list, 0, 0)), 20.0, 1e-9) << "sorted by station";
  EXPECT_EQ(CellText(list, 0, 1), L"Verge");
  EXPECT_EQ(CellText(list, 0, 2), L"Left");
  EXPECT_EQ(CellText(list, 1, 2), L"Right");
  EXPECT_EQ(CellText(list, 2, 2), L"Left/right");

  // Rows of 60, 20 and 40 picked in that order.
  SetRowSelected(list, 4, true);
  SetRowSelected(list, 0, true);
  SetRowSelected(list, 2, true);
  // Removing 4, 0 and 2 one after the other as they stand would leave 30 and 40: once 60 and 20
  // are gone, index 2 is the placement at 50. The expected 30 and 50 show that shifted indices are
  // taken into account.
  EXPECT_EQ(page.Selection(), (std::vector<int>{4, 0, 2}));
  Click(page, IDC_RTP_DELETE);
  ASSERT_EQ(road.NumberTemplateApplications(), 2);
  CGeoTemplateApplication a, b;
  road.GetNthTemplateApplication(0, a);
  road.GetNthTemplateApplication(1, b);
  EXPECT_DOUBLE_EQ(a.station, 30.0);
  EXPECT_DOUBLE_EQ(b.station, 50.0);
  EXPECT_EQ(ListView_GetItemCount(list), 2);
}

// With the list sorted by name, "Edit..." and a double-click open the placement of the row.
TEST_F(PlacementPage, EditAfterASortOpensThePlacementOfTheRow)
{
  CGeoRoad road;
  MakeAlignment(road);
  Fill(road, {L"Lane", L"Verge", L"Kerb"});
  road.AddTemplateApplication(L"Verge", 20.0, 1);
  road.AddTemplateApplication(L"Lane", 30.0, 2);
  road.AddTemplateApplication(L"Kerb", 70.0, 1);
  Open(road);
  // Column 1 shows the template name, which gives sort column 2. It is positive because the list
  // was sorted by another column before, so the order starts ascending.
  ClickHeader(page, IDC_RTP_LIST, 1);
  EXPECT_EQ(page.SortColumn(), 2);
  HWND list = ItemOf(page, IDC_RTP_LIST);
  ASSERT_EQ(CellText(list, 0, 1), L"Kerb");
  // Row 0 now shows "Kerb" at 70, which was added third. Taking the row number for the index would
  // open "Verge" at 20 instead.
  SetRowSelected(list, 0, true);
  ::SendMessageW(list, LVM_SETSELECTIONMARK, 0, 0);
  std::wstring station, tmpl;
  ASSERT_TRUE(InModal({[&] {
                         station = Text(IDC_RPE_STATION);
                         tmpl = ComboSelection(Item(IDC_RPE_TEMPLATE));
                         Press(IDCANCEL);
                       }},
                      [&] { Click(page, IDC_RTP_EDIT); }));
  EXPECT_EQ(tmpl, L"Kerb");
  EXPECT_NEAR(Station(station), 70.0, 1e-9);

  // The notification carries just the header and no row, so the page is expected to open the row
  // that is selected in the list.
  NMHDR dbl{};
  dbl.hwndFrom = list;
  dbl.idFrom = IDC_RTP_LIST;
  dbl.code = NM_DBLCLK;
  // Cleared because the first run left "Kerb" here, which would let the check below pass even if
  // the double-click opened nothing.
  tmpl.clear();
  ASSERT_TRUE(InModal({[&] {
                         tmpl = ComboSelection(Item(IDC_RPE_TEMPLATE));
                         Press(IDCANCEL);
                       }},
                      [&] { ::SendMessageW(page.m_hWnd, WM_NOTIFY, IDC_RTP_LIST, reinterpret_cast<LPARAM>(&dbl)); }));
  EXPECT_EQ(tmpl, L"Kerb");
}

// "New..." adds the placement the editor was given; the page lists it.
TEST_F(PlacementPage, NewPlacementIsAddedAndListed)
{
  CGeoRoad road;
  MakeAlignment(road);
  Fill(road, {L"Lane"});
  Open(road);
  // Only the station is typed. The template and the side are left at the editor's presets, the one
  // template of the road and "Left/right".
  ASSERT_TRUE(InModal({[] { Type(IDC_RPE_STATION, L"25"); }, [] { Press(IDOK); }},
                      [&] { Click(page, IDC_RTP_NEW); }));
  ASSERT_EQ(road.NumberTemplateApplications(), 1);
  CGeoTemplateApplication a;
  road.GetNthTemplateApplication(0, a);
  EXPECT_EQ(a.templateName, CString(L"Lane"));
  EXPECT_DOUBLE_EQ(a.station, 25.0);
  EXPECT_EQ(a.side, 3);
  EXPECT_EQ(ListView_GetItemCount(ItemOf(page, IDC_RTP_LIST)), 1);
  // The added placement becomes the current one after the list has been refilled.
  EXPECT_EQ(page.CurrentPlacement(), 0);
}

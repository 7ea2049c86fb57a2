// The road options and the plan view page of the TIN options run from the project document with
// real input: what each page starts from, what OK writes back into the document (and its roads)
// and what the pages refuse.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using velmora::test::DocFixture;
using velmora::test::TestDoc;

class QJ3DocViewOptions : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  void AddRoad()
  {
    auto* road = new CGeoRoad();
    roadtest::StraightRoad(*road, 100.0);
    ASSERT_TRUE(P().AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  }
  // Runs the command with the steps; whether the script played them all.
  bool Run(UINT id, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(id);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }
  static CPropertySheet* Sheet() { return dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }
  static HWND OnPage(int id)
  {
    CPropertySheet* sheet = Sheet();
    CPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr;
    return page ? ::GetDlgItem(page->m_hWnd, id) : nullptr;
  }
  static void Click(int id)
  {
    RECT r{};
    ::GetWindowRect(OnPage(id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static void TypeIn(int id, const wchar_t* text)
  {
    ::SetFocus(OnPage(id));
    ::SendMessageW(OnPage(id), EM_SETSEL, 0, -1);
    if (!*text)
      platform::gui::InjectKeyPress(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
  }
  static std::wstring Caption()
  {
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetActiveWindow(), text, 64);
    return text;
  }
  static void Ok() { Sheet()->PressButton(PSBTN_OK); }
  static void Cancel()
  {
    if (CPropertySheet* sheet = Sheet())
      sheet->PressButton(PSBTN_CANCEL);
  }

  std::unique_ptr<TestDoc> doc;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// The road options: the plan page's switches land on their bits (station lines on two, either
// transition kind on the common one), the interval reaches every road; the profile page's
// switches and the rounded factor come back. Bits the pages do not show are kept.
TEST_F(QJ3DocViewOptions, RoadOptionsWriteTheirBitsIntervalAndFactor)
{
  AddRoad();
  AddRoad();
  doc->m_nPlanDrawFlags = 0x40000001u | 0x400 | 0x800 | 0x4000 | 0x8000 | 0x1000;
  doc->m_nProfileDrawFlags = 0x1 | 0x20000;
  doc->m_dStationInterval = 20.0;
  doc->m_dProfileDrawScale = 4.6;
  std::wstring caption, factor;
  bool intervalEnabledAtFirst = false, intervalEnabledAfter = true;
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS,
                  {[&] {
                     caption = Caption();
                     intervalEnabledAtFirst = ::IsWindowEnabled(OnPage(IDC_RPO_STATION_INTERVAL)) != FALSE;
                   },
                   [] { TypeIn(IDC_RPO_STATION_INTERVAL, L"12.5"); },
                   [] { Click(IDC_RPO_FEATURE_LINES); },   // off
                   [] { Click(IDC_RPO_TRANSITIONS); },     // off
                   [] { Click(IDC_RPO_VERTICAL_TRANSITIONS); }, // on
                   [] { Click(IDC_RPO_STATION_LINES); },   // off
                   [&] { intervalEnabledAfter = ::IsWindowEnabled(OnPage(IDC_RPO_STATION_INTERVAL)) != FALSE; },
                   [] { Sheet()->SetActivePage(1); },
                   [&] {
                     wchar_t text[32] = {};
                     ::GetWindowTextW(OnPage(IDC_RFO_EXAGGERATION), text, 32);
                     factor = text;
                   },
                   [] { Click(IDC_RFO_TRANSITIONS); },    // on
                   [] { Click(IDC_RFO_TANGENTS); },       // off
                   [] { TypeIn(IDC_RFO_EXAGGERATION, L"100"); }, [] { Ok(); }}));
  EXPECT_EQ(caption, L"Road options");
  EXPECT_TRUE(intervalEnabledAtFirst);
  EXPECT_FALSE(intervalEnabledAfter);
  EXPECT_EQ(factor, L"5") << "4.6 to the nearest whole number";
  EXPECT_EQ(doc->m_nPlanDrawFlags, 0x40000001u | 0x2000 | 0x8000) << std::hex << doc->m_nPlanDrawFlags;
  EXPECT_EQ(doc->m_nProfileDrawFlags, 0x1u | 0x2000) << std::hex << doc->m_nProfileDrawFlags;
  EXPECT_DOUBLE_EQ(doc->m_dProfileDrawScale, 100.0);
  EXPECT_NEAR(doc->m_dStationInterval, 12.5, 1e-9);
  for (std::uint16_t i = 0; i < P().NumberOfAlignments(); ++i)
    EXPECT_NEAR(P().Alignment(i)->StationInterval(), 12.5, 1e-9) << i;

  // No transition shown clears the common bit; Cancel writes nothing.
  EXPECT_EQ(CQJ3Doc::RoadPlanFlagsFromPage(0x8000 | 0x1000, 0, 0, 0, 0), 0u);
  EXPECT_EQ(CQJ3Doc::RoadPlanFlagsFromPage(0, 0, 1, 1, 0), 0x1000u | 0x8000 | 0x800 | 0x4000);
  const std::uint32_t before = doc->m_nPlanDrawFlags;
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { Click(IDC_RPO_FEATURE_LINES); }, [] { Cancel(); }}));
  EXPECT_EQ(doc->m_nPlanDrawFlags, before);
}

// The profile factor must lie in 1..100: 100 is taken, 101, 0 and an empty field are refused
// with the stop icon and the sheet stays.
TEST_F(QJ3DocViewOptions, TheExaggerationMustLieFromOneToAHundred)
{
  std::vector<std::wstring> messages;
  std::vector<UINT> icons;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT type) {
    messages.push_back(text);
    icons.push_back(type & MB_ICONMASK);
    return IDOK;
  });
  const struct {
    const wchar_t* typed;
    bool accepted;
  } cases[] = {{L"100", true}, {L"101", false}, {L"0", false}, {L"", false}, {L"1", true}, {L"-3", false}};
  for (const auto& c : cases) {
    messages.clear();
    icons.clear();
    doc->m_dProfileDrawScale = 7.0;
    std::vector<std::function<void()>> steps = {
        [] { Sheet()->SetActivePage(1); }, [&] { TypeIn(IDC_RFO_EXAGGERATION, c.typed); }, [] { Ok(); }};
    // A refusal keeps the sheet up: Cancel closes it.
    if (!c.accepted)
      steps.push_back([] { Cancel(); });
    ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, steps)) << CStringA(c.typed).GetString();
    if (c.accepted) {
      EXPECT_TRUE(messages.empty()) << CStringA(c.typed).GetString();
      EXPECT_DOUBLE_EQ(doc->m_dProfileDrawScale, std::stod(c.typed));
    } else {
      EXPECT_EQ(messages, std::vector<std::wstring>{L"Vertical exaggeration must be between 1 and 100"})
          << CStringA(c.typed).GetString();
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP});
      EXPECT_DOUBLE_EQ(doc->m_dProfileDrawScale, 7.0) << "nothing written";
    }
  }
  platform::mfc::SetMessageBoxHook(nullptr);
}

// A mine project's sheet is "Pivot options" with the plan page alone.
TEST_F(QJ3DocViewOptions, AMineProjectHasThePlanPageAlone)
{
  doc->m_strFileType = L"ms3";
  int pages = 0;
  std::wstring caption;
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[&] {
                                           caption = Caption();
                                           pages = Sheet()->GetPageCount();
                                         },
                                         [] { Ok(); }}));
  EXPECT_EQ(caption, L"Pivot options");
  EXPECT_EQ(pages, 1);
}

// TIN > Options...: the plan view page comes first and writes its five switches and the contour
// interval back; every other bit of the plan flags stays, and Cancel writes nothing.
TEST_F(QJ3DocViewOptions, TinOptionsPlanPageWritesItsFiveSwitches)
{
  constexpr std::uint32_t kOthers = 0xC000000Fu | 0x400;
  doc->m_nPlanDrawFlags = kOthers | 0x100000 | 0x200000; // contours and edges
  doc->m_dContourInterval = 0.5;
  std::wstring pageCaption;
  ASSERT_TRUE(Run(ID_TIN_OPTIONS, {[&] {
                                     wchar_t text[64] = {};
                                     ::GetWindowTextW(Sheet()->GetActivePage()->m_hWnd, text, 64);
                                     pageCaption = text;
                                   },
                                   [] { Click(IDC_PVO_EDGES); },      // off
                                   [] { Click(IDC_PVO_BOUNDARIES); }, // on
                                   [] { Click(IDC_PVO_ELEVATIONS); }, // on
                                   [] { Click(IDC_PVO_COLOURS); },    // on
                                   [] { TypeIn(IDC_PVO_CONTOUR_INTERVAL, L"0.25"); }, [] { Ok(); }}));
  EXPECT_EQ(pageCaption, L"Plan view");
  EXPECT_EQ(doc->m_nPlanDrawFlags, kOthers | 0x100000 | 0x800000 | 0x1000000 | 0x2000000)
      << std::hex << doc->m_nPlanDrawFlags;
  EXPECT_NEAR(doc->m_dContourInterval, 0.25, 1e-9);

  const std::uint32_t before = doc->m_nPlanDrawFlags;
  ASSERT_TRUE(Run(ID_TIN_OPTIONS, {[] { Click(IDC_PVO_CONTOURS); }, [] { Cancel(); }}));
  EXPECT_EQ(doc->m_nPlanDrawFlags, before);
  EXPECT_NEAR(doc->m_dContourInterval, 0.25, 1e-9);
}

// The TIN file's "TIN options...": the same sheet with the plan view page alone.
TEST_F(QJ3DocViewOptions, TinDisplayOptionsHaveThePlanPageAlone)
{
  doc->m_nPlanDrawFlags = 0x100000;
  doc->m_dContourInterval = 1.0;
  int pages = 0;
  std::wstring caption;
  ASSERT_TRUE(Run(ID_TIN_DISPLAY_OPTIONS, {[&] {
                                             caption = Caption();
                                             pages = Sheet()->GetPageCount();
                                           },
                                           [] { Click(IDC_PVO_CONTOURS); }, [] { Ok(); }}));
  EXPECT_EQ(caption, L"TIN options");
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(doc->m_nPlanDrawFlags, 0u);
  EXPECT_DOUBLE_EQ(doc->m_dContourInterval, 1.0);
}

// The station interval the road options write into every alignment is saved with the project: a
// change to it is an undo step that marks the project modified and Undo gives the alignments
// their interval back; an interval given back unchanged, or one with no alignment to take it,
// takes no step.
TEST_F(QJ3DocViewOptions, AStationIntervalThatChangesTheAlignmentsIsAnUndoStep)
{
  doc->m_dStationInterval = 20.0;
  ASSERT_FALSE(doc->UndoState().enabled);
  ASSERT_FALSE(doc->IsModified());
  // No alignment: the document's setting only.
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { TypeIn(IDC_RPO_STATION_INTERVAL, L"25"); }, [] { Ok(); }}));
  EXPECT_NEAR(doc->m_dStationInterval, 25.0, 1e-9);
  EXPECT_FALSE(doc->UndoState().enabled);
  EXPECT_FALSE(doc->IsModified());

  // Two alignments at the interval the page shows, added as their own step and saved.
  AddRoad();
  AddRoad();
  for (std::uint16_t i = 0; i < P().NumberOfAlignments(); ++i)
    P().Alignment(i)->SetStationInterval(25.0);
  doc->PushUndoState(IDS_SL_UNDO_EDIT_SURFACES, IDS_SL_REDO_EDIT_TIN_SURFACES);
  doc->SetModifiedFlag(FALSE);
  // The interval given back unchanged: nothing to undo.
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { Ok(); }}));
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_SL_UNDO_EDIT_SURFACES))
      << "an undo step that changes nothing";
  EXPECT_FALSE(doc->IsModified());

  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { TypeIn(IDC_RPO_STATION_INTERVAL, L"12.5"); }, [] { Ok(); }}));
  ASSERT_NEAR(P().Alignment(1)->StationInterval(), 12.5, 1e-9);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_SL_UNDO_EDIT_ALIGNMENTS)) << "no undo step";
  EXPECT_TRUE(doc->IsModified()) << "the change would be lost on closing";
  doc->Undo();
  ASSERT_EQ(P().NumberOfAlignments(), 2u);
  for (std::uint16_t i = 0; i < P().NumberOfAlignments(); ++i)
    EXPECT_NEAR(P().Alignment(i)->StationInterval(), 25.0, 1e-9) << i;
}

// Undo of an interval change gives the document the alignments' interval back as well: the road
// options reopened for another switch leave the alignments at it and take no step, and Redo
// brings the changed interval back to both. The document kept the undone interval, so the next
// OK of the options put it back into every alignment.
TEST_F(QJ3DocViewOptions, UndoAndRedoOfAStationIntervalGiveTheDocumentTheAlignmentsInterval)
{
  doc->m_dStationInterval = 25.0;
  AddRoad();
  AddRoad();
  P().SetCurrentAlignmentIndex(1);
  ASSERT_NE(P().CurrentAlignment(), nullptr);
  for (std::uint16_t i = 0; i < P().NumberOfAlignments(); ++i)
    P().Alignment(i)->SetStationInterval(25.0);
  doc->PushUndoState(IDS_SL_UNDO_EDIT_SURFACES, IDS_SL_REDO_EDIT_TIN_SURFACES);
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { TypeIn(IDC_RPO_STATION_INTERVAL, L"12.5"); }, [] { Ok(); }}));
  ASSERT_NEAR(P().Alignment(0)->StationInterval(), 12.5, 1e-9);

  doc->Undo();
  ASSERT_NEAR(P().Alignment(0)->StationInterval(), 25.0, 1e-9);
  EXPECT_NEAR(doc->m_dStationInterval, 25.0, 1e-9);
  ASSERT_TRUE(Run(ID_ALIGNMENT_OPTIONS, {[] { Click(IDC_RPO_FEATURE_LINES); }, [] { Ok(); }}));
  for (std::uint16_t i = 0; i < P().NumberOfAlignments(); ++i)
    EXPECT_NEAR(P().Alignment(i)->StationInterval(), 25.0, 1e-9) << "the undone interval put back into " << i;
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_SL_UNDO_EDIT_SURFACES));
  ASSERT_TRUE(doc->RedoState().enabled);

  doc->Redo();
  ASSERT_NEAR(P().Alignment(0)->StationInterval(), 12.5, 1e-9);
  EXPECT_NEAR(doc->m_dStationInterval, 12.5, 1e-9);
}

// The project document's text-file commands: when the exports are offered, and each wizard run
// inside its command and cancelled on its format page, which leaves the project and its undo
// history as they were.
#include "velmora/QJ3Doc.h"

#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "wendlo/3rdPartyFormat.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::test::DocFixture;
// The OK button of the question about a control point whose name is taken (the loader's dialog;
// its resource header clashes with the program's).
constexpr int kNewNameOk = 27005;
using velmora::test::TestDoc;

class QJ3DocTextTransfers : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    // The format page lists the data folder's formats: the test's own, with one format in it.
    dataFolder = _halvexOrvanPath();
    _setHalvexOrvanPath(Wide(Folder()).GetString());
    C3rdPartyFormat format;
    format.SetName(L"Csv");
    format.SetExtension(L"csv");
    format.AddEmptyNEZLineItem(party3_ItemName);
    party3_Error error = party3_NoError;
    ASSERT_TRUE(format.Write((Wide(Folder()) + L"\\Csv.FD3").GetString(), &error));
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    _setHalvexOrvanPath(dataFolder.GetString());
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }

  std::unique_ptr<TestDoc> doc;
  CString dataFolder;
};

} // namespace

TEST_F(QJ3DocTextTransfers, TheExportsNeedSelectedPointsOrControlPointsAndTheImportsNothing)
{
  EXPECT_TRUE(doc->Enabled(ID_POINTS_IMPORT_TEXT));
  EXPECT_TRUE(doc->Enabled(ID_IMPORT_CONTROL_POINTS_TEXT));
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_TEXT));
  EXPECT_FALSE(doc->Enabled(ID_EXPORT_CONTROL_POINTS_TEXT));
  const std::uint16_t layer = P().CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CGeoPoint at(1, 2, 3);
  P().AddPointBasic(L"A", L"", at, layer, qjfile_PtGrid, 0, 6);
  EXPECT_FALSE(doc->Enabled(ID_POINTS_EXPORT_TEXT)) << "a point that is not selected";
  P().SelectPoint(layer, 0, qjfile_MainSelection);
  EXPECT_TRUE(doc->Enabled(ID_POINTS_EXPORT_TEXT));
  velmora::test::CalibrateAround52North(P().Transformation(), L"K");
  EXPECT_TRUE(doc->Enabled(ID_EXPORT_CONTROL_POINTS_TEXT));
}

TEST_F(QJ3DocTextTransfers, EachWizardCancelledOnItsFormatPageChangesNothing)
{
  const std::uint16_t layer = P().CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CGeoPoint at(1, 2, 3);
  P().AddPointBasic(L"A", L"", at, layer, qjfile_PtGrid, 0, 6);
  P().SelectPoint(layer, 0, qjfile_MainSelection);
  velmora::test::CalibrateAround52North(P().Transformation(), L"K");
  const auto undoBefore = doc->UndoState();
  for (const UINT id : {ID_POINTS_IMPORT_TEXT, ID_POINTS_EXPORT_TEXT, ID_IMPORT_CONTROL_POINTS_TEXT,
                        ID_EXPORT_CONTROL_POINTS_TEXT}) {
    SCOPED_TRACE(id);
    CString title;
    int listed = -1;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND sheet = ::GetActiveWindow();
      wchar_t text[64] = {};
      ::GetWindowTextW(sheet, text, 64);
      title = text;
      HWND page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      listed = static_cast<int>(::SendDlgItemMessageW(page, IDC_TT_FORMATS, LB_GETCOUNT, 0, 0));
      ::SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    }});
    doc->Command(id);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp()) << "the wizard did not go on Cancel";
    script.Stop();
    EXPECT_EQ(title, CString(L"Select custom format..."));
    EXPECT_EQ(listed, 1);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(P().NumberOfLayers(), 1);
  EXPECT_EQ(P().NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_EQ(P().Transformation().NumberOfPoints(), 3);
  EXPECT_EQ(doc->UndoState().enabled, undoBefore.enabled);
  EXPECT_EQ(doc->UndoState().textId, undoBefore.textId);
}

// Control points read from text join the project's own, whose names are taken as a name earlier
// in the file is: a point the file leaves unnamed is numbered past them, and a named point that
// bears one in any case is offered a new name, so that no two control points share a name.
TEST_F(QJ3DocTextTransfers, ControlPointsFromTextTakeNoNameTheProjectsControlPointsBear)
{
  // Name, northing, easting, elevation, each ended by a comma.
  C3rdPartyFormat format;
  format.SetName(L"Csv");
  format.SetExtension(L"csv");
  for (const WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation}) {
    std::string item(13, '\0');
    const std::int32_t width = C3rdPartyFormat::kDelimited, precision = 3;
    std::memcpy(item.data(), &width, 4);
    item[8] = ',';
    std::memcpy(item.data() + 9, &precision, 4);
    format.AddNEZLineItem(kind, item.data());
  }
  party3_Error error = party3_NoError;
  ASSERT_TRUE(format.Write((Wide(Folder()) + L"\\Csv.FD3").GetString(), &error));
  // The project's first control point bears the number an unnamed point from text starts at.
  velmora::test::CalibrateAround52North(P().Transformation(), L"K");
  morvath_CalibrationPoint first = *P().Transformation().NthPoint(0);
  std::wcscpy(first.name, L"1000");
  morvath_Error pointError{};
  ASSERT_EQ(P().Transformation().SetNthPoint(0, &first, &pointError), 1);
  const int before = P().Transformation().NumberOfPoints();

  const struct {
    const char* line;
    bool asked;          // the new-name question comes and is answered with the name it offers
    const wchar_t* name; // the point the project gains
  } cases[] = {
      {",10100,20100,5\r\n", false, L"1001"},
      {"k2,10100,20100,5\r\n", true, L"k2-0"},
  };
  int imported = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::filesystem::path text = Folder() / "controls.csv";
    std::ofstream(text, std::ios::binary) << c.line;
    auto page = [] {
      return reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
    };
    auto question = [] {
      const HWND active = ::GetActiveWindow();
      return ::GetDlgItem(active, kNewNameOk) ? active : nullptr;
    };
    bool asked = false;
    std::vector<std::function<void()>> steps{
        [&] { ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0); },
        [&] { ::PostMessageW(page(), WM_COMMAND, IDC_TT_BROWSE, 0); },
        [&] {
          const HWND files = ::GetActiveWindow();
          ::SetDlgItemTextW(files, platform::gui::kFileNameEditId, Wide(text).GetString());
          ::PostMessageW(files, WM_COMMAND, IDOK, 0);
        },
        [&] { ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_FINISH, 0); }};
    if (c.asked)
      steps.push_back(testsupport::ModalScript::When([&] { return question() != nullptr; },
                                                     [&] {
                                                       asked = question() != nullptr;
                                                       if (asked)
                                                         ::PostMessageW(question(), WM_COMMAND, kNewNameOk,
                                                                        0);
                                                     }));
    steps.push_back(testsupport::ModalScript::When(
        [&] { return ::SendDlgItemMessageW(page(), IDC_TT_PROGRESS, PBM_GETPOS, 0, 0) == 100; },
        [&] { ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_FINISH, 0); }));
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(ID_IMPORT_CONTROL_POINTS_TEXT);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp()) << "the wizard did not end with the import";
    script.Stop();
    EXPECT_EQ(asked, c.asked);
    ++imported;
    ASSERT_EQ(P().Transformation().NumberOfPoints(), before + imported);
    EXPECT_EQ(std::wstring(P().Transformation().NthPoint(before + imported - 1)->name), c.name);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_ADD_CONTROL_POINTS));
}

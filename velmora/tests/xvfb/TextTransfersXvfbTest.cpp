// The text-file wizards from the running program on a private X server (Xvfb), driven with the
// keyboard: Points > Import points > "From text file..." makes a new comma-separated format with
// the format editor, imports a CSV file's points into a new layer as one undo step, Points >
// Export selected points > "To text file..." writes them back as the same text, and Project >
// Import control points > "From text file..." adds the file's points to the control points; each
// of the four wizards opens from its menu on its format page, titled by its pages.
#include "platform/base/Registry.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "wendlo/3rdPartyFormat.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's defaults for a new item: a trailing comma and three decimals; in its display
// unit, US survey feet.
const char kPoints[] = "P1,8000.000,5000.000,10.000,\r\n"
                       "P2,8010.250,5004.500,11.125,\r\n"
                       "P3,8020.500,5009.000,12.250,\r\n";
constexpr double kFoot = 1200.0 / 3937.0;

std::string ReadAll(const fs::path& p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An active window's caption bar.
constexpr std::uint32_t kCaptionColour = 0x0A246A;

class TextTransfersOnX : public xvfbprogram::ProgramOnX {
protected:
  static std::uint32_t At(const xgrab::Picture& p, int x, int y)
  {
    return p.pixels[static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)];
  }
  // The row of a dialog's caption bar over the plan (left of it the plan, not a caption), or -1.
  static int WizardCaptionRow(const xgrab::Picture& p)
  {
    if (p.width < 700 || p.height < 400)
      return -1;
    for (int y = 150; y < 300; ++y)
      if (At(p, 300, y) == kCaptionColour && At(p, 500, y) == kCaptionColour && At(p, 100, y) != kCaptionColour)
        return y;
    return -1;
  }
  static bool HasWizard(const xgrab::Picture& p) { return WizardCaptionRow(p) >= 0; }
  // The caption bar's text: which of its pixels in the rows below its first are not the bar's
  // colour (the title's letters), as a string of 0 and 1.
  static std::string CaptionText(const xgrab::Picture& p)
  {
    const int top = WizardCaptionRow(p);
    std::string bits;
    for (int y = top; top >= 0 && y < top + 16; ++y)
      for (int x = 230; x < 560; ++x)
        bits.push_back(At(p, x, y) == kCaptionColour ? '0' : '1');
    return bits;
  }
  // A project with the one layer "Base", empty unless asked for a point and a control point.
  static bool WriteProject(const fs::path& file, bool withPoints)
  {
    CQJ3File project;
    project.SetName(L"site");
    const std::uint16_t layer = project.CreateNewLayer(L"Base", 5, L"1", L"");
    if (withPoints) {
      CGeoPoint at(8000, 5000, 10);
      project.AddPointBasic(L"B1", L"", at, layer, qjfile_PtGrid, 0, 6);
      velmora::test::CalibrateAround52North(project.Transformation(), L"K");
    }
    return project.Write(file.wstring().c_str(), nullptr) != 0;
  }
  // A comma-separated format in the program's data folder.
  bool WriteFormat()
  {
    const fs::path folder = m_work / "home" / ".velmora" / "drive_c" / "HALVEX" / "Orvan";
    std::error_code error;
    fs::create_directories(folder, error);
    C3rdPartyFormat format;
    format.SetName(L"CSV");
    format.SetExtension(L"csv");
    for (const WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation})
      format.AddEmptyNEZLineItem(kind);
    party3_Error written = party3_NoError;
    return format.Write((folder / "CSV.FD3").wstring().c_str(), &written) != 0;
  }
  void StartOn(const fs::path& file, std::unique_ptr<testsupport::ChildProcess>& program, bool withPoints = false)
  {
    ASSERT_TRUE(WriteProject(file, withPoints));
    {
      // An exported file is not opened in the desktop's editor: the program would start one on
      // the test's display, half a second after the export.
      xvfbprogram::PrivateRegistry registry(m_folder.Root() / "registry.dat");
      platform::RegistryReloadForTest();
      ASSERT_TRUE(
          registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
      ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"Text file editor active", REG_DWORD, 0));
    }
    // The wizard's pause that shows the finished progress, 500 ms, is 1 ms here.
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.push_back("VELMORA_TRANSFER_END_DELAY_MS=1");
    program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()}, environment);
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForWindow(program.get()));
    ASSERT_GT(Settled().width, 0);
  }
  // Presses keys and waits until the screen has changed by more than `least` pixels from what it
  // showed before; the settled screen, or an empty picture.
  xgrab::Picture Press(const std::string& keys, size_t least = 2000u)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > least; }, 30s);
  }
  // What is typed here is all on the keyboard's map, so the keys need no pause for a map change.
  void Type(const std::string& text) { XDo("type --delay 1 '" + text + "'"); }
  // The format files in the program's folders.
  std::vector<fs::path> FormatFiles()
  {
    std::vector<fs::path> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_work / "home", error); !error && it != fs::end(it);
         it.increment(error))
      if (it->path().extension() == ".FD3")
        out.push_back(it->path());
    return out;
  }
};

} // namespace

TEST_F(TextTransfersOnX, ImportsACsvThroughANewFormatAndExportsTheSameText)
{
  const fs::path file = m_work / "site.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOn(file, program));
  const fs::path csv = m_work / "survey.csv";
  std::ofstream(csv, std::ios::binary) << kPoints;

  const xgrab::Picture noPoints = Settled();
  // The main window's caption names the program and the project ("Velmora - site.qj3"), whatever
  // the project's state adds to it by the time it is looked at again.
  const auto isPlanCaption = [](const std::string& c) { return c.rfind("Velmora - site", 0) == 0; };
  // Points > Import points (its third item) > "From text file..." (the fifth there).
  ASSERT_TRUE(OpenMenu("alt+o"));
  Keys("Down Down Down Right Down Down Down Down Down");
  ASSERT_GT(Press("Return").width, 0) << "the wizard did not open";
  ASSERT_GT(Press("Tab space").width, 0) << "the editor did not open";
  Type("CSV");
  Keys("Tab");
  Type("csv");
  ASSERT_GT(Press("Tab Tab Tab space").width, 0) << "the item dialog did not open";
  // Name, northing, easting, elevation: the first, third, fourth and fifth types.
  Keys("Home Return");
  for (const char* type : {"Home Down Down", "Home Down Down Down", "Home Down Down Down Down"}) {
    // The editor has the name's edit again: four tabs reach "Add...".
    ASSERT_GT(Press("Tab Tab Tab Tab space").width, 0) << "the item dialog did not open again";
    Keys(std::string(type) + " Return");
  }
  ASSERT_GT(Press("Return").width, 0) << "the editor did not close";
  ASSERT_GT(Press("Return").width, 0) << "Next did not go to the import page";
  // Finish has the focus: past Cancel and the file's edit, "Browse...".
  ASSERT_GT(Press("Tab Tab Tab space", 5000u).width, 0) << "no file dialog";
  Type(csv.string());
  Keys("Return");
  ASSERT_GT(Press("Tab Tab", 10u).width, 0) << "the new layer's name did not take the focus";
  Type("Survey");
  // Finish: the import runs, the wizard goes and the plan draws the points. It is one undo step:
  // Ctrl+Z takes the points from the plan, Ctrl+Y brings them back (a save would end the history).
  // The wizard going and the plan drawing the points are two paints: the points are waited for.
  Keys("Return");
  const xgrab::Picture withPoints =
      ScreenOnce([&](const xgrab::Picture& p) { return !HasWizard(p) && Difference(noPoints, p) > 20u; });
  ASSERT_GT(withPoints.width, 0) << "the wizard did not end, or the plan drew no points";
  // The keys go to the plan once its window is the active one again (the wizard's window may
  // still hold the focus after its last paint).
  ASSERT_TRUE(CaptionBecomes(isPlanCaption))
      << "the plan's window did not become active again: " << ActiveCaption();
  Keys("ctrl+z");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(withPoints, p) > 20u; }).width, 0)
      << "Ctrl+Z did not take the points away";
  Keys("ctrl+y");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(withPoints, p) < 20u; }).width, 0)
      << "Ctrl+Y did not bring the points back";
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  const std::uint16_t survey = saved->NamedLayerIndex(L"Survey");
  ASSERT_NE(survey, 0xFFFF) << "no new layer";
  ASSERT_EQ(saved->NumberOfPoints(survey, 0), 3u);
  EXPECT_STREQ(saved->PointName(survey, 1), L"P2");
  EXPECT_NEAR(saved->PointNEZ(survey, 1).north, 8010.25 * kFoot, 1e-9);
  EXPECT_NEAR(saved->PointNEZ(survey, 1).east, 5004.5 * kFoot, 1e-9);
  EXPECT_NEAR(saved->PointNEZ(survey, 1).elev, 11.125 * kFoot, 1e-9);
  const std::vector<fs::path> formats = FormatFiles();
  ASSERT_EQ(formats.size(), 1u) << "the new format was not written";
  EXPECT_EQ(formats[0].filename(), "CSV.FD3");

  // Points > "Select all points", then Export selected points (the fourth item) > "To text
  // file..." (the fourth there): the current format is chosen, Next, and Finish writes the
  // preset target, the project's name in the folder of the import.
  ASSERT_TRUE(OpenMenu("alt+o"));
  Keys("Down Down Return");
  ASSERT_TRUE(OpenMenu("alt+o"));
  Keys("Down Down Down Down Right Down Down Down Down");
  ASSERT_GT(Press("Return").width, 0) << "the export wizard did not open";
  ASSERT_GT(Press("Return").width, 0) << "Next did not go to the export page";
  const fs::path exported = m_work / "site.csv";
  Keys("Return");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(exported); }, 60s, kLook)) << "nothing exported";
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return !HasWizard(p); }).width, 0)
      << "the export wizard did not end";
  EXPECT_EQ(ReadAll(exported), kPoints);

  // Project > Import control points (the third item, after "Control points...") > "From text file..." (the fourth there)
  // with the same file: Next, "Browse..." and Finish add its three points to the control points.
  ASSERT_TRUE(OpenMenu("alt+p"));
  Keys("Down Down Down Right Down Down Down Down");
  ASSERT_GT(Press("Return").width, 0) << "the control-point wizard did not open";
  ASSERT_GT(Press("Return").width, 0) << "Next did not go to the control-point page";
  ASSERT_GT(Press("Tab Tab Tab space", 5000u).width, 0) << "no file dialog";
  Type(csv.string());
  Keys("Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return HasWizard(p); }).width, 0);
  // "Browse..." has the focus: past "< Back", Finish.
  Keys("Tab Tab space");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return !HasWizard(p); }).width, 0)
      << "the control-point wizard did not end";
  saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->Transformation().NumberOfPoints(), 3);
  EXPECT_STREQ(saved->Transformation().NthPoint(2)->name, L"P3");
  EXPECT_EQ(saved->NumberOfPoints(qjfile_AllLayers, 0), 3u);
  ExitProgram(*program);
}

// Each wizard from its menu: its first page is the format page, titled alike in all four; Next
// goes to its transfer page, titled alike for the two imports and for the two exports, and
// otherwise; Escape cancels it and the project keeps what it had.
TEST_F(TextTransfersOnX, EachWizardOpensFromItsMenuOnTheFormatPageThenItsTransferPage)
{
  ASSERT_TRUE(WriteFormat());
  const fs::path file = m_work / "site.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOn(file, program, true));
  ASSERT_TRUE(OpenMenu("alt+o"));
  Keys("Down Down Return"); // Points > Select all points: the export of selected points needs them
  const struct {
    unsigned id;
    const char* menu;
    const char* walk;
    bool import;
  } commands[] = {
      {32863, "alt+o", "Down Down Down Right Down Down Down Down Down", true},
      {32864, "alt+o", "Down Down Down Down Right Down Down Down Down", false},
      {32854, "alt+p", "Down Down Down Right Down Down Down Down", true},
      {32866, "alt+p", "Down Down Down Down Right Down Down", false},
  };
  std::string formatTitle;
  std::map<bool, std::string> transferTitles;
  for (const auto& c : commands) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(OpenMenu(c.menu)) << "the menu did not open";
    Keys(c.walk);
    const xgrab::Picture first = Press("Return");
    ASSERT_TRUE(HasWizard(first)) << "no wizard came up";
    const std::string title = CaptionText(first);
    EXPECT_NE(title.find('1'), std::string::npos) << "the wizard has no title";
    if (formatTitle.empty())
      formatTitle = title;
    EXPECT_EQ(title, formatTitle) << "not the format page's title";
    const xgrab::Picture second = Press("Return");
    ASSERT_TRUE(HasWizard(second)) << "Next did not go to the transfer page";
    const std::string transfer = CaptionText(second);
    EXPECT_NE(transfer, formatTitle);
    if (transferTitles.count(c.import)) {
      EXPECT_EQ(transfer, transferTitles[c.import]);
    }
    transferTitles[c.import] = transfer;
    Keys("Escape");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return !HasWizard(p); }).width, 0)
        << "Escape did not cancel the wizard";
  }
  EXPECT_NE(transferTitles[true], transferTitles[false]) << "the import and export pages are titled alike";
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(saved->NumberOfLayers(), 1);
  EXPECT_EQ(saved->NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_EQ(saved->Transformation().NumberOfPoints(), 3);
  ExitProgram(*program);
}

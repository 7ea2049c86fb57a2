// The handheld commands from the running program on a private X server (Xvfb), with a temporary
// folder standing for the handheld (VELMORA_HANDHELD_FOLDER), driven with the keyboard and known
// by the active window's caption: File > "Open Frellon file..." and Alignment > Import alignment >
// "From Frellon controller..." and Project > Import control points > "From Frellon controller..."
// open "Frellon files"; Project > Export control points > "To Frellon controller..." and
// Alignment > Export current alignment > "To Frellon controller..." save the control points and
// the current alignment there through it; File > "Export to Frellon controller..."
// copies the project's file to the handheld, and opening it again from there brings back the same
// bytes; an RD3 file picked on the handheld becomes the project's current alignment. The Points,
// Linework, TIN and Plane menus' "From Frellon controller..." open "Frellon files" too, and their
// "To Frellon controller..." save the selected points and linework and the current TIN and plane
// there, each file reading back as what was saved.
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAllOf(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The design objects the menus save on the handheld: two points and a polyline on a layer, a TIN
// of two triangles and a bounded flat plane, both current.
void AddDesignObjects(CQJ3File& project)
{
  const std::uint16_t layer = project.CreateNewLayer(L"Pegs", 1, L"1", L"");
  CGeoPoint first(1000, 2000, 30), second(1010, 2005, 31);
  project.AddPointBasic(L"P1", L"", first, layer, qjfile_PtGrid, 0, 6);
  project.AddPointBasic(L"P2", L"", second, layer, qjfile_PtGrid, 0, 6);
  const std::uint16_t line = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, line, geo_nee{1000, 2000, 30}, 0);
  project.AddPLineVertex(layer, line, geo_nee{1050, 2000, 30}, 0);
  auto* tin = new CGeoTIN;
  const double corners[] = {2000, 1000, 30, 2050, 1000, 30, 2050, 1050, 31, 2000, 1050, 31};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  tin->SetName(L"Pad");
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{1000, 2000, 29.5});
  CGeoPolyLine boundary;
  for (const auto& [n, e] : {std::pair{1000.0, 2000.0}, {1050.0, 2000.0}, {1050.0, 2050.0}, {1000.0, 2050.0}})
    boundary.Add(CGeoPoint(n, e, 29.5));
  plane->SetPerimeter(boundary);
  plane->SetName(L"Level");
  project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentPlaneIndex(0);
}

// A project with one alignment and three control points, so that its menus are those of a
// project with data and the control points can be exported, and the design objects.
bool WriteRoadProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"handheld");
  velmora::test::CalibrateAround52North(project.Transformation(), L"S");
  project.Transformation().SetUseWGS84System(false);
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, 1000, 2000, 0.0).Line(100).Line(50);
  road->SetName(L"Main");
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  AddDesignObjects(project);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// An RD3 file of a road named `name`.
bool WriteRoad(const fs::path& file, const wchar_t* name)
{
  CGeoRoad road;
  roadtest::RoadBuilder(road, 3000, 4000, 0.0).Line(80);
  road.SetName(name);
  georoad_Error error{};
  return road.Write(file.wstring().c_str(), &error) != 0;
}

class HandheldOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The handheld remote API is loaded by name from beside the program.
    std::error_code error;
    fs::copy_file(VELMORA_RAPI, m_work / "bin" / fs::path(VELMORA_RAPI).filename(), error);
    ASSERT_FALSE(error) << "the remote API library was not put beside the program";
    m_device = m_work / "device";
    fs::create_directories(m_device / "halvex" / "orvan");
  }
  std::unique_ptr<testsupport::ChildProcess> Start(const fs::path& project)
  {
    std::vector<std::string> environment = m_folder.Environment(m_display);
    environment.push_back("VELMORA_HANDHELD_FOLDER=" + m_device.string());
    auto program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), project.string()}, environment);
    if (!program->Started() || !WaitForWindow(program.get()))
      return nullptr;
    return program;
  }
  // Opens the menu, walks it and chooses the item; true when the active caption becomes `caption`.
  bool Choose(const std::string& menuKey, const std::string& walk, const std::string& caption)
  {
    if (!OpenMenu(menuKey))
      return false;
    Keys(walk);
    Settled();
    Keys("Return");
    return CaptionBecomes([&](const std::string& now) { return now == caption; });
  }
  bool ClosedWith(const std::string& key)
  {
    Keys(key);
    return CaptionBecomes([](const std::string& now) { return now != "Frellon files"; });
  }
  // The program's temporary folder, where the copies from the handheld go.
  fs::path ProgramTemp() const
  {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(m_work / "tmp", ignored))
      if (entry.is_directory() && entry.path().filename().string().starts_with("velmora-"))
        return entry.path();
    return {};
  }

  fs::path m_device;
};

} // namespace

// Each handheld command from its menu: the two that pick a file on the handheld come up as
// "Frellon files" (Escape closes it), the export puts the project's file on the handheld.
TEST_F(HandheldOnX, EveryHandheldCommandRunsFromItsMenu)
{
  const fs::path file = m_work / "site.qj3";
  ASSERT_TRUE(WriteRoadProject(file));
  auto program = Start(file);
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);

  struct Row {
    unsigned id;
    const char* menuKey;
    const char* walk;
  };
  // File: New, Open, Close, Save, Save As, Print, Print Preview, Print Setup, the in-box, then
  // "Open Frellon file..."; Alignment: the fifth item's pop-up, its third item; Project: the
  // third item's pop-up, its fifth item; each import pop-up of Points (the third item), Linework
  // (the sixth), TIN (the fourth) and Plane (the third): its second item.
  const Row rows[] = {
      {32783, "alt+f", "Down Down Down Down Down Down Down Down Down Down"},
      {32890, "alt+a", "Down Down Down Down Down Right Down Down Down"},
      {32893, "alt+p", "Down Down Down Right Down Down Down Down Down"},
      {32884, "alt+o", "Down Down Down Right Down Down"},
      {32909, "alt+l", "Down Down Down Down Down Down Right Down Down"},
      {32898, "alt+t", "Down Down Down Down Right Down Down"},
      {32926, "alt+n", "Down Down Down Right Down Down"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(Choose(row.menuKey, row.walk, "Frellon files")) << "the caption is " << ActiveCaption();
    EXPECT_TRUE(ClosedWith("Escape"));
  }

  // 32894, Project's fourth item's pop-up, its third item: the dialog in save mode offers the
  // project's name; Return saves it to the first folder there is.
  ASSERT_TRUE(Choose("alt+p", "Down Down Down Down Right Down Down Down", "Frellon files"));
  ASSERT_TRUE(ClosedWith("Return"));
  const fs::path control = m_device / "halvex" / "orvan" / "handheld.gc3";
  EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(control) && fs::file_size(control) > 0; }, 60s, kLook))
      << "the control points were not saved on the handheld";

  // 32892, Alignment's sixth item's pop-up, its second item: the dialog offers the current
  // alignment's name; Return saves it as an RD3 file, which reads back as that alignment.
  ASSERT_TRUE(Choose("alt+a", "Down Down Down Down Down Down Right Down Down", "Frellon files"));
  ASSERT_TRUE(ClosedWith("Return"));
  const fs::path alignment = m_device / "halvex" / "orvan" / "Main.rd3";
  CGeoRoad road;
  georoad_Error error{};
  EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(alignment) && road.Read(alignment.wstring().c_str(), &error); },
                                   60s, kLook))
      << "the alignment was not saved on the handheld";
  EXPECT_EQ(road.Name(), CString(L"Main"));
  EXPECT_EQ(road.NumberHorizontalElements(), 2);

  // Each export pop-up's second item: Points' fourth item, Linework's seventh, TIN's fifth and
  // Plane's fourth. Return saves under the name offered: the project's for the selections, the
  // surface's own for the current TIN and plane. Points > "Select all points" (the second item)
  // and Linework > "Select all linework" (the twelfth) first select what the two selections'
  // saves take; the one replaces the other's selection.
  struct Save {
    unsigned id;
    const char* menuKey;
    const char* selectWalk; // null: nothing to select
    const char* walk;
    const char* file;
    std::function<bool(const fs::path&)> readsBack;
  };
  const Save saves[] = {
      {32885, "alt+o", "Down Down", "Down Down Down Down Right Down Down", "handheld.pt3",
       [](const fs::path& f) {
         CPointFile points;
         ptfile_Error e{};
         return points.Read(f.wstring().c_str(), &e) == 1 && points.TotalNumberOfPoints() == 2;
       }},
      {32888, "alt+l", "Down Down Down Down Down Down Down Down Down Down Down Down",
       "Down Down Down Down Down Down Down Right Down Down", "handheld.ln3",
       [](const fs::path& f) {
         CLN3File linework;
         lnfile_Error e{};
         if (linework.Read(f.wstring().c_str(), &e) != 1)
           return false;
         int lines = 0;
         for (std::uint16_t l = 0; l < linework.NumberOfLayers(); ++l)
           lines += linework.NumberOfPLines(l);
         return lines == 1;
       }},
      {32896, "alt+t", nullptr, "Down Down Down Down Down Right Down Down", "Pad.tn3",
       [](const fs::path& f) {
         CGeoTIN tin;
         geotin_Error e{};
         return tin.Read(f.wstring().c_str(), &e) == 1 && tin.NumberOfTriangles() == 2;
       }},
      {32928, "alt+n", nullptr, "Down Down Down Down Right Down Down", "Level.pl3",
       [](const fs::path& f) {
         CGeoPlane plane;
         geoplane_Error e{};
         return plane.Read(f.wstring().c_str(), &e) == 1 && plane.Name() == CString(L"Level");
       }},
  };
  for (const Save& save : saves) {
    SCOPED_TRACE(save.id);
    if (save.selectWalk) {
      ASSERT_TRUE(OpenMenu(save.menuKey));
      Keys(save.selectWalk);
      Settled();
      Keys("Return");
      Settled();
    }
    ASSERT_TRUE(Choose(save.menuKey, save.walk, "Frellon files")) << "the caption is " << ActiveCaption();
    ASSERT_TRUE(ClosedWith("Return"));
    const fs::path saved = m_device / "halvex" / "orvan" / save.file;
    EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(saved) && save.readsBack(saved); }, 60s, kLook))
        << save.file << " was not saved on the handheld as it was";
  }

  // 33166, File's twelfth item: no dialog, the file itself on the handheld's first folder there is.
  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("Down Down Down Down Down Down Down Down Down Down Down Down");
  Settled();
  Keys("Return");
  const fs::path exported = m_device / "halvex" / "orvan" / "site.qj3";
  EXPECT_TRUE(testsupport::WaitFor([&] { return fs::exists(exported); }, 60s, kLook))
      << "Export to Frellon controller put nothing on the handheld";
  EXPECT_EQ(ReadAllOf(exported), ReadAllOf(file));
  ExitProgram(*program);
}

// Export to the handheld, then open from it: the copy the program opens holds the same bytes.
TEST_F(HandheldOnX, ExportThenOpenFromTheHandheldReopensTheSameProject)
{
  const fs::path file = m_work / "roundtrip.qj3";
  ASSERT_TRUE(WriteRoadProject(file));
  auto program = Start(file);
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);

  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("Down Down Down Down Down Down Down Down Down Down Down Down");
  Settled();
  Keys("Return");
  const fs::path exported = m_device / "halvex" / "orvan" / "roundtrip.qj3";
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(exported); }, 60s, kLook));
  const std::string bytes = ReadAllOf(file);

  // The one row is marked with the arrow key; Return opens it.
  ASSERT_TRUE(Choose("alt+f", "Down Down Down Down Down Down Down Down Down Down", "Frellon files"));
  Keys("Down");
  Settled();
  ASSERT_TRUE(ClosedWith("Return"));
  fs::path copy;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        const fs::path temp = ProgramTemp();
        copy = temp.empty() ? fs::path() : temp / "roundtrip.qj3";
        return !copy.empty() && fs::exists(copy) && fs::file_size(copy) == bytes.size();
      },
      60s, kLook))
      << "nothing was copied from the handheld";
  EXPECT_EQ(ReadAllOf(copy), bytes);
  // The copy is open as a project: it reads back whole.
  CQJ3File reread;
  EXPECT_TRUE(reread.Read(copy.wstring().c_str(), nullptr, nullptr));
  EXPECT_EQ(reread.NumberOfAlignments(), 1);
  ExitProgram(*program);
}

// An RD3 file picked on the handheld is added as the current alignment; the saved project has it.
TEST_F(HandheldOnX, AnAlignmentFromTheHandheldBecomesTheCurrentAlignment)
{
  const fs::path file = m_work / "roads.qj3";
  ASSERT_TRUE(WriteRoadProject(file));
  ASSERT_TRUE(WriteRoad(m_device / "halvex" / "orvan" / "ramp.rd3", L"Ramp"));
  auto program = Start(file);
  ASSERT_NE(program, nullptr);
  ASSERT_GT(Settled().width, 0);

  ASSERT_TRUE(Choose("alt+a", "Down Down Down Down Down Right Down Down Down", "Frellon files"));
  Keys("Down");
  Settled();
  ASSERT_TRUE(ClosedWith("Return"));
  // The alignment's arrival shows in the plan; then the project is saved.
  Settled();
  const std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "the project was not saved";
  ASSERT_EQ(saved->NumberOfAlignments(), 2);
  ASSERT_NE(saved->CurrentAlignment(), nullptr);
  EXPECT_EQ(saved->CurrentAlignment()->Name(), CString(L"Ramp"));
  const fs::path temp = ProgramTemp();
  EXPECT_FALSE(!temp.empty() && fs::exists(temp / "ramp.rd3")) << "the local copy is deleted";
  ExitProgram(*program);
}

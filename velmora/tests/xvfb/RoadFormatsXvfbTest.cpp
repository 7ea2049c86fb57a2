// The running program on a private X server (Xvfb), started without a file so that it makes a new
// project, driven with the keyboard through the outside road and field formats:
// Alignment > Import alignment > Horizontal centerline > "From SBG file (*.LIN)..." on a
// .lin/.prf/.sec set, Yes to taking the profile and the sections along, and Edit > Undo; Project >
// Import control points > "From Trimble file (*.DC)..."; TIN > Import TIN > "From REB triangle
// file (*.REB)..."; the SBG road once more. The project is saved with File > Save As and read
// back with the project class (a save starts a new undo history, so the undo comes first).
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The SBG road: two straights of 100 m, a profile of two grade points and one cross-section layer
// at two stations, as the field software writes them (CR LF, blanks after commas, tabs).
const char kLin[] = "2\r\n"
                    "1, 6640000.000, 590000.000, 0.000, 0.000, 100.0000, 0.000, 0.000, 100.000\r\n"
                    "2, 6640000.000, 590100.000, 100.000, 0.000, 100.0000, 0.000, 0.000, 100.000 \r\n";
const char kPrf[] = "2\r\n"
                    "1, 0.000, 10.000, 0.010, 0.000, 0.000\r\n"
                    "2, 200.000, 12.000, 0.010, 0.000, 0.000\r\n";

std::string SecPoint(const char* offset, const char* elevation, const char* code)
{
  std::string line = std::string("\t\tCrossSectionPoint, ") + offset + ", " + elevation;
  for (int i = 3; i < 18; ++i)
    line += ", ";
  return line + ", " + code + "\r\n";
}

std::string Sections()
{
  std::string text = "FileHeader begin\r\n\tFileInfo \"SBG\"\r\nend\r\n";
  for (const char* station : {"20.000", "180.000"})
    text += std::string("CrossSection ") + station + "\r\n\tCrossSectionLayer, \"Top\"\r\n\tbegin\r\n" +
            SecPoint("-3.500", "9.930", "EDGE") + SecPoint("0.000", "10.000", "CL") +
            SecPoint("3.500", "9.930", "EDGE") + "\tend\r\n";
  return text + "end\r\n";
}

// A data-collector file: a geodetic and a grid point paired by a localisation record, in the
// collector's fixed columns.
const char kDc[] = "00NMcollector                           11  1  \r\n"
                   "66SIG1                  59.912345678    10.745678901         112.500                 1   "
                   "        0.000           0.000\r\n"
                   "69KIK1                   6640000.000      590000.000          80.000CP               1   "
                   "        0.000           0.000\r\n"
                   "B1  G1              K1              4\r\n";

// Four points (millimetres), two triangles and a break line.
const char kReb[] = "45      1          0         0      1000\r\n"
                    "45      2      10000         0      2000\r\n"
                    "45      3      10000     10000      3000\r\n"
                    "45      4          0     10000      4000\r\n"
                    "58                           1         2         3\r\n"
                    "58                           1         3         4\r\n"
                    "49                 1         3\r\n";

void WriteFile(const fs::path& file, const std::string& bytes)
{
  std::ofstream(file, std::ios::binary) << bytes;
}

class RoadFormatsOnX : public xvfbprogram::ProgramOnX {
protected:
  // Answers the question box that comes up over the main screen `before` with its default
  // button (Yes); the box must differ from `previous` too (the dialog or box it follows at the
  // same place), so that a screen still showing that one is not answered. The box's picture.
  xgrab::Picture AnswerYes(const xgrab::Picture& before, const xgrab::Picture& previous = {})
  {
    const xgrab::Picture box = ScreenOnce(
        [&](const xgrab::Picture& p) {
          return Difference(before, p) > 2000u && (previous.width == 0 || Difference(previous, p) > 100u);
        },
        120s);
    if (box.width > 0)
      Keys("Return");
    return box;
  }
  // The undo snapshots in the program's temporary folder with the time each was written: every
  // checkpoint writes one (after an undo, over the one a redo would have read).
  using SnapshotTimes = std::map<std::string, fs::file_time_type>;
  SnapshotTimes Snapshots()
  {
    SnapshotTimes times;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(m_work / "tmp", ignored))
      if (entry.path().filename().string().rfind("~", 0) == 0)
        times[entry.path().string()] = entry.last_write_time(ignored);
    return times;
  }
  // Whether `count` checkpoints were written since `before`.
  bool CheckpointsSince(const SnapshotTimes& before, size_t count = 1)
  {
    return testsupport::WaitFor(
        [&] {
          size_t written = 0;
          for (const auto& [name, time] : Snapshots()) {
            const auto was = before.find(name);
            written += was == before.end() || was->second != time;
          }
          return written >= count;
        },
        120s, kLook);
  }
  // Alignment > Import alignment (its fifth item) > Horizontal centerline (the fourth item
  // there) > "From SBG file (*.LIN)..." (its second item), Yes to taking the profile (453) and
  // the sections (452) along: a project without alignment asks nothing else. The profile and
  // section steps take a checkpoint each as they start, the merge one more.
  void ImportSbgRoad(const fs::path& lin)
  {
    const SnapshotTimes before = Snapshots();
    const xgrab::Picture screen = Settled();
    xgrab::Picture dialog;
    ChooseAndName("alt+a", "Down Down Down Down Down Right Down Down Down Down Right Down Down", lin, &dialog);
    const xgrab::Picture profileOffer = AnswerYes(screen, dialog);
    ASSERT_GT(profileOffer.width, 0) << "the profile file was not offered";
    ASSERT_GT(AnswerYes(screen, profileOffer).width, 0) << "the section file was not offered";
    ASSERT_TRUE(CheckpointsSince(before, 3)) << "the chained import did not end in its merge";
  }
  // File > Save As under `file`, read back.
  std::unique_ptr<CQJ3File> SaveAs(const fs::path& file)
  {
    ChooseAndName("alt+f", "Down Down Down Down Down", file);
    if (!testsupport::WaitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 60s, kLook))
      return nullptr;
    // The file is written by its temporary's rename: once it is there it is whole.
    auto project = std::make_unique<CQJ3File>();
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }

};

} // namespace

TEST_F(RoadFormatsOnX, ImportsAnSbgRoadUndoesItAndImportsDcControlPointsARebTinAndTheRoadAgain)
{
  const fs::path lin = m_work / "haul.lin", dc = m_work / "site.dc", reb = m_work / "ground.reb";
  WriteFile(lin, kLin);
  WriteFile(m_work / "haul.prf", kPrf);
  WriteFile(m_work / "haul.sec", Sections());
  WriteFile(dc, kDc);
  WriteFile(reb, kReb);

  auto program = StartProgram();
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  // The SBG road, then Edit > Undo (Ctrl+Z): the alignment is gone again.
  ImportSbgRoad(lin);
  Keys("ctrl+z");

  // Project > Import control points (its third item) > "From Trimble file (*.DC)..." (the second
  // item there): the localisation's pair of points becomes one control point.
  SnapshotTimes before = Snapshots();
  ChooseAndName("alt+p", "Down Down Down Right Down Down", dc);
  ASSERT_TRUE(CheckpointsSince(before)) << "the control-point import took no checkpoint";

  // TIN > Import TIN (its fourth item) > "From REB triangle file (*.REB)..." (the fifth there).
  before = Snapshots();
  ChooseAndName("alt+t", "Down Down Down Down Right Down Down Down Down Down", reb);
  ASSERT_TRUE(CheckpointsSince(before)) << "the REB import took no checkpoint";

  std::unique_ptr<CQJ3File> field = SaveAs(m_work / "field.qj3");
  ASSERT_NE(field, nullptr) << "File > Save As wrote nothing readable";
  EXPECT_EQ(field->NumberOfAlignments(), 0) << "Undo left the imported alignment";
  EXPECT_EQ(field->Transformation().NumberOfPoints(), 1);
  ASSERT_EQ(field->NumberOfTins(), 1u);
  CGeoTIN* tin = field->Tin(0);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->Name(), CString(L"ground"));
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  EXPECT_EQ(tin->NumberOfTriangles(), 2u);

  // The SBG road again, kept: one alignment named by its file and section layer, with the
  // centerline's two straights, the profile and a template each side at both stations.
  ImportSbgRoad(lin);
  std::unique_ptr<CQJ3File> road = SaveAs(m_work / "road.qj3");
  program->Stop();
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->NumberOfAlignments(), 1);
  CGeoRoad* alignment = road->Alignment(0);
  EXPECT_EQ(alignment->Name().Left(4), CString(L"haul"));
  EXPECT_EQ(alignment->NumberHorizontalElements(), 2);
  EXPECT_NEAR(alignment->EndStationHorizontal(), 200.0, 1e-6);
  EXPECT_GT(alignment->NumberVerticalElements(), 0);
  EXPECT_GT(alignment->NumberTemplates(), 0);
  EXPECT_EQ(alignment->NumberTemplateApplications(), 4);
  EXPECT_EQ(road->Transformation().NumberOfPoints(), 1);
  EXPECT_EQ(road->NumberOfTins(), 1u);
}

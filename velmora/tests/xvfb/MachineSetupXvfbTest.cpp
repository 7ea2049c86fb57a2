// The running program on a private X server (Xvfb), driven with keys and clicks through its
// machine setup commands: with the project closed (the no-document menu holds the Equipment menu),
// Equipment > "New machine..." on a new file name brings the machine setup wizard up, and Escape
// (its Cancel) leaves no file behind; a whole custom machine set up page by page and finished is
// read back with the machine factory; Equipment > "Edit machine setup..." on a machine file and
// Cancel leave the file byte for byte as it was. The wizard's clicked controls are found where the
// wizard, centred on the program's 1024 x 768 screen, shows them.
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "velmora/tests/xvfb/MachineWizardOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MachineSetupOnX : public xvfbprogram::MachineWizardOnX {
protected:
  // The drawing board of a drawing page: the box of the board's grey around the middle of the
  // wizard's page area.
  struct Board {
    int left = 0, top = 0, width = 0, height = 0;
  };
  static Board FindBoard(const xgrab::Picture& p)
  {
    constexpr std::uint32_t kBoard = 0xB4B4B4, kGrid = 0xC8C8C8;
    auto onBoard = [&](int x, int y) { return p.At(x, y) == kBoard || p.At(x, y) == kGrid; };
    const int y = kBoardProbe.y;
    int x0 = kBoardProbe.x, x1 = kBoardProbe.x, y0 = y, y1 = y;
    if (!onBoard(x0, y))
      return {};
    while (x0 > 0 && onBoard(x0 - 1, y))
      --x0;
    while (x1 + 1 < p.width && onBoard(x1 + 1, y))
      ++x1;
    while (y0 > 0 && onBoard(kBoardProbe.x, y0 - 1))
      --y0;
    while (y1 + 1 < p.height && onBoard(kBoardProbe.x, y1 + 1))
      ++y1;
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }

  // Where the wizard, centred on the 1024 x 768 screen, shows what the test clicks: the points
  // page's "Add" button, the entry dialog's OK, and a point inside the drawing pages' board.
  struct Spot {
    int x, y;
  };
  static constexpr Spot kAddButton{290, 509};
  static constexpr Spot kEntryOk{280, 414};
  static constexpr Spot kBoardProbe{300, 400};

};

} // namespace

TEST_F(MachineSetupOnX, NewMachineAndEditMachineSetupCancelledWriteNothing)
{
  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";

  // Equipment > "New machine..." (its first item) on a new file, then Cancel: no file.
  const fs::path rig = m_work / "Rig 1.mx3";
  ASSERT_GT(OpenWizard(1, rig, empty).width, 0) << "New machine... brought no wizard up";
  ASSERT_TRUE(CancelWizard(empty)) << "the wizard did not close on Escape";
  EXPECT_FALSE(fs::exists(rig)) << "a cancelled wizard wrote the new machine file";

  // Equipment > "Edit machine setup..." (its second item) on a machine file, then Cancel: the
  // file is byte for byte as it was.
  const fs::path grader = m_work / "grader.mx3";
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Grader 7";
    ASSERT_TRUE(file.CreateHeader(header));
    ASSERT_TRUE(file.WriteToFile(CString(grader.wstring().c_str()), false));
  }
  EditCancelledAndExit(grader, empty);
}

// The whole round from the running program: Equipment > "New machine..." on "Rig 1.mx3"; the first
// page offers the file's title as the name, and the custom machine with a GNSS receiver is chosen
// in the type list; the
// antennas page keeps its receiver; on the points-of-interest page "Add" takes the point "Tip";
// a triangle is clicked onto the plan drawing page; the profile and section drawing pages and the
// receiver's precisions, radio and communications pages are passed as offered; Finish writes the
// file. Edit machine setup on it and Cancel leave it byte for byte. The machine
// factory then makes the custom machine "Rig 1" of the file with its three points, the drawing and
// the receiver "Custom GPS" over TCP at the machine network's first receiver address, port 8002.
TEST_F(MachineSetupOnX, NewCustomMachineFinishedIsReadBackAndEditCancelledLeavesIt)
{
  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Rig 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  const testsupport::XServer::Origin origin = m_xvfb->ScreenWindowOrigin();

  // The custom machine from the type list's top (Tab from the name to the type), at the place
  // the machine factory lists it: the types before it come and go as machines are added.
  int customAt = -1;
  {
    CXMLMachineFile probe;
    ASSERT_TRUE(probe.NewDocument());
    std::vector<MachineTypePair> types;
    int selected = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(L"Rig 1", probe, types, selected);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CCustomMachine::StaticIdentifier())
        customAt = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
  ASSERT_GE(customAt, 0) << "the type list offers no custom machine";
  std::string walk = "Tab Home";
  for (int i = 0; i < customAt; ++i)
    walk += " Down";
  Keys(walk);
  const xgrab::Picture chosen = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(chosen.width, 0) << "the custom machine was not chosen in the type list";
  page = Shot("custom-chosen");
  // Name and type, then the antennas page: Next (Alt+N) on each.
  for (const char* leaving : {"name and type", "antennas"}) {
    ASSERT_GT(Next(page).width, 0) << "Next on the " << leaving << " page showed nothing new";
    page = Shot(std::string("after-") + leaving);
  }
  // Points of interest: "Add" (the page's first button) opens the entry dialog with the name
  // edit focused; "Tip" typed, OK.
  ASSERT_TRUE(m_xvfb->ClickAt(origin, kAddButton.x, kAddButton.y));
  const xgrab::Picture entry = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 2000u; });
  ASSERT_GT(entry.width, 0) << "Add opened no entry dialog";
  XDo("type --delay 5 Tip");
  const xgrab::Picture typed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(entry, p) > 20u; });
  ASSERT_GT(typed.width, 0) << "the name did not take the typed text";
  ASSERT_TRUE(m_xvfb->ClickAt(origin, kEntryOk.x, kEntryOk.y));
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(typed, p) > 2000u; });
  ASSERT_GT(page.width, 0) << "OK did not close the entry dialog";
  Shot("points");

  // The plan drawing page: a triangle clicked onto its board, closed by a click near its first
  // corner.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the points page showed nothing new";
  const Board board = FindBoard(page);
  ASSERT_GT(board.width, 200) << "no drawing board on the plan page";
  const int cx = board.left + board.width / 2, cy = board.top + board.height / 2;
  const int corners[][2] = {{cx - 50, cy + 25}, {cx + 75, cy + 25}, {cx, cy - 50}, {cx - 47, cy + 22}};
  for (const auto& c : corners) {
    const xgrab::Picture before = Settled();
    ASSERT_TRUE(m_xvfb->ClickAt(origin, c[0], c[1]));
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 0u; }, 15s).width, 0)
        << "the click at " << c[0] << "," << c[1] << " drew nothing";
  }
  page = Shot("plan");

  // The profile and section drawing pages, the receiver's precisions, radio and communications
  // pages (the communications keep their default, TCP to the first receiver), then Finish (the
  // completed page's default button).
  for (const char* leaving : {"plan", "profile", "section", "precisions", "radio", "comms"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  Shot("completed");
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";

  // Edit machine setup on the written file, Cancel: the file as it was.
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  // The machine the factory makes of the file.
  ::setenv("VELMORA_REGISTRY_FILE", (m_work / "registry.dat").c_str(), 1);
  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = L"Rig 1";
  ASSERT_TRUE(file.ExtractHeader(header, true)) << "no machine \"Rig 1\" in the file";
  EXPECT_EQ(header.Type, CCustomMachine::StaticIdentifier());
  // The file names the program that wrote it: its own version, never an empty one that readers
  // take for a file of the oldest programs.
  EXPECT_EQ(header.CreatedBy, CString(VELMORA_FILE_VERSION));
  XMLGPS gps;
  gps.Name = CCustomMachine::kReceiverName;
  ASSERT_TRUE(file.ExtractRecord(gps, 0)) << "no receiver \"Custom GPS\"";
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
  in_addr receiver{};
  ASSERT_EQ(::inet_pton(AF_INET, CStringA(machine_network::FirstReceiverAddress()).GetString(), &receiver), 1);
  EXPECT_EQ(gps.Comms.IPAddress, receiver.s_addr);
  EXPECT_EQ(gps.Comms.Port, 8002);
  CMachine* machine = CMachineFactory::Instance()->CreateMachine(L"Rig 1", &file);
  auto* custom = dynamic_cast<CCustomMachine*>(machine);
  ASSERT_NE(custom, nullptr) << "the factory made no custom machine of the file";
  EXPECT_EQ(custom->Name(), CString(L"Rig 1"));
  std::vector<std::wstring> points;
  for (const XMLOffset3D& point : custom->PointsOfInterest())
    points.emplace_back(point.Name.GetString());
  EXPECT_EQ(points, (std::vector<std::wstring>{L"Left Edge", L"Right Edge", L"Tip"}));
  ASSERT_EQ(custom->PlanDrawing().Polygons.size(), 1u) << "the clicked triangle is not the plan drawing";
  EXPECT_EQ(custom->PlanDrawing().Polygons[0].Points.size(), 4u) << "three corners, the first repeated";
  delete machine;
  ::unsetenv("VELMORA_REGISTRY_FILE");
}

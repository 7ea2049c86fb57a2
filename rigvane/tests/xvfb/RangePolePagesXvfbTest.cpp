// Runs the range pole's receiver, prism and prism connection pages in the setup wizard on a
// private X server (Xvfb) with the SDL2 display back end, typed and clicked through the X server:
// the antenna height typed and its rim chosen with the keys, Next, the prism height and constant
// typed, Next, the remote radio chosen with the keys, Back (each exit writes its page), then
// Cancel; the machine file the program writes holds the receiver on the pole, the prism height
// with the way the antenna was measured kept, the constant and the radio's connection with its
// fixed serial settings.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(RangePolePagesOnX, TypedReceiverAndPrismValuesAndTheChosenRadioAreWrittenAsEachPageIsLeft)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-rangepole-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "pole.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, RANGEPOLEPAGESDEMO_PROGRAM, "rangepolepagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto receiver = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(receiver.count("aheight"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(receiver.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  const std::string antenna = receiver.at("antenna.text");
  std::string failed = TypeInto(x, origin, window, receiver, demo.out, "aheight", "ctrl+a 1 period 8", "1.8");
  ASSERT_TRUE(failed.empty()) << failed;
  const int rim = EntryIndex(receiver.at("measured.items"), "Rim");
  ASSERT_EQ(rim, 1) << receiver.at("measured.items");
  failed = PickEntry(x, origin, window, receiver, demo.out, "measured", rim);
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(demo.out, "measured.text", "Rim", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, receiver, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  const auto prism = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(prism.count("height"), 1u) << ReadAll(demo.out);

  failed = TypeInto(x, origin, window, prism, demo.out, "height", "ctrl+a 1 period 7 5", "1.75");
  ASSERT_TRUE(failed.empty()) << failed;
  failed = TypeInto(x, origin, window, prism, demo.out, "constant", "ctrl+a 2 5", "25");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, prism, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "2", 30s)) << ReadAll(demo.out);
  const auto connection = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(connection.count("via.items"), 1u) << ReadAll(demo.out);
  const int remote = EntryIndex(connection.at("via.items"), "Zenn2/Zenn3 (Ext.Link)");
  ASSERT_GE(remote, 0) << connection.at("via.items");
  failed = PickEntry(x, origin, window, connection, demo.out, "via", remote);
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(demo.out, "via.text", "Zenn2/Zenn3 (Ext.Link)", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, connection, "back"));
  ASSERT_TRUE(WaitForValue(demo.out, "page", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, prism, "cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLRangePoleDimensions dimensions;
  ASSERT_TRUE(file.ExtractRecord(dimensions, 0));
  EXPECT_NEAR(dimensions.Height, 1.75, 1e-9) << "the prism page was left last";
  EXPECT_EQ(dimensions.MeasureToBase, 0) << "the prism page keeps how the antenna was measured";
  XMLGPS gps;
  gps.Name = L"Pole";
  gps.Type = L"GPS";
  ASSERT_TRUE(file.ExtractRecord(gps, 0));
  EXPECT_EQ(gps.MountedOn, CString(L"Range Pole"));
  EXPECT_EQ(gps.Antenna.Name, CString(L"Pole"));
  EXPECT_FALSE(gps.Antenna.Type.IsEmpty()) << antenna;
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"Serial Cable"));
  XMLTotalStation station;
  station.Name = L"Pole";
  ASSERT_TRUE(file.ExtractRecord(station, 0));
  EXPECT_NEAR(station.PrismConstant, 0.025, 1e-9);
  EXPECT_EQ(station.MountedOn, CString(L"Range Pole"));
  EXPECT_EQ(station.Comms.ConnectionType, CString(L"Serial Remote"));
  EXPECT_EQ(station.Comms.DataBits, 8);
  EXPECT_EQ(station.Comms.Parity, 0);
  EXPECT_EQ(station.Comms.StopBits, 0);
}

} // namespace

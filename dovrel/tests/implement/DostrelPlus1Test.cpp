// The Dostrel Plus1 box: its three nested interfaces and their connection states, the answers
// of its valve interface, the "MAIN SLOPE" sensor, the valve and PID records it writes (a new
// box's, after a gain or an output changed, and over a short record), and the records read back
// and written again unchanged.
#include "dovrel/kordel/DostrelPlus1.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Valve = CDostrelPlus1::CValveControlInterface;

// The body goes inside the Machine element after its Type, which lets a test start from a file
// that already holds records. The header is read before the file is handed over, and the header
// record itself is dropped on return.
std::unique_ptr<CXMLMachineFile> MachineFile(const wchar_t* body = L"")
{
  auto file = std::make_unique<CXMLMachineFile>();
  CString text = L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type>";
  text += body;
  text += L"</Machine></HalvexMachinery>";
  file->ReadFromString(text);
  XMLMachine header;
  file->ExtractHeader(header, 0);
  return file;
}

std::wstring Xml(CXMLMachineFile& file)
{
  return file.WriteToStringW(false).GetString();
}

// The text of one output nobody has changed. It is searched for as a plain substring, so a
// different element order, added white space or a new element makes the tests that use it fail.
const std::wstring kNewValve = L"<VALVE><Mode>1</Mode><PwmFreq>100</PwmFreq><DitherFreq>40</DitherFreq>"
                               L"<DitherAmp>1000</DitherAmp><MaxCurrent>1000</MaxCurrent>"
                               L"<ValveOffset>0</ValveOffset></VALVE>";

// Counts occurrences that do not overlap, since each search resumes behind the last match: "aa" is
// found twice in "aaaa". The part must not be empty, because an empty match would never move the
// search forward.
size_t CountOf(const std::wstring& text, const std::wstring& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

class DostrelPlus1 : public ::testing::Test {
protected:
  // Initialised in the order declared: the box needs the file, and the valve reference points to
  // an interface obtained from the box. Moving one of them up would use an object not yet built.
  std::unique_ptr<CXMLMachineFile> file = MachineFile();
  CDostrelPlus1 box{*file};
  Valve& valve = *box.GetValveControlInterface();
};

} // namespace

// The same three pointers are checked before opening, while open and after closing.
// CommsDisconnected() is not the plain opposite of CommsIsConnected(): both are false before the
// first open, and after closing it stays false although the state is COMMS_DISCONNECTED.
TEST_F(DostrelPlus1, OpeningConnectsTheNestedInterfacesButNotTheBox)
{
  std::vector<CControlInterface*> nested{box.GetImplementControlInterface(), box.GetValveControlInterface(),
                                         box.GetSlopeControlInterface()};
  for (CControlInterface* each : nested) {
    EXPECT_FALSE(each->CommsIsConnected());
    EXPECT_FALSE(each->CommsDisconnected());
    EXPECT_FALSE(each->ShouldRetryCommsOpen());
  }
  EXPECT_FALSE(box.CommsDisconnected());
  EXPECT_TRUE(box.OpenComms());
  for (CControlInterface* each : nested) {
    EXPECT_TRUE(each->CommsIsConnected()) << std::string(CStringA(each->Identifier()));
    EXPECT_FALSE(each->CommsDisconnected());
  }
  // OpenComms() has returned true, yet the box's own state stays disconnected. Code that wants to
  // know whether the box is usable has to ask a nested interface.
  EXPECT_FALSE(box.CommsIsConnected());
  EXPECT_EQ(box.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(box.CommsDisconnected());
  EXPECT_TRUE(box.CloseComms());
  for (CControlInterface* each : nested) {
    EXPECT_EQ(each->ControlCommsState(), COMMS_DISCONNECTED);
    EXPECT_FALSE(each->CommsDisconnected());
  }
}

TEST_F(DostrelPlus1, IdentifiesItselfAndItsInterfacesAndKeepsItsMenuId)
{
  EXPECT_EQ(box.Identifier(), L"Dostrel Plus1");
  EXPECT_EQ(CDostrelPlus1::StaticIdentifier(), L"Dostrel Plus1");
  EXPECT_EQ(box.GetImplementControlInterface()->Identifier(), L"Dostrel PLUS1 implement control");
  EXPECT_EQ(valve.Identifier(), L"Dostrel PLUS1 valve control");
  EXPECT_EQ(box.GetSlopeControlInterface()->Identifier(), L"Dostrel PLUS1 slope control");
  for (CControlInterface* each : std::vector<CControlInterface*>{&box, box.GetImplementControlInterface(),
                                                                 &valve, box.GetSlopeControlInterface()})
    EXPECT_EQ(each->StringID(), 0u);

  std::vector<MenuTree> menus(1);
  // The box takes one id, the 500 it is given, and returns the next free one. It remembers that id
  // for its valve offset but adds no entry to the menu list, and it declines both menu requests
  // made with it.
  EXPECT_EQ(box.GetControlMenuIDs(500, menus), 501);
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(box.ValveOffsetMenuID(), 500u);
  UINT result = 0;
  bool changed = false;
  EXPECT_FALSE(box.MenuRequest(500, nullptr, nullptr, 0, result));
  EXPECT_FALSE(box.EndMenuRequest(500, 1, changed));
}

// What a new box's interfaces answer, one operation a row.
TEST_F(DostrelPlus1, TheNestedInterfacesAnswerAsTheBoxDoes)
{
  ValveSettings settings;
  // A marker value. The rows that read settings for output 7 must leave it alone, and a later row
  // checks that it is still 9.
  settings.current = 9;
  auto& implement = *box.GetImplementControlInterface();
  // Results are widened to long long so that flags, gains, 16-bit offsets and a length rounded to
  // millimetres fit one table.
  struct Case {
    const char* what;
    std::function<long long()> run;
    long long expected;
  };
  // The rows run in order on one box, so moving them can change the answers: "nothing stored" has
  // to follow the refused setters, and the row that allows boost has to follow the one that reads
  // the new box's answer. A setter that returns 1 has not necessarily kept the value: the
  // elevation offset 5 and the gain 30 are accepted, and both read back as 0. Outputs run from 0
  // to 1, and the raise and lower offsets answer 0xFFFF outside that range.
  const std::vector<Case> cases{
      {"RaiseElevationValveOffset(1) of a new box",
       [&] { return valve.RaiseElevationValveOffset(VALVE_RIGHT); }, 0},
      {"RaiseElevationValveOffset(2): no such output",
       [&] { return valve.RaiseElevationValveOffset(static_cast<ValveLocation>(2)); }, 0xFFFF},
      {"LowerElevationValveOffset(-1): no such output",
       [&] { return valve.LowerElevationValveOffset(static_cast<ValveLocation>(-1)); }, 0xFFFF},
      {"SetRaiseElevationValveOffset refused",
       [&] { return valve.SetRaiseElevationValveOffset(VALVE_LEFT, 5); }, 0},
      {"SetLowerElevationValveOffset refused",
       [&] { return valve.SetLowerElevationValveOffset(VALVE_LEFT, 5); }, 0},
      {"... and nothing stored", [&] { return valve.LowerElevationValveOffset(VALVE_LEFT); }, 0},
      {"SetElevationValveOffset accepted", [&] { return valve.SetElevationValveOffset(VALVE_LEFT, 5); }, 1},
      {"ElevationValveOffset", [&] { return valve.ElevationValveOffset(VALVE_LEFT); }, 0},
      {"SlopeValveGain of a new box", [&] { return valve.SlopeValveGain(); }, 1},
      {"SetElevationValveGain accepted", [&] { return valve.SetElevationValveGain(30); }, 1},
      {"ElevationValveGain", [&] { return valve.ElevationValveGain(); }, 0},
      {"SetSideShiftValveGain refused", [&] { return valve.SetSideShiftValveGain(VALVE_LEFT, 3); }, 0},
      {"SetElevationDeadband refused", [&] { return valve.SetElevationDeadband(3); }, 0},
      {"SetJoystickElevNull refused", [&] { return valve.SetJoystickElevNull(50); }, 0},
      {"JoystickElevNull", [&] { return valve.JoystickElevNull(); }, 0},
      {"SetValveSettings at 7",
       [&] { return valve.SetValveSettings(static_cast<ValveLocation>(7), settings); }, 1},
      {"SetValveSettings at 0", [&] { return valve.SetValveSettings(VALVE_LEFT, settings); }, 0},
      {"GetValveSettings at 7 from the box",
       [&] { return valve.GetValveSettings(static_cast<ValveLocation>(7), settings, true); }, 1},
      {"GetValveSettings at 7 kept",
       [&] { return valve.GetValveSettings(static_cast<ValveLocation>(7), settings, false); }, 0},
      {"... settings untouched", [&] { return settings.current; }, 9},
      {"SeparateOffsetRaiseAndLower", [&] { return valve.SeparateOffsetRaiseAndLower(); }, 1},
      {"SeparateGainRaiseAndLower", [&] { return valve.SeparateGainRaiseAndLower(); }, 1},
      {"CanDoSideShift", [&] { return valve.CanDoSideShift(); }, 0},
      {"RaiseLowerIsFrontRear", [&] { return valve.RaiseLowerIsFrontRear(); }, 0},
      {"GetValveDialog", [&] { return valve.GetValveDialog() != nullptr; }, 0},
      {"ShowBoost of a new box", [&] { return valve.ShowBoost(); }, 0},
      {"AllowBoost(true) shows it", [&] { return valve.AllowBoost(true), valve.ShowBoost(); }, 1},
      {"AllowElevation of a new box", [&] { return valve.AllowElevation(); }, 1},
      {"AllowSlope of a new box", [&] { return valve.AllowSlope(); }, 1},
      {"Averaging of a new box", [&] { return valve.Averaging(); }, 0},
      {"NopzTimeout", [&] { return implement.NopzTimeout(); }, 0},
      {"WorkingWindow in mm", [&] { return std::llround(implement.WorkingWindow() * 1000); }, 600},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST_F(DostrelPlus1, LendsItsMainSlopeSensorForTheMainAxisOnlyAndKeepsOneOffset)
{
  auto& slope = *box.GetSlopeControlInterface();
  // Neither the name nor the mount matches on purpose. The sensor is still returned, so the axis
  // alone decides, as the cross axis request with the right name shows from the other side.
  CSlopeSensor* main = slope.GetSlopeSensor(SLOPE_AXIS_MAIN, L"other", SLOPE_MOUNT_BODY);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Name(), L"MAIN SLOPE");
  EXPECT_EQ(main->Axis(), SLOPE_AXIS_MAIN);
  EXPECT_TRUE(main->CanSetSlope());
  // The sensor reports the slope interface's connection.
  EXPECT_EQ(main->GetCommsState(), COMMS_DISCONNECTED);
  box.OpenComms();
  EXPECT_EQ(main->GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(slope.GetSlopeSensor(SLOPE_AXIS_CROSS, L"MAIN SLOPE", SLOPE_MOUNT_IMPLEMENT), nullptr);
  std::vector<CSlopeSensor*> all;
  slope.GetSlopeSensors(all);
  EXPECT_EQ(all, (std::vector<CSlopeSensor*>{main}));
  EXPECT_EQ(slope.GetSlopeOffset(main, false), 0.0);
  // Stored through a null sensor and read back through the real one: the offset belongs to the
  // interface, and the sensor argument does not select it.
  slope.SetSlopeOffset(nullptr, 0.25);
  EXPECT_EQ(slope.GetSlopeOffset(main, true), 0.25);
}

// The two outputs must stand directly next to each other inside the element, with nothing before
// or after them. The kP of 1 is the slope valve gain a new box answers.
TEST_F(DostrelPlus1, ANewBoxWritesTwoDefaultValvesAndItsPID)
{
  box.BuildXML(*file);
  const std::wstring xml = Xml(*file);
  EXPECT_NE(xml.find(L"<Dostrel-PLUS1>" + kNewValve + kNewValve + L"</Dostrel-PLUS1>"), std::wstring::npos)
      << xml;
  EXPECT_NE(xml.find(L"<Dostrel-PID><kP>1</kP><kI>0</kI><kD>0</kD><hysteresis>0</hysteresis></Dostrel-PID>"),
            std::wstring::npos)
      << xml;
}

TEST_F(DostrelPlus1, TheGainAndTheStoredOutputGoIntoTheNextRecord)
{
  // Written once before anything changes, so that the second BuildXML meets existing records. The
  // counts of one at the end show that it replaced them and did not append.
  box.BuildXML(*file);
  EXPECT_TRUE(valve.SetSlopeValveGain(7));
  EXPECT_EQ(valve.SlopeValveGain(), 7);
  XMLDostrelPlus1::ValveParameters output = Valve::DefaultValve();
  output.Mode = 2;
  output.DitherAmp = 640;
  output.MinCurrent = 23;
  // Wider than 16 bits on purpose. The raise and lower offsets return only the low half, 0x2345,
  // while the stored output and the record in the file keep the whole value.
  output.ValveOffset = 0x12345;
  EXPECT_TRUE(valve.SetValveParameters(1, output));
  // Only 0 and 1 are outputs, so the first index past the end and a negative one are both refused.
  EXPECT_FALSE(valve.SetValveParameters(2, Valve::DefaultValve()));
  EXPECT_FALSE(valve.SetValveParameters(-1, Valve::DefaultValve()));
  XMLDostrelPlus1::ValveParameters read;
  ASSERT_TRUE(valve.GetValveParameters(1, read));
  EXPECT_EQ(read, output);
  EXPECT_FALSE(valve.GetValveParameters(2, read));
  EXPECT_EQ(valve.RaiseElevationValveOffset(VALVE_RIGHT), 0x2345); // low 16 bits
  EXPECT_EQ(valve.LowerElevationValveOffset(VALVE_RIGHT), 0x2345);

  box.BuildXML(*file);
  XMLDostrelPID pid;
  ASSERT_TRUE(file->ExtractRecord(pid));
  EXPECT_EQ(pid.kP, 7);
  XMLDostrelPlus1 valves;
  valves.Valves.resize(2);
  ASSERT_TRUE(file->ExtractRecord(valves));
  output.MinCurrent = 0; // the file does not hold the tenths value
  EXPECT_EQ(valves.Valves[1], output);
  EXPECT_EQ(CountOf(Xml(*file), L"<Dostrel-PLUS1>"), 1u);
  EXPECT_EQ(CountOf(Xml(*file), L"<Dostrel-PID>"), 1u);
}

TEST_F(DostrelPlus1, TheRecordsReadBackAndWrittenAgainAreByteIdentical)
{
  valve.SetSlopeValveGain(42);
  XMLDostrelPlus1::ValveParameters output = Valve::DefaultValve();
  output.PwmFreq = 250;
  // A negative offset, so that losing the sign on the way through the text would show.
  output.ValveOffset = -3;
  valve.SetValveParameters(0, output);
  box.BuildXML(*file);
  const std::wstring first = Xml(*file);

  XMLDostrelPlus1 valves;
  valves.Valves.resize(2);
  XMLDostrelPID pid;
  ASSERT_TRUE(file->ExtractRecord(valves));
  ASSERT_TRUE(file->ExtractRecord(pid));
  // An empty file that never meets the box: what it ends up with comes from the extracted records
  // alone. The whole text is compared, so a difference in the order of records or elements counts
  // as much as one in a value.
  auto again = MachineFile();
  ASSERT_TRUE(again->CreateRecord(valves));
  ASSERT_TRUE(again->CreateRecord(pid));
  EXPECT_EQ(Xml(*again), first);
  box.BuildXML(*file); // rewriting over its own record changes nothing
  EXPECT_EQ(Xml(*file), first);
}

// The file starts with one output where the box has two. Writing must bring the existing element
// up to two outputs, and must add the PID record, which the file did not have.
TEST_F(DostrelPlus1, AShortRecordIsCompletedNotFollowedByASecondOne)
{
  auto shortFile =
      MachineFile(L"<Dostrel-PLUS1><VALVE><Mode>0</Mode><PwmFreq>50</PwmFreq><DitherFreq>1</DitherFreq>"
                  L"<DitherAmp>2</DitherAmp><MaxCurrent>3</MaxCurrent><ValveOffset>4</ValveOffset>"
                  L"</VALVE></Dostrel-PLUS1>");
  CDostrelPlus1 other(*shortFile);
  other.BuildXML(*shortFile);
  const std::wstring xml = Xml(*shortFile);
  EXPECT_EQ(CountOf(xml, L"<Dostrel-PLUS1>"), 1u) << xml;
  EXPECT_EQ(CountOf(xml, L"<VALVE>"), 2u) << xml;
  // Both outputs carry the new box's text, so the values the file started with, such as a PwmFreq
  // of 50, have been overwritten.
  EXPECT_EQ(CountOf(xml, kNewValve), 2u) << xml; // the box's own outputs, as it reads none back
  EXPECT_EQ(CountOf(xml, L"<Dostrel-PID>"), 1u) << xml;
}

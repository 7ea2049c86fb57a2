// The tow scraper model: the receivers and bowls it builds from its file, its records, its
// answers, the choice of bowl with its cab menu and machine text, and the points of interest.
#include "rigvane/tests/graders/TowScraperTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace towscrapermodeltest {

using towscrapertest::MakeTowScraper;
using towscrapertest::TowScraperFile;
using towscrapertest::TowScraperFileSpec;

// Builds a machine from each combination of records and checks the whole result. The rear record
// alone decides between one bowl and two, and with it the selected implement, the primary sensor
// and the sensor list.
TEST(TowScraper, TheRecordsChooseTheReceiversAndTheNumberOfBowls)
{
  enum class Kind { Plain, Precision, Station, None };
  struct Case {
    CString frontType;
    CString frontName;
    CString rearType; // empty: no rear record
    Kind front;
    Kind rear;
    // Differs from frontName only where the record has no name and the receiver falls back to the
    // front bowl's.
    CString expectedFrontName;
  };
  const Case cases[] = {
      {L"GPS", CTowScraper::kFrontName, L"", Kind::Plain, Kind::None, CTowScraper::kFrontName},
      {L"pzGPS", CTowScraper::kFrontName, L"pzGPS", Kind::Precision, Kind::Precision,
       CTowScraper::kFrontName},
      {L"TotalStation", CTowScraper::kFrontName, L"", Kind::Station, Kind::None, CTowScraper::kFrontName},
      // A receiver of a kind the tow scraper does not know is a plain one, front and rear.
      {L"HalvexAugmentedGPS", CTowScraper::kFrontName, L"HalvexAugmentedGPS", Kind::Plain, Kind::Plain,
       CTowScraper::kFrontName},
      {L"GPS", CTowScraper::kFrontName, L"GPS", Kind::Plain, Kind::Plain, CTowScraper::kFrontName},
      // A front record without a name still gives the front receiver its name.
      {L"GPS", L"", L"", Kind::Plain, Kind::None, CTowScraper::kFrontName},
      {L"GPS", L"Bowl Mast", L"", Kind::Plain, Kind::None, L"Bowl Mast"},
  };
  // The plain kind is asked last, so a receiver that also passes as a CGPS is still reported by
  // its narrower kind. Null and foreign types both give None.
  const auto kindOf = [](CPositionSensor* sensor) {
    if (!sensor)
      return Kind::None;
    if (dynamic_cast<CKorvelmMC*>(sensor))
      return Kind::Station;
    if (dynamic_cast<CpzGPS*>(sensor))
      return Kind::Precision;
    return dynamic_cast<CGPS*>(sensor) ? Kind::Plain : Kind::None;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.frontType + L"/" + c.frontName + L"/" + c.rearType).GetString());
    TowScraperFileSpec spec;
    spec.frontType = c.frontType;
    spec.frontName = c.frontName;
    spec.rearType = c.rearType;
    auto file = TowScraperFile(spec);
    auto machine = MakeTowScraper(*file);
    CPositionSensor* front = machine->FrontSensor();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(kindOf(front), c.front);
    EXPECT_EQ(front->Name(), c.expectedFrontName);
    EXPECT_EQ(kindOf(machine->RearSensor()), c.rear);
    ASSERT_NE(machine->FrontScraper(), nullptr);
    EXPECT_TRUE(machine->FrontScraper()->Front());
    // The bowl keeps its fixed name even where the record calls the receiver "Bowl Mast": that
    // name belongs to the receiver only.
    EXPECT_EQ(machine->FrontScraper()->Name(), CString(CTowScraper::kFrontName));
    EXPECT_NE(dynamic_cast<CWheels*>(machine->Propulsion()), nullptr);
    // Two ways to the same object, not two sets of wheels.
    EXPECT_EQ(machine->Propulsion(), machine->Wheels());
    // Motion limits: the receivers' and the machine path's own.
    EXPECT_DOUBLE_EQ(front->SensorPath().MinPosTolerance(), 0.015);
    EXPECT_EQ(front->SensorPath().MaxRegressionCount(), 20);
    EXPECT_DOUBLE_EQ(machine->MachinePath().MinPosTolerance(), 0.6);
    EXPECT_EQ(machine->MachinePath().MaxRegressionCount(), 6);
    EXPECT_EQ(machine->HeadingOffset(), 0.0);

    // The order matters in the comparison at the end: front first, then the rear one if there is
    // one.
    std::vector<CPositionSensor*> expectedList{front};
    if (c.rear == Kind::None) {
      EXPECT_EQ(machine->RearScraper(), nullptr);
      EXPECT_FALSE(machine->RearSelected());
      EXPECT_EQ(machine->SelectedScraperText(), CString(L"Front"));
      EXPECT_EQ(machine->Implement(), machine->FrontScraper());
      EXPECT_EQ(machine->PrimarySensor(), front);
    } else {
      CPositionSensor* rear = machine->RearSensor();
      expectedList.push_back(rear);
      EXPECT_EQ(rear->Name(), CString(CTowScraper::kRearName));
      EXPECT_EQ(rear->MountPosition(), SMP_IMPLEMENT_RIGHT);
      EXPECT_DOUBLE_EQ(rear->SensorPath().MinPosTolerance(), 0.015);
      ASSERT_NE(machine->RearScraper(), nullptr);
      EXPECT_FALSE(machine->RearScraper()->Front());
      EXPECT_EQ(machine->RearScraper()->Name(), CString(CTowScraper::kRearName));
      // Two bowls start with the rear one selected, each guided by its own receiver.
      EXPECT_TRUE(machine->RearSelected());
      EXPECT_EQ(machine->SelectedScraperText(), CString(L"Rear"));
      EXPECT_EQ(machine->Implement(), machine->RearScraper());
      EXPECT_EQ(machine->PrimarySensor(), rear);
      std::vector<HANDLE> events;
      machine->GetEvents(events);
      // Looked for anywhere in the list, so its place among the machine's other events is not laid
      // down.
      EXPECT_NE(std::find(events.begin(), events.end(), machine->RearSensorEvent()), events.end());
    }
    EXPECT_EQ(machine->PositionSensors(), expectedList);
  }
}

// The fixed answers of the type. PlatformOK being false is what the virtual machine test further
// down builds on: the factory does not make this type as a plain machine here.
TEST(TowScraper, TheTypeAnswersAsATowScraperThatThisPlatformDoesNotOffer)
{
  TowScraperFileSpec spec;
  auto file = TowScraperFile(spec);
  auto machine = MakeTowScraper(*file);
  EXPECT_EQ(machine->Identifier(), CString(L"TowScraper"));
  EXPECT_EQ(machine->StringID(), 14237u);
  EXPECT_EQ(machine->MenuIconID(), 13022u);
  EXPECT_FALSE(machine->PlatformOK());
  EXPECT_TRUE(machine->CanUseGPS());
  EXPECT_TRUE(machine->CanUsepzGPS());
  EXPECT_TRUE(machine->CanUsePrism());
  EXPECT_TRUE(machine->CanDoLightBars());
  // Two separate answers and not opposites: this machine asks neither to disable the valve
  // controls nor to enable them.
  EXPECT_FALSE(machine->DisableValveControls());
  EXPECT_FALSE(machine->EnableValveControls());
  EXPECT_EQ(machine->GetSlopeAdjustDlg(), nullptr);
  EXPECT_FALSE(machine->FrontAuto());
  EXPECT_FALSE(machine->RearAuto());

  // Dual bowls work with both GNSS inputs, but two antennas on one bowl only with the plain one. A
  // type outside the known names is refused both, while the middle mount is accepted for each type
  // listed.
  const struct {
    const wchar_t* sensor;
    bool dualScraper;
    bool leftAndRight;
  } sensors[] = {
      {L"GPS", true, true},
      {L"pzGPS", true, false},
      {L"TotalStation", false, false},
      {L"HalvexAugmentedGPS", false, false},
      {L"gps", false, false}, // the comparison is exact
  };
  for (const auto& s : sensors) {
    SCOPED_TRACE(CStringA(s.sensor).GetString());
    EXPECT_EQ(machine->SensorDualScraperOK(s.sensor), s.dualScraper);
    EXPECT_EQ(machine->SensorLeftAndRightMountOK(s.sensor), s.leftAndRight);
    EXPECT_TRUE(machine->SensorMidMountOK(s.sensor));
  }
}

// Runs the same machine with one bowl and with two, then switches to the front bowl and back
// through the menu commands and checks that implement, primary sensor, ticks and cab text all
// follow.
TEST(TowScraper, TheCabMenuOffersBothBowlsOnlyWithTwoAndSwitchesTheSelection)
{
  for (const bool twoBowls : {false, true}) {
    SCOPED_TRACE(twoBowls ? "two bowls" : "one bowl");
    TowScraperFileSpec spec;
    spec.rearType = twoBowls ? L"GPS" : L"";
    auto file = TowScraperFile(spec);
    auto machine = MakeTowScraper(*file);
    CMachine& base = *machine;

    std::vector<MenuTree> baseMenus;
    // The qualified call bypasses the override and gives the base machine's own menus and next
    // free ID. The expectations are measured from these, so they hold whatever number of entries
    // the base has.
    const int baseNext = base.CMachine::GetControlMenuIDs(500, baseMenus);
    std::vector<MenuTree> menus;
    const int next = machine->GetControlMenuIDs(500, menus);
    // Read after the call that hands out the IDs. If the base ended at 510, Front would be 510,
    // Rear 511 and the next free one 512.
    const unsigned first = machine->FirstMenuID();
    EXPECT_EQ(first, static_cast<unsigned>(baseNext));
    // With a single bowl one ID is still used up although no menu is added, so the next machine
    // menu starts one further on.
    EXPECT_EQ(next, baseNext + (twoBowls ? 2 : 1));
    // Has to stop the test on failure, because the last entry is taken as the Scraper node below.
    ASSERT_EQ(menus.size(), baseMenus.size() + (twoBowls ? 1 : 0));
    if (!twoBowls) {
      // One bowl: the base machine's menus, its cab text and its points.
      EXPECT_EQ(machine->Implement(), machine->FrontScraper());
      continue;
    }
    const MenuTree& node = menus.back();
    EXPECT_EQ(node.text, CString(L"Scraper"));
    EXPECT_EQ(node.bitmapId, 13012u);
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0].commandId, first);
    EXPECT_EQ(node.children[0].text, CString(L"Front"));
    EXPECT_FALSE(node.children[0].ticked);
    EXPECT_EQ(node.children[1].commandId, first + 1);
    EXPECT_EQ(node.children[1].text, CString(L"Rear"));
    EXPECT_TRUE(node.children[1].ticked);

    // A marker that is never dereferenced: only a pointer that starts non-null can show that the
    // request sets it to null.
    CWnd* out = reinterpret_cast<CWnd*>(0x1);
    unsigned result = 0;
    ASSERT_TRUE(machine->MenuRequest(first, &out, nullptr, 0, result));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(machine->RearSelected());
    EXPECT_EQ(machine->Implement(), machine->FrontScraper());
    EXPECT_EQ(machine->PrimarySensor(), machine->FrontSensor());
    std::vector<CString*> lines;
    machine->GetMachineText(lines, static_cast<ContextSource>(1));
    ASSERT_FALSE(lines.empty());
    // The bowl's text comes last, after whatever the base machine puts in the list.
    EXPECT_EQ(*lines.back(), CString(L"Front"));

    // The tree taken earlier is a snapshot and keeps its old ticks, so a new one is asked for. It
    // starts from the same 500, so that first keeps its meaning for the requests below.
    std::vector<MenuTree> again;
    machine->GetControlMenuIDs(500, again);
    EXPECT_TRUE(again.back().children[0].ticked);
    EXPECT_FALSE(again.back().children[1].ticked);

    ASSERT_TRUE(machine->MenuRequest(first + 1, &out, nullptr, 0, result));
    EXPECT_TRUE(machine->RearSelected());
    EXPECT_EQ(machine->Implement(), machine->RearScraper());
    EXPECT_EQ(machine->PrimarySensor(), machine->RearSensor());
    machine->GetMachineText(lines, static_cast<ContextSource>(1));
    EXPECT_EQ(*lines.back(), CString(L"Rear"));
    // Other areas of the text do not show the bowl.
    machine->GetMachineText(lines, static_cast<ContextSource>(0));
    // Compares addresses and not words: the list holds pointers, and the line to be kept out is
    // the machine's own string object.
    for (CString* line : lines)
      EXPECT_NE(line, &machine->SelectedScraperText());

    // An ID just past the two bowls is answered with true as well, as is the end of the request
    // for all three IDs.
    EXPECT_TRUE(machine->MenuRequest(first + 2, &out, nullptr, 0, result));
    bool save = true;
    for (unsigned id : {first, first + 1, first + 2})
      EXPECT_TRUE(machine->EndMenuRequest(id, 1, save));
  }
}

// Names decide before the selection does. An implement name holding "Rear" or "Front" picks that
// bowl, and only a name with neither falls back to the selected one.
TEST(TowScraper, ThePointsOfInterestFollowTheNamedOrTheSelectedBowl)
{
  TowScraperFileSpec spec;
  spec.rearType = L"GPS";
  auto file = TowScraperFile(spec);
  auto machine = MakeTowScraper(*file);
  CScraper* front = machine->FrontScraper();
  CScraper* rear = machine->RearScraper();
  // Each bowl on a grid place of its own, so that a grid point tells which bowl answered.
  front->Trans() = CGeo7PTrans(1000.0, 2000.0, 100.0);
  rear->Trans() = CGeo7PTrans(990.0, 1990.0, 100.0);
  // Folds a point into one number for comparing. The bowls stand 10 apart in both directions,
  // which moves the number by 10 + 1000 * 10 = 10010. An empty name asks for the bowl's primary
  // point, as the machine does for an empty point.
  const auto pointOf = [](CImplement* implement, const CString& name) {
    CGeoPoint p;
    if (name.IsEmpty())
      implement->GetPrimaryPOI(p, true);
    else
      implement->GetPOI(name, p, true);
    return p.Northing() + 1000.0 * p.Easting();
  };
  const double frontMiddle = pointOf(front, CImplement::kMiddle);
  const double rearMiddle = pointOf(rear, CImplement::kMiddle);
  // If both bowls gave the same number, the cases below would pass whichever bowl answered.
  ASSERT_NE(frontMiddle, rearMiddle);

  struct Case {
    CString implement;
    CString name;
    bool rearSelected;
    double northing;
  };
  // The first four cases select the bowl that is not named, so an answer taken from the selection
  // would show up as the wrong number.
  const Case cases[] = {
      {L"Scraper - Rear", CImplement::kMiddle, false, rearMiddle},
      {L"Rearward", CImplement::kMiddle, false, rearMiddle}, // "Rear" anywhere in the name
      {L"Scraper - Front", CImplement::kMiddle, true, frontMiddle},
      {L"My Front", CImplement::kMiddle, true, frontMiddle},
      // Neither word: the point-name rules; an empty point is the selected bowl's.
      {L"Blade", L"", true, pointOf(rear, L"")},
      {L"Blade", L"", false, pointOf(front, L"")},
      {L"", L"", true, pointOf(rear, L"")},
      {L"", L"", false, pointOf(front, L"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.implement + L"/" + c.name).GetString());
    machine->SelectScraper(c.rearSelected);
    CGeoPoint point;
    ASSERT_TRUE(machine->GetPointOfInterest(c.implement, c.name, point, true));
    EXPECT_DOUBLE_EQ(point.Northing() + 1000.0 * point.Easting(), c.northing);
  }

  // The receiver and the bowl of a point.
  EXPECT_EQ(machine->GetPositionSensorForPOI(CTowScraper::kRearName, L""), machine->RearSensor());
  // Here the name has to match the rear bowl's exactly. "Rearward" finds the rear bowl's point
  // above but gets the front receiver.
  EXPECT_EQ(machine->GetPositionSensorForPOI(L"Rearward", L""), machine->FrontSensor());
  EXPECT_EQ(machine->GetImplement(machine->RearSensor()), rear);
  EXPECT_EQ(machine->GetImplement(machine->FrontSensor()), front);
  // Without a sensor the front bowl is the answer, even on a machine with two.
  EXPECT_EQ(machine->GetImplement(nullptr), front);

  // With the rear selected, a calculated point is the named bowl's, else a default point.
  machine->SelectScraper(true);
  // The same formula as in pointOf, so the results can be compared with frontMiddle and
  // rearMiddle.
  const auto key = [](CGeoPoint p) { return p.Northing() + 1000.0 * p.Easting(); };
  EXPECT_DOUBLE_EQ(key(machine->CalculatePOIPosition(CTowScraper::kFrontName, CImplement::kMiddle)),
                   frontMiddle);
  EXPECT_DOUBLE_EQ(key(machine->CalculatePOIPosition(CTowScraper::kRearName, CImplement::kMiddle)),
                   rearMiddle);
  // Unlike GetPointOfInterest, this does not fall back to the selected bowl for a name with
  // neither word.
  EXPECT_EQ(key(machine->CalculatePOIPosition(L"Blade", CImplement::kMiddle)), key(CGeoPoint()));

  CGeoPoint plan, profile, section;
  // All three views centre on one point, the middle of the selected bowl, which is still the rear
  // one.
  machine->GetViewPoints(plan, profile, section);
  for (CGeoPoint* p : {&plan, &profile, &section})
    EXPECT_DOUBLE_EQ(key(*p), rearMiddle);
}

// The list depends on the purpose asked for: display lists both bowls one after the other, while
// guidance lists the selected bowl alone under a common name. The returned selection comes from a
// stored slot and is reworded for guidance only.
TEST(TowScraper, ThePointNamesOfTwoBowlsAreListedPerBowlAndTheGuidanceEdgeIsNamedPlainly)
{
  TowScraperFileSpec spec;
  spec.rearType = L"GPS";
  auto file = TowScraperFile(spec);
  auto machine = MakeTowScraper(*file);
  std::vector<CString> bowlNames;
  machine->FrontScraper()->GetPOINames(bowlNames);
  ASSERT_FALSE(bowlNames.empty());

  std::vector<PointOfInterestName> list;
  // Each purpose reads its own slot: 2 for display here, 1 for guidance and 3 for the log further
  // down.
  machine->SetSelectionSlot(2, CTowScraper::kRearName, CImplement::kLeft);
  PointOfInterestName display = machine->GetPOINames(POI_TYPE_DISPLAY, list);
  EXPECT_EQ(display.implementName, CString(CTowScraper::kRearName));
  EXPECT_EQ(display.poiName, CString(CImplement::kLeft));
  // With N names for a bowl, entries 0 to N-1 are the front's and N to 2N-1 the rear's, which the
  // loop checks through the offset.
  ASSERT_EQ(list.size(), 2 * bowlNames.size());
  for (size_t i = 0; i < bowlNames.size(); ++i) {
    EXPECT_EQ(list[i].implementName, CString(CTowScraper::kFrontName));
    EXPECT_EQ(list[i].poiName, bowlNames[i]);
    EXPECT_EQ(list[bowlNames.size() + i].implementName, CString(CTowScraper::kRearName));
  }

  // The two stored names that say which edge is worked out from the other are shown as the plain
  // edge; another name, such as the middle, passes unchanged.
  const struct {
    const wchar_t* stored;
    const wchar_t* shown;
  } guidance[] = {
      {L"Right from Left", L"Implement Right"},
      {L"Left from Right", L"Implement Left"},
      {L"Middle", L"Middle"},
  };
  for (const auto& g : guidance) {
    SCOPED_TRACE(CStringA(g.stored).GetString());
    machine->SetSelectionSlot(1, L"Scraper", g.stored);
    // A leftover entry must be gone after the call. If the list were added to, its size would be
    // past one bowl's names.
    list.push_back({L"stale", L"entry"});
    const PointOfInterestName selection = machine->GetPOINames(POI_TYPE_GUIDANCE, list);
    EXPECT_EQ(selection.poiName, CString(g.shown));
    ASSERT_EQ(list.size(), bowlNames.size());
    for (const PointOfInterestName& entry : list)
      EXPECT_EQ(entry.implementName, CString(L"Scraper")) << "the selected bowl's identifier";
  }
  // The same stored text as in the first guidance case, but the log gets it back as stored.
  machine->SetSelectionSlot(3, L"Scraper", L"Right from Left");
  EXPECT_EQ(machine->GetPOINames(POI_TYPE_LOG, list).poiName, CString(L"Right from Left"));

  // One bowl: the base machine's list, the bowl's own name on each entry.
  TowScraperFileSpec single;
  auto singleFile = TowScraperFile(single);
  auto one = MakeTowScraper(*singleFile);
  one->GetPOINames(POI_TYPE_DISPLAY, list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().implementName, CString(CTowScraper::kFrontName));
}

// Writing has to settle: once a file has been through the machine, reading and writing it again
// may not change a byte, and the rear bowl has to be there exactly when the file had one.
TEST(TowScraper, TheRecordsOfOneAndOfTwoBowlsWriteBackByteIdentical)
{
  for (const CString& rear : {CString(), CString(L"GPS"), CString(L"pzGPS")}) {
    SCOPED_TRACE(CStringA(rear).GetString());
    TowScraperFileSpec spec;
    spec.rearType = rear;
    auto file = TowScraperFile(spec);
    auto machine = MakeTowScraper(*file);
    machine->BuildXML(*file);
    // The reference text is taken after a second reading and not from the first write, so it comes
    // from records the machine itself has written. The file built by the test need not match them
    // byte for byte.
    auto reread = MakeTowScraper(*file);
    reread->BuildXML(*file);
    const CStringA first = file->WriteToStringUtf8(false);
    auto again = MakeTowScraper(*file);
    again->BuildXML(*file);
    EXPECT_EQ(file->WriteToStringUtf8(false), first);
    // The written file is a host object the office reads.
    testsupport::LeaveFuzzSeed(
        "hostobject",
        "tow-scraper-" + std::string(CStringA(rear.IsEmpty() ? L"single" : rear).GetString()) + ".mx3",
        std::string(first.GetString()));
    EXPECT_EQ(again->RearScraper() != nullptr, !rear.IsEmpty());
    if (!rear.IsEmpty()) {
      // The bowl's name has to be in the text itself, so that a rear bowl lost both in writing and
      // in reading cannot pass as unchanged.
      EXPECT_NE(std::string(first.GetString()).find("Scraper - Rear"), std::string::npos);
    }
  }
}

} // namespace towscrapermodeltest

namespace towscrapervirtualtest {

// The same file through both doors of the factory: as a plain machine it gives some other type,
// because this platform does not offer the tow scraper, and as a virtual machine it gives the real
// type with both bowls.
TEST(TowScraper, ASiteRecordOfTwoBowlsGivesTheOfficeAVirtualTowScraperWithBothBowls)
{
  towscrapertest::TowScraperFileSpec spec;
  spec.rearType = L"GPS";
  auto file = towscrapertest::TowScraperFile(spec);
  CMachineFactory& factory = *CMachineFactory::Instance();
  // The factory hands over ownership, here and for the virtual machine below.
  std::unique_ptr<CMachine> plain(factory.CreateMachine(L"Tow 3", file.get()));
  EXPECT_NE(plain->Identifier(), CString(L"TowScraper")) << "not offered on this platform";
  std::unique_ptr<CVirtualMachine> office(factory.CreateVirtualMachine(L"Tow 3", file.get()));
  ASSERT_NE(office, nullptr);
  // Borrowed from the virtual machine and not deleted here, so it may be used only while office is
  // alive.
  auto* machine = dynamic_cast<CTowScraper*>(office->Machine());
  ASSERT_NE(machine, nullptr);
  EXPECT_TRUE(machine->IsVirtualMachine());
  ASSERT_NE(machine->RearScraper(), nullptr);
  EXPECT_EQ(machine->DrawingCircle(true, false).size(), 12u) << "its outlines are made for the views";
}

} // namespace towscrapervirtualtest

namespace towscraperfixturetest {

// Stricter than the round trip above: one reading and one write must already give the stored
// bytes, with no pass in between to settle the format.
TEST(TowScraper, TheStoredTwoBowlFileReadsAndWritesBackByteIdentical)
{
  // Binary mode, so that line endings are not converted on the way in and the comparison at the
  // end is of the real bytes.
  std::ifstream in(towscrapertest::StoredTwoBowlsPath(), std::ios::binary);
  const std::string stored{std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened reads as an empty string, so this also catches a wrong path
  // before the comparison.
  ASSERT_FALSE(stored.empty());
  testsupport::LeaveFuzzSeed("hostobject", "tow-scraper-stored.mx3", stored);
  std::unique_ptr<CXMLMachineFile> file = towscrapertest::StoredTwoBowlsFile();
  auto machine = towscrapertest::MakeTowScraper(*file);
  ASSERT_NE(machine->RearScraper(), nullptr);
  // Checked before the write and with exact equality: an offset rounded while reading would show
  // here and not just as a difference in the text.
  EXPECT_EQ(machine->FrontScraper()->SensorOffsetAbove(), towscrapertest::kStoredFrontAbove);
  EXPECT_EQ(machine->RearScraper()->SensorOffsetAbove(), towscrapertest::kStoredRearAbove);
  machine->BuildXML(*file);
  EXPECT_EQ(std::string(file->WriteToStringUtf8(false).GetString()), stored);
}

} // namespace towscraperfixturetest

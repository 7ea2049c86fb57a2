// The trencher models' record wrappers against machine files: what a read leaves, when a write
// happens, how a renamed implement replaces the file's implements, and the older trencher form.
#include "rigvane/trenchers/TrencherRecords.h"

#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace trenchertest;

namespace {

// The five records a trencher model keeps, in one object list.
struct AllRecords {
  // Declared ahead of the wrappers because members are built in this order and destroyed in
  // reverse: each wrapper enters the list when it is made and leaves it when it goes, so the list
  // has to be there at both times.
  XMLObjectList list;
  XMLVar<XMLTrencher> trencher{list};
  XMLVar<XMLVehicleDimensions> dimensions{list};
  XMLVar<XMLImplement> implement{list};
  XMLVar<XMLGPS> gps{list};
  XMLVar<XMLPropulsion> propulsion{list};

  // Works through the list and not the named members, so a wrapper that had failed to enter the
  // list would stay at its defaults and fail the value checks.
  void Read(CXMLMachineFile& file)
  {
    for (XML_Record* record : list)
      record->GetFromXML(file);
  }
  // Calls UpdateXML on every record, changed or not; it is left to the wrapper to write only when
  // its Modified flag is up.
  void Store(CXMLMachineFile& file)
  {
    for (XML_Record* record : list)
      record->UpdateXML(file);
  }
};

std::unique_ptr<CXMLMachineFile> ReadFixture(const char* name)
{
  auto file = std::make_unique<CXMLMachineFile>();
  const std::string path = std::string(VELMORA_TEST_DATA) + "/trenchers/" + name;
  // An EXPECT and not an ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void. A failed read is reported and the function still goes on to return the file.
  EXPECT_TRUE(file->ReadFromFile(CString(path.c_str())));
  // The stored files seed the host-object fuzz target as they are.
  std::ifstream stored(path, std::ios::binary);
  testsupport::LeaveFuzzSeed("hostobject", std::string("trencher-") + name,
                             std::string(std::istreambuf_iterator<char>(stored), {}));
  // Only the success of extracting the header at index 0 is checked; its values are dropped.
  XMLMachine header;
  EXPECT_TRUE(file->ExtractHeader(header, 0));
  return file;
}

} // namespace

TEST(TrencherRecords, WrappersEnterTheirOwnersListAndLeaveIt)
{
  // Outlives the inner block, so what the wrappers' destructors did to it can be checked
  // afterwards.
  XMLObjectList list;
  {
    XMLVar<XMLTrencher> trencher(list);
    XMLVar<XMLImplement> implement(list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.count(&trencher));
    EXPECT_TRUE(list.count(&implement));
    EXPECT_FALSE(trencher.Modified());
    EXPECT_TRUE(implement.NameAsRead().IsEmpty());
  }
  EXPECT_TRUE(list.empty());
}

TEST(TrencherRecords, RecordsReadAndNeverWrittenLeaveTheFileByteForByte)
{
  // Written by hand with numbers in their shortest form: a rewrite of any record shows.
  const auto file = ReadFixture("TrencherRecords.mx3");
  // Taken before the first read, so that a change made by reading would show as well as one made
  // by storing.
  const std::string before = FileText(*file);

  AllRecords records;
  records.Read(*file);
  // The reads found the file's records...
  EXPECT_EQ(records.trencher.Read().BoomLength, 2.75);
  EXPECT_EQ(records.dimensions.Read().Length, 7.5);
  EXPECT_EQ(records.implement.Read().Name, CString(L"Trench Chain"));
  EXPECT_EQ(records.implement.NameAsRead(), CString(L"Trench Chain"));
  EXPECT_EQ(records.gps.Read().Name, CString(L"Body"));
  EXPECT_EQ(records.propulsion.Read().Offsets.size(), 3u);
  // ...and storing records nobody changed writes nothing at all.
  records.Store(*file);
  EXPECT_EQ(FileText(*file), before);
  // The same calls as Store a second time: the first pass must not have raised a flag that makes
  // the next one write.
  for (XML_Record* record : records.list)
    record->UpdateXML(*file);
  EXPECT_EQ(FileText(*file), before);
}

TEST(TrencherRecords, ReadingClearsTheModifiedFlagAndDropsEarlierChanges)
{
  const auto file = ReadFixture("TrencherRecords.mx3");
  const std::string before = FileText(*file);
  XMLObjectList list;
  XMLVar<XMLVehicleDimensions> dimensions(list);

  // Changed before anything was read, so 9.0 exists only in the wrapper. The read below has to
  // replace it with the file's 7.5 and lower the flag; otherwise the UpdateXML after it would put
  // 9.0 into the file.
  dimensions.Write().Length = 9.0;
  EXPECT_TRUE(dimensions.Modified());
  dimensions.GetFromXML(*file);
  EXPECT_FALSE(dimensions.Modified());
  EXPECT_EQ(dimensions.Read().Length, 7.5);
  dimensions.UpdateXML(*file);
  EXPECT_EQ(FileText(*file), before);

  // Changed after the read: written once, and the flag goes down with the write.
  dimensions.Write().Width = 1.9;
  dimensions.UpdateXML(*file);
  EXPECT_FALSE(dimensions.Modified());
  // Extracted from the file into a plain record, so the check does not rest on what the wrapper
  // itself holds.
  XMLVehicleDimensions stored;
  ASSERT_TRUE(file->ExtractRecord(stored));
  EXPECT_EQ(stored.Width, 1.9);
  // The write carries the whole record: the length read from the file goes back beside the new
  // width, and the dropped 9.0 does not return.
  EXPECT_EQ(stored.Length, 7.5);
  const std::string written = FileText(*file);
  dimensions.UpdateXML(*file);
  EXPECT_EQ(FileText(*file), written);
}

TEST(TrencherRecords, AMissingRecordReadsAsDefaultsAndIsCreatedWhenWritten)
{
  TrencherFileSpec spec;
  spec.hasDimensions = false;
  const auto file = MakeTrencherFile(spec);
  XMLObjectList list;
  XMLVar<XMLVehicleDimensions> dimensions(list);
  // GetFromXML gives no result to test here; a missing record shows only as a default-constructed
  // value.
  dimensions.GetFromXML(*file);
  EXPECT_EQ(dimensions.Read(), XMLVehicleDimensions{});
  EXPECT_EQ(dimensions.Read().Length, 5.0);
  EXPECT_EQ(dimensions.Read().Width, 2.5);
  EXPECT_EQ(dimensions.Read().Height, 3.0);

  // Only the height is set, yet the created record holds the default length of 5.0 too, since the
  // complete record is written.
  dimensions.Write().Height = 2.8;
  dimensions.UpdateXML(*file);
  XMLVehicleDimensions stored;
  ASSERT_TRUE(file->ExtractRecord(stored));
  EXPECT_EQ(stored.Length, 5.0);
  EXPECT_EQ(stored.Height, 2.8);
}

// The outcome turns on whether the name still equals NameAsRead. With Trench Chain and Rock Wheel
// in the file, a rename to TerrainLeveler leaves one implement, which has Trench Chain's other
// fields; a changed width alone leaves both, in their old order.
TEST(TrencherRecords, AnImplementIsChangedInPlaceOrReplacesAllByItsName)
{
  struct Case {
    const char* what;
    std::vector<XMLImplement> inFile;
    CString newName; // empty: the name read stays
    std::vector<CString> expectedNames;
  };
  const XMLImplement first = TrencherFileSpec::NamedImplement(L"Trench Chain", 0.6);
  const XMLImplement second = TrencherFileSpec::NamedImplement(L"Rock Wheel", 0.4);
  const Case cases[] = {
      {"renamed: one implement under the new name", {first, second}, L"TerrainLeveler", {L"TerrainLeveler"}},
      {"name kept: changed in place, the others kept",
       {first, second},
       L"",
       {L"Trench Chain", L"Rock Wheel"}},
      {"no implement: created under the name", {}, L"TerrainLeveler", {L"TerrainLeveler"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrencherFileSpec spec;
    spec.implements = c.inFile;
    const auto file = MakeTrencherFile(spec);
    XMLObjectList list;
    XMLVar<XMLImplement> implement(list);
    implement.GetFromXML(*file);
    // With several implements in the file the wrapper reads the first one. With none, the name
    // read is empty.
    EXPECT_EQ(implement.NameAsRead(), c.inFile.empty() ? CString() : c.inFile.front().Name);

    XMLImplement& changed = implement.Write();
    if (!c.newName.IsEmpty())
      changed.Name = c.newName;
    changed.Width = 3.81;
    implement.UpdateXML(*file);
    EXPECT_FALSE(implement.Modified());

    const std::vector<XMLImplement> stored = Implements(*file);
    // Has to stop the test on a mismatch: the loop indexes expectedNames by the stored count, and
    // front() below needs at least one element.
    ASSERT_EQ(stored.size(), c.expectedNames.size());
    for (size_t i = 0; i < stored.size(); ++i)
      EXPECT_EQ(stored[i].Name, c.expectedNames[i]);
    // The changed implement carries the width and, when there was one, the first implement's
    // other fields; a kept second implement is untouched.
    EXPECT_EQ(stored.front().Width, 3.81);
    if (!c.inFile.empty()) {
      EXPECT_EQ(stored.front().Length, first.Length);
      EXPECT_EQ(stored.front().RightOffset, first.RightOffset);
      EXPECT_EQ(stored.front().Type, first.Type);
    }
    // Two implements remain only in the case that keeps the name, so the second is compared there
    // as a whole record.
    if (stored.size() == 2) {
      EXPECT_EQ(stored[1], second);
    }
  }
}

TEST(TrencherRecords, TheOlderTrencherFormIsReadAndTheCurrentFormWritten)
{
  const auto file = ReadFixture("OlderTrencherRecord.mx3");
  XMLObjectList list;
  XMLVar<XMLTrencher> trencher(list);
  trencher.GetFromXML(*file);

  const XMLTrencher& read = trencher.Read();
  EXPECT_EQ(read.Model, CString(L"TRS 885 CS"));
  EXPECT_EQ(read.BoomLength, 1.9);
  EXPECT_EQ(read.BodySensor.MountedOn, CString(L"Body"));
  // 4294967291 is 2^32 - 5, the unsigned 32-bit form of -5; the ID must come through as unsigned
  // and not be cut off or refused.
  EXPECT_EQ(read.BodySensor.NodeID, 4294967291u);
  EXPECT_EQ(read.BodySensor.SerialNumber, static_cast<DWORD>(-1));
  EXPECT_EQ(read.BoomSensor.MountedOn, CString(L"Boom"));
  EXPECT_EQ(read.BoomSensor.NodeID, 12u);
  EXPECT_EQ(read.BoomSensor.SerialNumber, static_cast<DWORD>(-1));
  EXPECT_EQ(read.BodySensor.PitchOffset, 0.015);
  EXPECT_EQ(read.BodySensor.RollOffset, -0.02);
  EXPECT_EQ(read.BoomSensor.PitchOffset, 0.03);
  EXPECT_EQ(read.BoomSensor.RollOffset, 0.04);
  EXPECT_EQ(read.PlanFocus, 1);
  EXPECT_EQ(read.ProfileFocus, 2);

  // UpdateXML writes only a changed record, so a field that has nothing to do with the sensors is
  // changed to bring about the rewrite in the current form.
  trencher.Write().WheelRadius = 0.919;
  trencher.UpdateXML(*file);
  const std::string text = FileText(*file);
  // None of the older names may stay behind beside the new elements. The streamed name tells which
  // one did.
  for (const char* older : {"BodySensorID", "BoomSensorID", "BodyPitchOffset", "BodyRollOffset",
                            "BoomPitchOffset", "BoomRollOffset"})
    EXPECT_EQ(text.find(older), std::string::npos) << older;
  EXPECT_NE(text.find("<Inclinometer>"), std::string::npos);

  // Read again from the current form: the same sensors and offsets.
  XMLVar<XMLTrencher> again(list);
  again.GetFromXML(*file);
  EXPECT_EQ(again.Read().BodySensor, read.BodySensor);
  EXPECT_EQ(again.Read().BoomSensor, read.BoomSensor);
  EXPECT_EQ(again.Read().WheelRadius, 0.919);
}

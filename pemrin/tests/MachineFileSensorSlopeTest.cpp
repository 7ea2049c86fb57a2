// Slope sensors, compasses and the laser receiver's mounting in the machine file.
#include "MachineFileTestSupport.h"

using machinefile_test::MachineTest;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// Runs the slope sensor, compass and laser receiver calls on small machine elements built from
// text. Slope makes the XML of one sensor, and FourSensors joins four of them whose "Type" digit
// identifies each, so the search tables can name the sensor that was read, changed or removed. Key
// makes the record carrying the search terms. Tests that change the document inside a loop rebuild
// it for each case, while the closed-document test uses files that never had one.
std::wstring Slope(const wchar_t* name, const wchar_t* axis, const wchar_t* mount, const wchar_t* type,
                   const std::wstring& extra = L"")
{
  return std::wstring(L"<SlopeSensor><Name>") + name + L"</Name><Type>" + type + L"</Type><Axis>" + axis +
         L"</Axis><MountPoint>" + mount + L"</MountPoint><Locked>no</Locked><LockedSlope>0.5</LockedSlope>" +
         extra + L"</SlopeSensor>";
}

// "unset" is a marker: a successful extraction overwrites it, a failed one leaves it. A test that
// modifies with this record must set its own type first, or "unset" is written to the file.
XMLSlopeSensor Key(const wchar_t* name, const wchar_t* axis, const wchar_t* mount)
{
  XMLSlopeSensor r;
  r.Name = name;
  r.Axis = axis;
  r.MountPoint = mount;
  r.Type = L"unset";
  return r;
}

class MachineFileSensorSlope : public MachineTest {
protected:
  // Four slope sensors; each "Type" tells which one was chosen.
  void FourSensors()
  {
    // Each digit is the position plus one, so index 3 means the sensor with type 4.
    Machine(Slope(L"Left", L"Cross", L"Body", L"1") + Slope(L"Left", L"Cross", L"Implement", L"2") +
            Slope(L"Left", L"Main", L"Implement", L"3") + Slope(L"Right", L"Main", L"Body", L"4"));
  }
};

} // namespace

// Has a suite name of its own because GoogleTest does not let TEST and TEST_F share one, and the
// fixture would open a document.
TEST(MachineFileSensorSlopeTexts, ClosedDocument)
{
  struct Case {
    const char* what;
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"slope create", [](TestMachineFile& f) { return f.CreateRecord(XMLSlopeSensor()); },
       L"CreateRecord (SlopeSensor): No DOM Document open"},
      {"slope modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLSlopeSensor()); },
       L"SlopeSensor: No DOM Document open"},
      {"slope remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLSlopeSensor()); },
       L"Remove SlopeSensor Record: No DOM Document open"},
      {"compass extract",
       [](TestMachineFile& f) {
         // Extraction fills its argument, so it needs a named record; the other calls accept a
         // temporary.
         XMLTnrCompass r;
         return f.ExtractRecord(r);
       },
       L"TnrCompass: No DOM Document open"},
      {"imu remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLImuCompass()); },
       L"Remove ImuCompass Record: No DOM Document open"},
      {"laser create", [](TestMachineFile& f) { return f.CreateRecord(XMLHobrisk()); },
       L"CreateRecord (Hobrisk): No DOM Document open"},
      {"laser modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLHobrisk(), true); },
       L"Hobrisk: No DOM Document open"},
  };
  for (const Case& c : cases) {
    // A new file for each case, so an error text left by the previous call cannot satisfy the
    // check.
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }
}

TEST_F(MachineFileSensorSlope, NewSlopeSensorIsWrittenWithoutOffsetAndWithNoLockedSlope)
{
  XMLSlopeSensor r;
  // Offset and its flag are both set, yet the child list below has no Offset: creating a slope
  // sensor leaves it out.
  r.Offset = 0.5;
  r.OffsetRead = true;
  ASSERT_TRUE(file_.CreateRecord(r));
  EXPECT_EQ(machinefile_test::ChildNames(file_, L"Machine/SlopeSensor"),
            L"Name,Type,Axis,MountPoint,Locked,LockedSlope");
  // A record with an untouched locked slope is written with the word NULL instead of a number.
  EXPECT_EQ(Text(L"Machine/SlopeSensor/LockedSlope"), L"NULL");
  EXPECT_EQ(Text(L"Machine/SlopeSensor/MountPoint"), L"Any");
}

TEST_F(MachineFileSensorSlope, OffsetIsReadWhenPresent)
{
  Machine(Slope(L"A", L"Cross", L"Body", L"t") + Slope(L"B", L"Cross", L"Body", L"t", L"<Offset>0.5</Offset>"));
  XMLSlopeSensor r = Key(L"A", L"Cross", L"Body");
  // A value the file does not contain. Sensor A has no Offset element, so 7.0 must remain and
  // OffsetRead must stay false.
  r.Offset = 7.0;
  ASSERT_TRUE(file_.ExtractRecord(r));
  EXPECT_FALSE(r.OffsetRead);
  EXPECT_EQ(r.Offset, 7.0);
  r = Key(L"B", L"Cross", L"Body");
  ASSERT_TRUE(file_.ExtractRecord(r));
  EXPECT_TRUE(r.OffsetRead);
  EXPECT_EQ(r.Offset, 0.5);
  EXPECT_EQ(r.LockedSlope, 0.5);
}

TEST_F(MachineFileSensorSlope, ExtractSearchByNameAxisAndMountPoint)
{
  FourSensors();
  struct Case {
    const wchar_t *name, *axis, *mount;
    int index;
    const wchar_t* type; // the sensor read, or "unset" when none
  };
  // An empty mount point and "Any" both match whatever is there. Without an axis the mount point
  // is not compared: "Right" with "Implement" still finds sensor 4, mounted on "Body". With
  // neither name nor axis the first sensor is taken. A nonzero index picks by position and ignores
  // the key, so index 3 gives sensor 4 although the key describes sensor 2.
  const Case cases[] = {
      {L"Left", L"Cross", L"Implement", 0, L"2"}, {L"Left", L"Cross", L"Any", 0, L"1"},
      {L"Left", L"Cross", L"", 0, L"1"},          {L"", L"Main", L"Body", 0, L"4"},
      {L"", L"Main", L"Any", 0, L"3"}, // the axis alone
      {L"Right", L"", L"Implement", 0, L"4"},     {L"", L"", L"Implement", 0, L"1"},
      {L"Left", L"Cross", L"Implement", 3, L"4"}, {L"Left", L"NoAxis", L"Any", 0, L"unset"},
  };
  for (const Case& c : cases) {
    XMLSlopeSensor r = Key(c.name, c.axis, c.mount);
    // The expected result follows from the table: extraction must fail exactly where the type is
    // to stay "unset".
    EXPECT_EQ(file_.ExtractRecord(r, c.index), W(CString(c.type)) != L"unset") << c.name << "/" << c.axis;
    EXPECT_EQ(W(r.Type), c.type) << W(CString(c.name)) << "/" << W(CString(c.axis)) << "/" << c.index;
  }
  XMLSlopeSensor none = Key(L"Left", L"NoAxis", L"Any");
  file_.ExtractRecord(none);
  // A failed search leaves the caller's key as it was.
  EXPECT_EQ(W(none.Axis), L"NoAxis");
  // The four sensors have offsets 0 to 3, so offset 4 is the first position with no sensor.
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <SlopeSensor> offset 4");
}

TEST_F(MachineFileSensorSlope, ModifySearchDiffersFromTheReadersForTheAxisAlone)
{
  struct Case {
    const wchar_t *name, *axis, *mount;
    int index;
    const wchar_t* result; // the "Type" texts after the change ("x" the changed one), or the error
  };
  // The start of the error text depends on the key: an axis without a name gives "Remove Record",
  // name and axis give "Extract Record", a name alone gives "Modify Record". The texts are
  // compared whole, so merging these searches would change the results here.
  const Case cases[] = {
      {L"Left", L"Main", L"Any", 0, L"12x4"},
      {L"", L"Main", L"Body", 0, L"123x"},
      {L"", L"Main", L"Any", 0, L"x234"}, // the axis alone does not search: the first sensor
      {L"Left", L"", L"Any", 0, L"x234"},
      {L"Nobody", L"Main", L"Any", 3, L"123x"}, // the index ignores the key
      {L"", L"NoAxis", L"Body", 0, L"Remove Record: Could not find DOM Node <SlopeSensor> offset 4"},
      {L"Left", L"NoAxis", L"Any", 0, L"Extract Record: Could not find DOM Node <SlopeSensor> offset 4"},
      {L"Nobody", L"", L"Any", 0, L"Modify Record: Could not find DOM Node <SlopeSensor> offset 4"},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, because a successful change leaves an "x" behind.
    FourSensors();
    XMLSlopeSensor r = Key(c.name, c.axis, c.mount);
    r.Type = L"x";
    // The result column holds the joined types after a success and the error text after a failure.
    // "12x4" means that the third sensor changed and the other three kept their types.
    if (file_.ModifyRecord(r, c.index))
      EXPECT_EQ(Text(L"Machine/SlopeSensor/Type"), c.result) << W(CString(c.name)) << W(CString(c.axis));
    else
      EXPECT_EQ(W(file_.LastError()), c.result) << W(CString(c.name)) << W(CString(c.axis));
  }
}

TEST_F(MachineFileSensorSlope, ModifyReplacesOptionalChildrenThatCannotBeRewritten)
{
  // LockedSlope holds an element where a number belongs, and Locked and MountPoint are missing, so
  // modifying has to replace the first and add the other two.
  Machine(L"<SlopeSensor><Name>A</Name><Type>t</Type><Axis>Cross</Axis><LockedSlope><x/></LockedSlope>"
          L"</SlopeSensor>");
  XMLSlopeSensor r = Key(L"A", L"Cross", L"Any");
  r.LockedSlope = 0.25;
  r.Locked = true;
  ASSERT_TRUE(file_.ModifyRecord(r)) << W(file_.LastError());
  // One element shows that the old LockedSlope was replaced and not joined by a second.
  EXPECT_EQ(file_.Count(L"Machine/SlopeSensor/LockedSlope"), 1);
  XMLSlopeSensor read = Key(L"A", L"Cross", L"Any");
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read.LockedSlope, 0.25);
  EXPECT_TRUE(read.Locked);
  EXPECT_EQ(W(read.MountPoint), L"Any"); // appended, as it was missing
}

TEST_F(MachineFileSensorSlope, RemoveSearch)
{
  struct Case {
    const wchar_t *name, *axis, *mount;
    int index;
    const wchar_t* left; // the "Type" texts that remain
  };
  // An axis alone removes the first sensor, as modifying does, whereas the reader would find
  // sensor 3. Index 2 removes the third sensor although no sensor is both "Right" and "Cross";
  // with index 0 the same key matches nothing and all four remain.
  const Case cases[] = {
      {L"Left", L"Cross", L"Any", 0, L"234"},    {L"Left", L"Cross", L"Implement", 0, L"134"},
      {L"Left", L"", L"Any", 0, L"234"},         {L"", L"Main", L"Body", 0, L"123"},
      {L"", L"Main", L"Any", 0, L"234"},         {L"Right", L"Cross", L"Any", 2, L"124"},
      {L"Right", L"Cross", L"Any", 0, L"1234"},
  };
  for (const Case& c : cases) {
    FourSensors();
    // The return value is not checked; the remaining types show what happened, including when
    // nothing was removed.
    file_.RemoveRecord(Key(c.name, c.axis, c.mount), c.index);
    EXPECT_EQ(Text(L"Machine/SlopeSensor/Type"), c.left) << W(CString(c.name)) << W(CString(c.axis));
  }
}

TEST_F(MachineFileSensorSlope, CompassEnabledIsOptionalAndNotCounted)
{
  XMLTnrCompass r;
  r.SoftIronXY = 0.125;
  r.Type = L"EF";
  r.Enabled = true;
  ASSERT_TRUE(file_.CreateRecord(r));
  // The record's default for this diagonal term is 1, written with six decimals.
  EXPECT_EQ(Text(L"Machine/TnrCompass/SoftIronYY"), L"1.000000");
  XMLTnrCompass read;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_EQ(read, r);

  // Replaces the document with a compass whose fields are readable except Enabled, which holds an
  // element instead of text.
  Machine(L"<TnrCompass><HardIronOffsetX>1</HardIronOffsetX><HardIronOffsetY>2</HardIronOffsetY>"
          L"<HardIronOffsetZ>3</HardIronOffsetZ><SoftIronXX>1</SoftIronXX><SoftIronXY>0</SoftIronXY>"
          L"<SoftIronXZ>0</SoftIronXZ><SoftIronYX>0</SoftIronYX><SoftIronYY>1</SoftIronYY>"
          L"<SoftIronYZ>0</SoftIronYZ><SoftIronZX>0</SoftIronZX><SoftIronZY>0</SoftIronZY>"
          L"<SoftIronZZ>1</SoftIronZZ><MagGain>2</MagGain><Type>EF</Type><ComPortNum>3</ComPortNum>"
          L"<InUse>yes</InUse><Enabled><x/></Enabled></TnrCompass>");
  // Starts from true, so a reader that fell back to false would be noticed.
  read.Enabled = true;
  ASSERT_TRUE(file_.ExtractRecord(read));
  EXPECT_TRUE(read.Enabled); // an unreadable "Enabled" keeps the value
  // Shows that the other fields are still read although Enabled cannot be.
  EXPECT_EQ(read.ComPortNum, 3);
  EXPECT_TRUE(file_.ModifyRecord(r)); // "Enabled" cannot be written, and does not count
  EXPECT_EQ(Text(L"Machine/TnrCompass/Type"), L"EF");
}

TEST_F(MachineFileSensorSlope, ImuCompassAndLaserReceiver)
{
  XMLImuCompass imu{0.75};
  ASSERT_TRUE(file_.CreateRecord(imu));
  imu.StasisEnergy = 1.5;
  ASSERT_TRUE(file_.ModifyRecord(imu));
  XMLImuCompass imuRead;
  ASSERT_TRUE(file_.ExtractRecord(imuRead));
  EXPECT_EQ(imuRead, imu);

  XMLHobrisk laser;
  laser.LaserConnectionType = L"CAN";
  laser.Use3DMode = true;
  // The machine has no laser receiver yet, so the create flag makes this call add the first one.
  ASSERT_TRUE(file_.ModifyRecord(laser, true));
  // Only index 0 exists, so index 1 without the create flag fails and adds nothing; the count of
  // two below depends on that.
  EXPECT_FALSE(file_.ModifyRecord(laser, false, 1));
  ASSERT_TRUE(file_.ModifyRecord(laser, true, 1)); // a second one is created
  EXPECT_EQ(file_.Count(L"Machine/Hobrisk"), 2);
  XMLHobrisk read;
  // Index 1 reads the receiver just created, which must hold the full record and not only
  // defaults.
  ASSERT_TRUE(file_.ExtractRecord(read, 1));
  EXPECT_EQ(read, laser);
  ASSERT_TRUE(file_.RemoveRecord(laser, 1));
  EXPECT_EQ(file_.Count(L"Machine/Hobrisk"), 1);
}

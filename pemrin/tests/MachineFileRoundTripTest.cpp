/*
 * Writes a machine file holding each record kind, reads it back and requires equal values and, on
 * a second write, equal bytes. Sample supplies the values, Write turns them into a document and
 * Read loads them into records preset to something else, so a field the reader skips shows up as a
 * difference. The same three helpers feed the tests for modifying in place, for cut or malformed
 * input and for saving to disk. Write must create the sensor before its gains and Sorvik, because
 * those are attached to it by name.
 */
#include "MachineFileTestSupport.h"

#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "testsupport/FileSizeLimit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// One value of every record kind of the file, unset values included.
struct MachineRecords {
  XMLMachine header;
  XMLPositionSensor sensor;
  XMLpzGPS gains;
  XMLSorvik sorvik;
  XMLSerialConnection serial;
  XMLIPModem modem;
  XMLGNSSAntenna antenna;
  XMLTarvello tarvello;
  XMLOffset3D poi;
  XMLOffset2D offset;
  XMLTiltOffset tilt;
  BladeWearAdjustment2D wear;
  XMLVehicleDimensions dimensions;
  XMLRangePoleDimensions pole;
  XMLPaverScreed screed;
  XMLPayload payload;
  XMLAgScraper scraper;
  XMLImplement implement;
  XMLRoadFeature feature;
  XMLGradeSetPoint setPoint;
  // Both bars exist from the start, because Read takes the number of bars to extract from this
  // size and not from the file.
  std::vector<XMLLightBar> lightBars{2};
  XMLAudibleGuidance tones;
  XMLGradeIndicator indicator;
  XMLSteeringButton steering;
  XMLColor body;
  XMLNavigation navigation;
  XMLPolygonDrawing drawing;
  AsBuiltUpdateParameters asBuilt;

  // Compares member by member, doubles exactly. A new member is compared automatically, but while
  // Sample leaves it at its default a missing line in Write or Read can go unnoticed.
  bool operator==(const MachineRecords&) const = default;
};

// Picks values that are easy to lose: markup characters, the limits of the integer types, tiny
// doubles, and lists of differing length.
MachineRecords Sample()
{
  MachineRecords m;
  // The angle brackets, ampersand and quotes have to be escaped on writing and restored on
  // reading.
  m.header.Name = L"Dozer <D6> & \"Co\"";
  m.header.Type = L"Dozer";
  m.header.ElevationImplement = L"Blade";
  // 4294967295 is the largest 32-bit unsigned value; going through a signed integer would turn it
  // into -1 or clip it.
  m.header.SectionViewTextMid = 4294967295u;
  m.header.SetPointIndex = -3;
  // 2e-308 lies below the smallest normal double, about 2.2e-308. Written with six decimals it
  // would come back as 0, so it tests that the full value is kept.
  m.header.PathRegressionPointSeparation = 2e-308;
  // Read and the modify test look the sensor up under this literal name, so the three places must
  // change together.
  m.sensor.Name = L"Rover";
  m.sensor.Type = L"pzGPS";
  m.sensor.MountedOn = L"CabLeft";
  m.sensor.Comms.ConnectionType = L"TCP Client";
  // inet_addr returns the address in network byte order, and the record holds it in that order.
  m.sensor.Comms.IPAddress = inet_addr("192.168.10.20");
  m.sensor.Comms.BaudRate = {38400, 9600};
  m.sensor.Comms.Password = L"p&w<";
  m.sensor.Comms.UdpPassword = m.sensor.Comms.Password;
  m.gains.GainStep = 2147483647;
  m.sorvik.Gain = 4;
  m.sorvik.HeightCompensation = L"Auto";
  m.serial.BaudRate = {115200};
  m.modem.ServerName = L"caster.example";
  m.modem.Servers = {{L"a", 2101}};
  m.modem.MountPoints = {{L"RTCM3", 2101, false, true}};
  m.antenna.Name = L"Main";
  m.antenna.EbriskPitchOffset = -0.001;
  m.poi.Name = L"Tip";
  m.poi.Right = 2e-308;
  m.offset.Name = L"Sonic";
  m.tilt.Name = L"Frame";
  m.wear.Name = L"Edge";
  m.wear.Values = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 2e-308};
  m.screed.Name = L"Main";
  m.payload.Name = L"Beam";
  m.scraper.Scrapers = 3;
  m.implement.PointsOfInterest = {{L"L", 1, 0.0, 0.0, -1.0}};
  m.implement.RoadFeatures = {{L"All", L"Crown", 0, 0, 0}};
  // The map key repeats the Name given to the wear record above.
  m.implement.WearAdjustments[L"Edge"] = m.wear;
  m.feature.Name = L"Shoulder";
  m.setPoint.ComboID = 4294967295u;
  m.setPoint.Slope = -0.02;
  m.lightBars[0].ID = L"L";
  m.lightBars[0].Name = L"Left <bar>";
  m.lightBars[0].LateralOffset = 2e-308;
  m.lightBars[0].ColorPattern = 2147483647;
  // The second bar differs from the first in ID and settings, so reading the two in the wrong
  // order would fail the comparison.
  m.lightBars[1].ID = L"R";
  m.lightBars[1].Is2DRight = true;
  m.lightBars[1].Deadband2DElevation = 0.5;
  m.tones.Enabled = true;
  m.tones.OnGradeTone = 4294967295u;
  m.tones.BelowGradeToneOff = 125;
  m.indicator.SetPointSteeringIncrement = 0.01;
  m.indicator.InvertColors = true;
  // 0x8001 is 32769, bits 15 and 0. It is just over the signed 16-bit maximum of 32767, so a
  // narrower type on the way would change it.
  m.steering.Flags = 0x8001;
  m.steering.Zone2 = 2e-308;
  m.body = {12, 34, 255, true};
  m.navigation.Mode = NAVIGATION_MODE_CLOSEST_STATION;
  m.navigation.ElevationMode = NAVIGATION_ELEVATION_EXTEND_GRADE;
  m.navigation.Feature = {L"Right", L"Edge of pavement", 3, 1, 2};
  // The view is what a drawing is looked up by, so Read has to ask for the same number.
  m.drawing.View = 1;
  m.drawing.Polygons.resize(2);
  m.drawing.Polygons[0].Points = {{0.0, 0.0}, {10.5, 0.0}, {10.5, -4.25}};
  m.drawing.Polygons[0].Color = {255, 0, 0, false};
  // This polygon has a colour but no points and must still come back as the second entry of the
  // list.
  m.drawing.Polygons[1].Color.Transparent = true;
  m.asBuilt.AddConfiguration(AsBuiltUpdateParameters::Configuration());
  AsBuiltUpdateParameters::Configuration fill(L"Earthworks (fill)");
  fill.elevation = AsBuiltUpdateParameters::ElevationHigher;
  fill.designProximity = AsBuiltUpdateParameters::DesignProximityInBoundary;
  fill.limit = 1.25;
  m.asBuilt.AddConfiguration(fill);
  // Selection goes by name, so it follows the call that adds the configuration of that name.
  m.asBuilt.SelectConfiguration(fill.name);
  return m;
}

// A failing ASSERT returns from this function only and the calling test runs on with a partly
// filled document. The first failure reported is therefore the one to look at.
void Write(CXMLMachineFile& file, const MachineRecords& m)
{
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(m.header));
  ASSERT_TRUE(file.CreateRecord(m.sensor));
  // The gains and the Sorvik go into the sensor found by this name, which is why the sensor is
  // created just before them.
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Name, m.gains));
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Name, m.sorvik));
  ASSERT_TRUE(file.CreateRecord(m.serial));
  ASSERT_TRUE(file.CreateRecord(m.modem));
  ASSERT_TRUE(file.CreateRecord(m.antenna));
  ASSERT_TRUE(file.CreateRecord(m.tarvello));
  ASSERT_TRUE(file.CreateRecord(m.poi));
  ASSERT_TRUE(file.CreateRecord(m.offset));
  ASSERT_TRUE(file.CreateRecord(m.tilt));
  ASSERT_TRUE(file.CreateRecord(m.wear));
  ASSERT_TRUE(file.CreateRecord(m.dimensions));
  ASSERT_TRUE(file.CreateRecord(m.pole));
  ASSERT_TRUE(file.CreateRecord(m.screed));
  ASSERT_TRUE(file.CreateRecord(m.payload));
  ASSERT_TRUE(file.CreateRecord(m.scraper));
  ASSERT_TRUE(file.CreateRecord(m.implement));
  ASSERT_TRUE(file.CreateRecord(m.feature));
  ASSERT_TRUE(file.CreateRecord(m.setPoint));
  // Bars are written in list order, so position i in the file is the bar that Read fetches with
  // index i.
  for (const auto& bar : m.lightBars)
    ASSERT_TRUE(file.CreateRecord(bar));
  ASSERT_TRUE(file.CreateRecord(m.tones));
  ASSERT_TRUE(file.CreateRecord(m.indicator));
  ASSERT_TRUE(file.CreateRecord(m.steering));
  ASSERT_TRUE(file.CreateRecord(m.body));
  ASSERT_TRUE(file.CreateRecord(m.navigation));
  ASSERT_TRUE(file.CreateRecord(m.drawing));
  ASSERT_TRUE(file.CreateRecord(m.asBuilt));
}

// Reads every record into records whose values all differ from what the file holds.
MachineRecords Read(CXMLMachineFile& file)
{
  // ASSERT macros need a function returning void, so this one uses EXPECT and goes on to the next
  // record after a failure.
  MachineRecords m;
  m.header.Name = L"x";
  m.sensor.Name = L"Rover";
  m.implement.Name.Empty();
  // The sample leaves the width at its default. If the reader skipped the field, 99 would survive
  // and the comparison would fail; the other odd presets here work the same way.
  m.implement.Width = 99.0;
  m.scraper.Scrapers = 77;
  m.setPoint.Slope = 5.0;
  m.tarvello.PosUpdateMaxTimeIntervalOverride = 5;
  // The header is read before the other records, as the tests below also do once a document has
  // been parsed. Keep it first.
  EXPECT_TRUE(file.ExtractHeader(m.header, 0)) << W(file.LastError());
  EXPECT_TRUE(file.ExtractRecord(m.sensor));
  EXPECT_TRUE(file.ExtractRecord(L"Rover", m.gains));
  EXPECT_TRUE(file.ExtractRecord(L"Rover", m.sorvik));
  EXPECT_TRUE(file.ExtractRecord(m.serial));
  EXPECT_TRUE(file.ExtractRecord(m.modem));
  EXPECT_TRUE(file.ExtractRecord(m.antenna));
  EXPECT_TRUE(file.ExtractRecord(m.tarvello));
  EXPECT_TRUE(file.ExtractRecord(m.poi));
  EXPECT_TRUE(file.ExtractRecord(m.offset));
  EXPECT_TRUE(file.ExtractRecord(m.tilt));
  EXPECT_TRUE(file.ExtractRecord(m.wear));
  EXPECT_TRUE(file.ExtractRecord(m.dimensions));
  EXPECT_TRUE(file.ExtractRecord(m.pole));
  EXPECT_TRUE(file.ExtractRecord(m.screed));
  EXPECT_TRUE(file.ExtractRecord(m.payload));
  EXPECT_TRUE(file.ExtractRecord(m.scraper));
  EXPECT_TRUE(file.ExtractRecord(m.implement));
  EXPECT_TRUE(file.ExtractRecord(m.feature));
  EXPECT_TRUE(file.ExtractRecord(m.setPoint));
  for (std::size_t i = 0; i < m.lightBars.size(); ++i) {
    // Set on each bar before it is read, so an Extents value that is not taken from the file stays
    // at 99.
    m.lightBars[i].Extents = 99.0;
    EXPECT_TRUE(file.ExtractRecord(m.lightBars[i], static_cast<int>(i)));
  }
  m.tones.MasterVolume = 9.0;
  m.indicator.ArrowStyle = true;
  m.steering.Flags = 3;
  m.body.Red = 1;
  m.navigation.Feature.Index = 77;
  m.drawing.View = 1;
  // Five entries are there beforehand and the file holds two. The reader must replace the list;
  // appending would give seven.
  m.drawing.Polygons.resize(5);
  EXPECT_TRUE(file.ExtractRecord(m.tones));
  EXPECT_TRUE(file.ExtractRecord(m.indicator));
  EXPECT_TRUE(file.ExtractRecord(m.steering));
  EXPECT_TRUE(file.ExtractRecord(m.body));
  EXPECT_TRUE(file.ExtractRecord(m.navigation));
  EXPECT_TRUE(file.ExtractRecord(m.drawing));
  EXPECT_TRUE(file.ExtractRecord(m.asBuilt)) << W(file.LastError());
  return m;
}

} // namespace

TEST(MachineFileRoundTrip, WrittenReadAndWrittenAgainIsByteIdentical)
{
  MachineRecords written = Sample();
  CXMLMachineFile first;
  Write(first, written);
  CStringA bytes = first.WriteToStringUtf8(true);

  CXMLMachineFile reader;
  // The sample's texts are plain ASCII, so turning the UTF-8 bytes into a CString does not alter
  // them.
  ASSERT_TRUE(reader.ReadFromString(CString(bytes.GetString())));
  MachineRecords read = Read(reader);
  EXPECT_EQ(read, written);
  // Already covered by the comparison of the whole struct, but a failure here names the field that
  // lost its limit value.
  EXPECT_EQ(read.header.SectionViewTextMid, 4294967295u);
  EXPECT_EQ(read.poi.Right, 2e-308);
  EXPECT_EQ(read.gains.GainStep, 2147483647);

  CXMLMachineFile second;
  // Writes what was read, not the sample, so a value that compares equal but is formatted
  // differently still shows up in the bytes.
  Write(second, read);
  EXPECT_STREQ(second.WriteToStringUtf8(true).GetString(), bytes.GetString());
  // The writer puts this XML comment into the document. The text is matched letter by letter,
  // spelling included.
  EXPECT_NE(std::string(bytes.GetString()).find("<!--selected if it is ommitted.-->"), std::string::npos);
  machinefile_test::SaveFuzzSeed("every-record.xml", bytes.GetString());
  machinefile_test::SaveFuzzSeed("every-record-compact.xml", first.WriteToStringUtf8(false).GetString());
}

TEST(MachineFileRoundTrip, ModifyingWithTheSameValuesChangesNothing)
{
  MachineRecords m = Sample();
  TestMachineFile file;
  Write(file, m);
  std::wstring before = file.Text();
  // Loads the document from its own text, so the modifications work on parsed nodes and not on
  // those Write has just built.
  ASSERT_TRUE(file.ReadFromString(before.c_str()));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  // With false a missing element makes the call fail instead of being created, so success proves
  // the existing one was found.
  ASSERT_TRUE(file.ModifyRecord(m.implement, false));
  ASSERT_TRUE(file.ModifyRecord(m.poi));
  ASSERT_TRUE(file.ModifyRecord(m.wear));
  ASSERT_TRUE(file.ModifyRecord(m.scraper, false));
  ASSERT_TRUE(file.ModifyRecord(m.tarvello, false));
  ASSERT_TRUE(file.ModifyRecord(m.modem));
  ASSERT_TRUE(file.ModifyRecord(L"Rover", m.sorvik));
  // The connection settings are addressed by position inside a given parent, here the first
  // sensor, and not by the sensor's name.
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Comms, 0, file.Node(L"Machine/PositionSensor")));
  for (const auto& bar : m.lightBars)
    ASSERT_TRUE(file.ModifyRecord(bar, false));
  ASSERT_TRUE(file.ModifyRecord(m.tones, false));
  ASSERT_TRUE(file.ModifyRecord(m.indicator, false));
  ASSERT_TRUE(file.ModifyRecord(m.steering, false));
  ASSERT_TRUE(file.ModifyRecord(m.body, false));
  ASSERT_TRUE(file.ModifyRecord(m.navigation, false));
  ASSERT_TRUE(file.ModifyRecord(m.drawing));
  ASSERT_TRUE(file.ModifyRecord(m.asBuilt));
  // Compares values, not text. Records that were not modified above are read as well, so damage to
  // a neighbour would also be seen.
  EXPECT_EQ(Read(file), m);
}

TEST(MachineFileRoundTrip, TruncatedOrHostileFilesFailCleanly)
{
  MachineRecords m = Sample();
  CXMLMachineFile whole;
  Write(whole, m);
  std::wstring text = CString(whole.WriteToStringUtf8(true).GetString()).ToStdString();
  // For 1000 characters the cuts fall at 250, 500 and 997. The last one checks that a document
  // missing only its end is refused too.
  for (std::size_t cut : {text.size() / 4, text.size() / 2, text.size() - 3}) {
    TestMachineFile file;
    EXPECT_FALSE(file.ReadFromString(text.substr(0, cut).c_str())) << cut;
    EXPECT_EQ(W(file.LastError()), L"ReadFromString: Could not read DOM document");
    XMLImplement implement;
    // After the failed parse no document is open, and the extraction reports exactly that instead
    // of working on a partial tree.
    EXPECT_FALSE(file.ExtractRecord(implement));
    EXPECT_EQ(W(file.LastError()), L"Implement: No DOM Document open");
  }

  // Every element of the machine renamed, nested or emptied: readers fail, nothing crashes.
  const wchar_t* hostile[] = {
      L"<HalvexMachinery><Machine name=\"M\"><Type><x/></Type><Implement><Name><y/></Name></Implement>"
      L"<PositionSensor><Name>Rover</Name><Type>pzGPS</Type><GainStep>NaN</"
      L"GainStep><Sorvik><Port>-99999999999"
      L"</Port><Gain/></Sorvik></PositionSensor><IPModem><Server/><Server><Name>a</Name><Port>x</Port></"
      L"Server>"
      L"</IPModem></Machine></HalvexMachinery>",
      L"<HalvexMachinery/>",
      L"<Other><Machine/></Other>",
  };
  for (const wchar_t* body : hostile) {
    TestMachineFile file;
    // The three bodies are well-formed XML, so parsing has to succeed and the failures below come
    // from the record readers.
    ASSERT_TRUE(file.ReadFromString(body));
    MachineRecords read;
    read.sensor.Name = L"Rover";
    // The result is not checked because it may differ: only the first body has a Machine directly
    // under HalvexMachinery.
    file.ExtractHeader(read.header, 0);
    EXPECT_FALSE(file.ExtractRecord(read.implement));
    EXPECT_FALSE(file.ExtractRecord(L"Rover", read.gains));
    EXPECT_FALSE(file.ExtractRecord(L"Rover", read.sorvik));
    EXPECT_FALSE(file.ExtractRecord(read.modem));
    // The first body does contain Server elements, one empty and one with the port x, and neither
    // may end up in the list.
    EXPECT_TRUE(read.modem.Servers.empty());
    EXPECT_FALSE(file.ExtractRecord(read.setPoint));
    // Writing still works on whatever was read.
    EXPECT_TRUE(file.ModifyRecord(read.implement, true));
    EXPECT_TRUE(file.ModifyRecord(read.scraper, true));
  }
}

TEST(MachineFileRoundTrip, HostileDisplayNavigationAndAsBuiltRecordsFailCleanly)
{
  // Elements where text belongs, unknown texts, missing attributes and children, a view that is
  // no number: every read gives its result, nothing crashes.
  const std::string body =
      "<HalvexMachinery><Machine name=\"M\">"
      "<LightBar><ID><i/></ID><Extents>x</Extents><Deadband2DSlope><d/></Deadband2DSlope></LightBar>"
      "<AudibleGuidance><Enabled><e/></Enabled><OnGradeTone>-5</OnGradeTone></AudibleGuidance>"
      "<GradeIndicator><InvertColors><c/></InvertColors><ArrowStyle><a/></ArrowStyle></GradeIndicator>"
      "<SteeringButton><Flags>99999999999</Flags></SteeringButton>"
      "<BodyColor><Red>red</Red></BodyColor>"
      "<Navigation><Mode><m/></Mode><RoadFeature><Index>NULL</Index></RoadFeature></Navigation>"
      "<PolygonDrawing><View>one</View></PolygonDrawing>"
      "<PolygonDrawing><View>1</View><Polygon2D><BodyColor><Red>1</Red><Green>2</Green><Blue>3</Blue></"
      "BodyColor><X>1</X><X>2</X><Y><y/></Y></Polygon2D>"
      "</PolygonDrawing>"
      "<AsBuiltUpdateParameters selectedConfigurationName=\"\"><Configuration name=\"default\">"
      "<Elevation when=\"sometimes\"/></Configuration></AsBuiltUpdateParameters>"
      "</Machine></HalvexMachinery>";
  // Saved before the document is parsed, so the seed is kept even if a later check stops the test.
  machinefile_test::SaveFuzzSeed("hostile-display.xml", body);
  TestMachineFile file;
  ASSERT_TRUE(file.ReadFromString(CString(body.c_str())));
  XMLMachine header;
  file.ExtractHeader(header, 0);
  XMLLightBar bar;
  XMLAudibleGuidance tones;
  XMLGradeIndicator indicator;
  XMLSteeringButton steering;
  XMLColor color;
  XMLNavigation navigation;
  XMLPolygonDrawing drawing;
  // The first drawing has the view text one and is passed over; the second, with 1, is the one
  // read below.
  drawing.View = 1;
  AsBuiltUpdateParameters asBuilt;
  EXPECT_FALSE(file.ExtractRecord(bar));
  EXPECT_EQ(bar.Extents, 0.0); // text that is no number reads as 0
  // The slope holds an element where a number belongs, and the field ends up with the general
  // deadband's value.
  EXPECT_EQ(bar.Deadband2DSlope, bar.Deadband);
  EXPECT_FALSE(file.ExtractRecord(tones));
  EXPECT_FALSE(file.ExtractRecord(indicator));
  EXPECT_FALSE(file.ExtractRecord(steering));
  EXPECT_FALSE(file.ExtractRecord(color));
  EXPECT_FALSE(file.ExtractRecord(navigation));
  // The text NULL leaves the index at the largest 32-bit signed value, not at 0, which could be
  // taken for a real index.
  EXPECT_EQ(navigation.Feature.Index, 2147483647);
  ASSERT_TRUE(file.ExtractRecord(drawing));
  ASSERT_EQ(drawing.Polygons.size(), 1u);
  // There are two X values but the only Y is unreadable, so no pair can be formed. The polygon
  // stays in the list without points and the read still counts as a success.
  EXPECT_TRUE(drawing.Polygons[0].Points.empty());
  EXPECT_FALSE(file.ExtractRecord(asBuilt));
  EXPECT_EQ(W(file.LastError()),
            L"ExtractRecord(AsBuiltUpdateParameters): Invalid ElevationPredicate - string not recognised");
  // The unknown predicate text fails the whole read, and the record still equals a new one: no
  // half-read configuration is left in it.
  EXPECT_EQ(asBuilt, AsBuiltUpdateParameters());
  // Rewriting over them repairs or rebuilds each record.
  EXPECT_TRUE(file.ModifyRecord(XMLLightBar(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLAudibleGuidance(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLSteeringButton(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLColor(), true));
  EXPECT_TRUE(file.ModifyRecord(XMLNavigation(), true));
  EXPECT_TRUE(file.ModifyRecord(AsBuiltUpdateParameters()));
  // Both reads failed above, so success now shows that the rewritten elements are complete again.
  EXPECT_TRUE(file.ExtractRecord(tones));
  EXPECT_TRUE(file.ExtractRecord(navigation));
}

// Machine files hold sensor passwords in clear: written for their owner only, also over a file
// others could read, while other XML files of the system stay readable by all. A save cut short
// leaves the earlier file whole.
TEST(MachineFileRoundTrip, MachineFilesAreWrittenForTheirOwnerOnlyAndWholeOrNotAtAll)
{
  // The process id in the name keeps test runs that overlap out of each other's folder, which
  // matters because the files in it are counted at the end.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("machinefile-mode-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "Dozer.xml";
  // Keeps only the nine permission bits. A file that cannot be examined gives 0, which matches
  // none of the modes expected below.
  auto modeOf = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  // Fixes the mask so the result does not depend on the environment: an ordinary new file gets
  // 0666 without 022, which is 0644. The old mask is kept and put back after the mode checks.
  const mode_t umask = ::umask(022);
  CXMLMachineFile file;
  Write(file, Sample());
  ASSERT_TRUE(file.WriteToFile(CString(path.wstring().c_str()), true)) << W(file.LastError());
  EXPECT_EQ(modeOf(path), 0600u);
  // Opens the existing file to others, so the next save has to tighten the mode and cannot simply
  // inherit it.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(file.WriteToFile(CString(path.wstring().c_str()), true));
  EXPECT_EQ(modeOf(path), 0600u) << "a machine file others could read is closed to them";

  // The base class saves with the ordinary mode, which shows that the tight mode belongs to
  // machine files and not to XML files in general.
  CXMLBaseFile plain;
  ASSERT_TRUE(plain.ReadFromString(CString(L"<Site/>")));
  ASSERT_TRUE(plain.WriteToFile(CString((folder / "site.xml").wstring().c_str()), true));
  EXPECT_EQ(modeOf(folder / "site.xml"), 0644u);
  ::umask(umask);

  std::ifstream in(path, std::ios::binary);
  const std::string earlier((std::istreambuf_iterator<char>(in)), {});
  // The saved file must be larger than the limit set next, or the save could finish and nothing
  // would be tested.
  ASSERT_GT(earlier.size(), 4096u);
  {
    // Lives in its own block, so the limit object is gone before the file is read again and
    // compared.
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(file.WriteToFile(CString(path.wstring().c_str()), false));
  }
  std::ifstream again(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), earlier);
  // Two entries are expected, Dozer.xml and site.xml. A temporary file left behind by the failed
  // save would make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            2);
  std::filesystem::remove_all(folder);
}

// The process-wide site parameters: the defaults of both constructions, the settings read from
// and written back to the site file, the forced light-bar width and the guarded lists.
#include "project/SiteParameters.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/base/CodePage.h"
#include "project/QJ3File.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program's own site parameters: construction from the site file and BuildXML are theirs.
class CTestSiteParameters : public CSiteParameters {
public:
  explicit CTestSiteParameters(CXMLSiteFile& file) : CSiteParameters(file) {}
  using CSiteParameters::BuildXML;
};

// Wraps the given records in an XML declaration and the root element, so a test spells out just
// the records it is about. An empty body gives a valid file with a root and no records.
CXMLSiteFile SiteFile(const wchar_t* body)
{
  CXMLSiteFile file;
  const CString text = CString(L"<?xml version=\"1.0\"?><HalvexSiteParameters>") + body +
                       L"</HalvexSiteParameters>";
  // A failed parse is recorded but does not stop the test, because gtest's ASSERT macros need a
  // function returning void. The caller then goes on with whatever was read.
  EXPECT_TRUE(file.ReadFromString(text)) << file.LastError().GetString();
  const std::string utf8 = platform::ToUtf8(text);
  // The seed's name comes from a hash of its content, so two tests that use the same body share
  // one name, and different bodies do not overwrite one another unless their hashes collide.
  testsupport::LeaveFuzzSeed("site-parameters", std::to_string(std::hash<std::string>()(utf8)) + ".xml",
                             utf8);
  return file;
}

// Counts by searching again one character past the last hit, so overlapping hits would count too.
// Passing a tag with its opening bracket matters: "<SiteParameters>" matches neither the closing
// tag nor the root "<HalvexSiteParameters>".
int Count(const std::wstring& text, const std::wstring& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The values differ from the defaults of the file construction, so a setting that was skipped
// shows up: port 4000 against 50999, contour interval 0.5 against 0.6096. The slope reference "A"
// appears twice on purpose, and LogPosition is 1 so that a rewritten 0 can be told from the input.
const wchar_t* kFullSite = L"<SiteParameters>"
                           L"<LastMachineFile>dozer.mx3</LastMachineFile>"
                           L"<LastProjectFile>road.qj3</LastProjectFile>"
                           L"<CurrentResourceFile>res.dll</CurrentResourceFile>"
                           L"<LightBarZoneWidth>1.5</LightBarZoneWidth>"
                           L"<DefaultContourInterval>0.5</DefaultContourInterval>"
                           L"<DefaultStationInterval>20</DefaultStationInterval>"
                           L"<DefaultPlaneGridInterval>5</DefaultPlaneGridInterval>"
                           L"<SiteServerName>office</SiteServerName>"
                           L"<SiteServerPort>4000</SiteServerPort>"
                           L"<SiteConnectionTimeout>30</SiteConnectionTimeout>"
                           L"<LastPolylineOffset>2.5</LastPolylineOffset>"
                           L"<ComplexSlopeReference><Name>A</Name><Bucket>1</Bucket><Laser>2</Laser>"
                           L"</ComplexSlopeReference>"
                           L"<ComplexSlopeReference><Name>A</Name><Bucket>3</Bucket><Laser>4</Laser>"
                           L"</ComplexSlopeReference>"
                           L"<BluetoothDeviceInfo><Address>11</Address><Name>Rover</Name></BluetoothDeviceInfo>"
                           L"<BluetoothDeviceInfo><Address>22</Address><Name>Base</Name></BluetoothDeviceInfo>"
                           L"</SiteParameters>"
                           L"<TopoParameters><Active>yes</Active><Method>2</Method>"
                           L"<TimeInterval>7</TimeInterval><LogPosition>1</LogPosition>"
                           L"<MinDistance>3</MinDistance><ElevationOffset>0.25</ElevationOffset>"
                           L"<Layer>Topo</Layer></TopoParameters>";

class SiteParameters : public ::testing::Test {
protected:
  // Both singletons outlive a test, so they are dropped here, also after a failed assertion;
  // otherwise one test's settings would reach the next. Several tests have no instance left at
  // this point, so DestroyInstance has to accept that.
  void TearDown() override
  {
    CSiteParameters::DestroyInstance();
    CQuantityUnits::DestroyInstance();
  }
};

TEST_F(SiteParameters, InstanceMakesOnePlainObjectWithItsDefaults)
{
  // The first call creates the object and the second must return the same address. This
  // construction has defaults of its own: port and timeout are 0 here but 50999 and 10 when built
  // from a file, and the topo interval is 10 instead of 5.
  CSiteParameters* p = CSiteParameters::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CSiteParameters::Instance(), p);
  EXPECT_TRUE(p->m_strLastMachineFile.IsEmpty());
  EXPECT_EQ(p->m_nSiteServerPort, 0);
  EXPECT_EQ(p->m_nSiteConnectionTimeout, 0);
  // The lengths are round numbers of feet held in metres: 2 x 0.3048 = 0.6096 and 50 x 0.3048 =
  // 15.24.
  EXPECT_DOUBLE_EQ(p->m_dDefaultContourInterval, 0.6096);
  EXPECT_DOUBLE_EQ(p->m_dDefaultPlaneGridInterval, 15.24);
  EXPECT_EQ(p->m_nTopoTimeInterval, 10);
  EXPECT_DOUBLE_EQ(p->m_dTopoMinDistance, 1.0);
  EXPECT_DOUBLE_EQ(p->m_dCentimetre, 0.01);
  EXPECT_DOUBLE_EQ(p->m_dTenFeet, 3.048);
  EXPECT_DOUBLE_EQ(p->m_dFoot, 0.3048);
  EXPECT_DOUBLE_EQ(p->m_dHundredFeet, 30.48);
  EXPECT_EQ(p->m_nCaptionString, 20272u);
  EXPECT_FALSE(p->m_bSiteRecordRead);
  EXPECT_FALSE(p->IsProfileMachineReversed());
  EXPECT_FALSE(p->SaveParameters(CString(L"x.xml")));
  // The localization is the working project's transformation.
  ASSERT_NE(p->m_pProject, nullptr);
  // Addresses are compared, not values: the localization is the project's own transformation
  // object and not a copy, so a change to one is seen through the other.
  EXPECT_EQ(p->Localization(), &p->m_pProject->Transformation());
  EXPECT_FALSE(p->LocalizationIsCalibrated());
  EXPECT_NE(p->m_pPointFile, nullptr);
  EXPECT_NE(p->m_pLN3File, nullptr);
  EXPECT_NE(p->m_pRoadIterator, nullptr);
  // Unlike the point file, LN3 file and road iterator above, this pointer starts out null, so code
  // using it on a new instance has to check it.
  EXPECT_EQ(p->m_pSurfaceIterators, nullptr);
  CSiteParameters::DestroyInstance();
  // The static pointer is examined directly because Instance() would create a new object and hide
  // the result. From here on p dangles.
  EXPECT_EQ(CSiteParameters::m_singleton, nullptr);
}

// A machine's receiver thread and the UI thread may be first to ask: both get the one instance.
TEST_F(SiteParameters, ThreadsAskingAtOnceGetTheOneInstance)
{
  // Starts from no instance, so that the threads compete to create it and do not merely fetch one
  // that exists.
  CSiteParameters::DestroyInstance();
  std::vector<CSiteParameters*> got(4, nullptr);
  // A starting gate: the threads spin on it until all four have been launched, which brings their
  // calls to Instance() close together. Without it the first could finish before the last had
  // started.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // The index is captured by value because the loop variable moves on while the threads run. Each
  // thread writes its own element of a vector that is already at full size, so the writes need no
  // lock.
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go.load())
        std::this_thread::yield();
      got[i] = CSiteParameters::Instance();
    });
  go = true;
  // Joining also makes the threads' writes visible here, so the results must not be read before
  // this loop ends.
  for (std::thread& t : threads)
    t.join();
  ASSERT_NE(got[0], nullptr);
  for (CSiteParameters* p : got)
    EXPECT_EQ(p, got[0]);
  EXPECT_EQ(CSiteParameters::Instance(), got[0]);
  CSiteParameters::DestroyInstance();
  EXPECT_EQ(CSiteParameters::m_singleton.load(), nullptr);
}

TEST_F(SiteParameters, FileWithoutSiteRecordGivesTheFileDefaults)
{
  CXMLSiteFile file = SiteFile(L"");
  CTestSiteParameters p(file);
  EXPECT_FALSE(p.m_bSiteRecordRead);
  EXPECT_EQ(CString(L"default.mx3"), p.m_strLastMachineFile);
  // Where the plain instance has 0, a file lacking the record yields a usable port and timeout.
  EXPECT_EQ(p.m_nSiteServerPort, 50999);
  EXPECT_EQ(p.m_nSiteConnectionTimeout, 10);
  EXPECT_DOUBLE_EQ(p.m_dDefaultContourInterval, 0.6096);
  EXPECT_DOUBLE_EQ(p.m_dDefaultStationInterval, 15.24);
  EXPECT_DOUBLE_EQ(p.m_dDefaultPlaneGridInterval, 15.24);
  EXPECT_DOUBLE_EQ(p.m_dLastPolylineOffset, 0.0);
  // A fifth of a foot: 0.2 x 0.3048 = 0.06096. The same width is expected below when the file asks
  // for another.
  EXPECT_DOUBLE_EQ(p.m_dLightBarZoneWidth, 0.06096);
  EXPECT_FALSE(p.m_bTopoLoggingActive);
  EXPECT_EQ(p.m_nTopoTimeInterval, 5);
  // 30 feet in metres, 30 x 0.3048, where the plain instance starts with 1.0.
  EXPECT_DOUBLE_EQ(p.m_dTopoMinDistance, 9.144);
  EXPECT_TRUE(p.Localization()->ApplySnakeGridDataFileToGlobalSetting());
}

TEST_F(SiteParameters, ReadsTheSettingsButKeepsTheLightBarWidth)
{
  CXMLSiteFile file = SiteFile(kFullSite);
  CTestSiteParameters p(file);
  EXPECT_TRUE(p.m_bSiteRecordRead);
  EXPECT_EQ(CString(L"dozer.mx3"), p.m_strLastMachineFile);
  EXPECT_EQ(CString(L"road.qj3"), p.m_strLastProjectFile);
  EXPECT_EQ(CString(L"res.dll"), p.m_strCurrentResourceFile);
  EXPECT_EQ(CString(L"office"), p.m_strSiteServerName);
  EXPECT_EQ(p.m_nSiteServerPort, 4000);
  EXPECT_EQ(p.m_nSiteConnectionTimeout, 30);
  EXPECT_DOUBLE_EQ(p.m_dDefaultContourInterval, 0.5);
  EXPECT_DOUBLE_EQ(p.m_dDefaultStationInterval, 20);
  EXPECT_DOUBLE_EQ(p.m_dDefaultPlaneGridInterval, 5);
  EXPECT_DOUBLE_EQ(p.m_dLastPolylineOffset, 2.5);
  // The file says 1.5, yet the object holds the same width as without a site record: the setting
  // is overridden, not used as a fallback.
  EXPECT_DOUBLE_EQ(p.m_dLightBarZoneWidth, 0.06096);
  // The later entry of a repeated name wins.
  int bucket = 0, laser = 0;
  EXPECT_TRUE(p.GetComplexSlopeReference(CString(L"A"), bucket, laser));
  EXPECT_EQ(bucket, 3);
  EXPECT_EQ(laser, 4);
  std::vector<BTDeviceInfo> devices;
  // An empty name means no filter, so both devices come back, in file order.
  p.GetBTDeviceInfo(devices, CString());
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(CString(L"Rover"), devices[0].name);
  EXPECT_EQ(CString(L"11"), devices[0].address);
  EXPECT_EQ(CString(L"Base"), devices[1].name);
  EXPECT_TRUE(p.m_bTopoLoggingActive);
  EXPECT_EQ(p.m_nTopoLoggingMethod, 2);
  EXPECT_EQ(p.m_nTopoTimeInterval, 7);
  EXPECT_DOUBLE_EQ(p.m_dTopoMinDistance, 3);
  EXPECT_DOUBLE_EQ(p.m_dTopoElevationOffset, 0.25);
  EXPECT_EQ(CString(L"Topo"), p.m_strTopoLayer);
}

TEST_F(SiteParameters, BuildXMLTwiceLeavesOneRecordOfEachWithTheForcedWidth)
{
  // The same file object is read and then written to, so BuildXML meets records that are already
  // there. The first call has to replace those parsed from the text, the second those it wrote
  // itself; appending would raise the counts below.
  CXMLSiteFile file = SiteFile(kFullSite);
  CTestSiteParameters p(file);
  p.m_strLastProjectFile = L"other.qj3";
  p.SetComplexSlopeReference(CString(L"B"), 5, 6);
  p.BuildXML(file);
  p.BuildXML(file);
  const std::wstring text = file.WriteToStringW(false).GetString();
  EXPECT_EQ(Count(text, L"<SiteParameters>"), 1);
  EXPECT_EQ(Count(text, L"<TopoParameters>"), 1);
  // The two "A" entries were merged into one on reading, and "B" was added since: 1 + 1 = 2.
  EXPECT_EQ(Count(text, L"<ComplexSlopeReference>"), 2);
  EXPECT_EQ(Count(text, L"<BluetoothDeviceInfo>"), 2);

  XMLSiteParameters site;
  ASSERT_TRUE(file.ExtractRecord(site, 0));
  // The written file carries the forced width as well, so the 1.5 it was read with is lost after a
  // save.
  EXPECT_DOUBLE_EQ(site.LightBarZoneWidth, 0.06096);
  EXPECT_EQ(CString(L"other.qj3"), site.LastProjectFile);
  ASSERT_EQ(site.ComplexSlopeReferences.size(), 2u);
  EXPECT_EQ(CString(L"A"), site.ComplexSlopeReferences[0].Name); // key order
  EXPECT_EQ(CString(L"B"), site.ComplexSlopeReferences[1].Name);
  EXPECT_EQ(site.ComplexSlopeReferences[1].Bucket, 5);
  XMLTopoParameters topo;
  ASSERT_TRUE(file.ExtractRecord(topo, 0));
  EXPECT_EQ(topo.LogPosition, 0); // not kept by the object
  EXPECT_EQ(CString(L"Topo"), topo.Layer);
}

TEST_F(SiteParameters, BuildXMLCreatesMissingRecordsAndReplacesDuplicates)
{
  // Covers both repairs at once: there is no site record to replace, and there are two topo
  // records where one is wanted.
  CXMLSiteFile file = SiteFile(L"<TopoParameters><Active>no</Active></TopoParameters>"
                               L"<TopoParameters><Active>no</Active></TopoParameters>");
  CTestSiteParameters p(file);
  // Both records in the file say "no", so reading true from the first record afterwards shows that
  // it holds the object's value and is not an old one left in front.
  p.m_bTopoLoggingActive = true;
  p.BuildXML(file);
  const std::wstring text = file.WriteToStringW(false).GetString();
  EXPECT_EQ(Count(text, L"<SiteParameters>"), 1);
  XMLTopoParameters topo;
  ASSERT_TRUE(file.ExtractRecord(topo, 0));
  EXPECT_TRUE(topo.Active);
}

TEST_F(SiteParameters, ListsFilterExactlyAndLeaveTheCallersListOnNoMatch)
{
  CSiteParameters& p = *CSiteParameters::Instance();
  // Device names may repeat in this list, unlike slope references, where a second entry of the
  // same name replaces the first.
  p.SetBTDeviceInfo({{CString(L"Rover"), CString(L"1")}, {CString(L"Base"), CString(L"2")},
                     {CString(L"Rover"), CString(L"3")}});
  std::vector<BTDeviceInfo> list{{CString(L"Kept"), CString(L"9")}};
  p.GetBTDeviceInfo(list, CString(L"rover")); // letter case matters
  ASSERT_EQ(list.size(), 1u);
  // Matches by name are appended to what the caller passed: "Kept" plus the two Rovers makes
  // three, with address 3 last.
  p.GetBTDeviceInfo(list, CString(L"Rover"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(CString(L"3"), list[2].address);
  // With an empty name the caller's list is replaced, not extended: the result is the three stored
  // devices in their stored order, where appending would have given six.
  p.GetBTDeviceInfo(list, CString());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(CString(L"Base"), list[1].name);

  p.AddFirmwareID({CString(L"GPS"), CString(L"1.2")});
  p.AddFirmwareID({CString(L"Valve"), CString(L"3.0")});
  std::vector<FirmwareVersionInfo> ids;
  p.GetFirmwareIDs(ids, CString(L"Valve"));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(CString(L"3.0"), ids[0].version);
  // The same rule holds for firmware: the entry found before is replaced by the full list, giving
  // 2 and not 3.
  p.GetFirmwareIDs(ids, CString());
  EXPECT_EQ(ids.size(), 2u);
}

TEST_F(SiteParameters, ComplexSlopeReferencesReplaceAndRemove)
{
  CSiteParameters& p = *CSiteParameters::Instance();
  // Starting from -1 shows that a failed lookup leaves both outputs untouched; callers must test
  // the return value before using them.
  int bucket = -1, laser = -1;
  EXPECT_FALSE(p.GetComplexSlopeReference(CString(L"Cut"), bucket, laser));
  EXPECT_EQ(bucket, -1);
  EXPECT_EQ(laser, -1);
  p.SetComplexSlopeReference(CString(L"Cut"), 1, 2);
  p.SetComplexSlopeReference(CString(L"Cut"), 7, 8);
  EXPECT_TRUE(p.GetComplexSlopeReference(CString(L"Cut"), bucket, laser));
  EXPECT_EQ(bucket, 7);
  EXPECT_EQ(laser, 8);
  p.RemoveComplexSlopeReference(CString(L"Cut"));
  // The second removal finds nothing under that name and must do no harm.
  p.RemoveComplexSlopeReference(CString(L"Cut"));
  EXPECT_FALSE(p.GetComplexSlopeReference(CString(L"Cut"), bucket, laser));
}

TEST_F(SiteParameters, FlagsSetOnlyTrueExceptTheRadioRestriction)
{
  CSiteParameters& p = *CSiteParameters::Instance();
  EXPECT_FALSE(p.CANPortsSwapped() || p.AllowMLB() || p.AllowEbriskLPS() || p.AllowRusmaneCAN() ||
               p.AlwaysAuto() || p.Slew() || p.KelvrunHasGyro() || p.IgnoreRadioPlatformRestriction());
  // Called twice to show that it sets the flag and does not toggle it; a toggle would be back at
  // false by the check below.
  p.SwapCANPorts();
  p.SwapCANPorts();
  p.SetAllowMLB();
  p.SetAllowEbriskLPS();
  p.SetAllowRusmaneCAN();
  p.SetAlwaysAuto();
  p.SetSlew();
  p.SetKelvrunHasGyro();
  EXPECT_TRUE(p.CANPortsSwapped() && p.AllowMLB() && p.AllowEbriskLPS() && p.AllowRusmaneCAN() &&
              p.AlwaysAuto() && p.Slew() && p.KelvrunHasGyro());
  // This setter takes the wanted state, so it can also switch the flag off; the ones above take no
  // argument.
  p.SetIgnoreRadioPlatformRestriction(true);
  EXPECT_TRUE(p.IgnoreRadioPlatformRestriction());
  p.SetIgnoreRadioPlatformRestriction(false);
  EXPECT_FALSE(p.IgnoreRadioPlatformRestriction());
}

TEST_F(SiteParameters, SetLocalizationRedirectsIt)
{
  CSiteParameters& p = *CSiteParameters::Instance();
  jp_Calvoro::CStdTransform other;
  p.SetLocalization(other);
  // The object keeps the address of the caller's transformation, so the caller still owns it and
  // must keep it alive while it is in use.
  EXPECT_EQ(p.Localization(), &other);
  EXPECT_FALSE(p.LocalizationIsCalibrated());
  // Points back at the project's transformation before `other` goes out of scope. The instance
  // lives on until TearDown and would otherwise hold a dangling pointer.
  p.SetLocalization(p.m_pProject->Transformation());
}

} // namespace

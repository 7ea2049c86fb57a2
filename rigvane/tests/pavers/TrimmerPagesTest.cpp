// The trimmer's options page (its controllers on the two-leg layout) and the dual paver's setup
// pages as the trimmer adjusts them: title, track layout, antenna sides and the pictures by the
// sensor system and the mount.
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/pavers/Trimmer.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/pavers/PavingPicturesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace trimmer_pages_test {

using namespace pavertest;
using namespace pavingpictures;

class PagesTrimmer : public CTrimmer {
public:
  using CTrimmer::CTrimmer;
  using CDualPaver::m_firstSensorPage;
  using CDualPaver::m_secondSensorPage;
  using CDualPaver::m_trackPage;
};

class TrimmerPages : public ::testing::Test {
protected:
  void SetUp() override { CRigvanePage::ResetSharedState(); }
  void TearDown() override
  {
    owned.clear();
    trimmer.reset();
    CRigvanePage::ResetSharedState();
  }
  void Build(const CString& sensor, SensorMountPoint mount, bool withOptions)
  {
    owned.clear();
    trimmer.reset();
    PaverFileSpec setup;
    setup.controlType = L"Gomaco G+";
    setup.mount = mount;
    setup.receivers = {{L"Left GPS"}, {L"Right GPS"}};
    file = PaverFile(setup);
    trimmer = std::make_unique<PagesTrimmer>(L"Paver 3", *file);
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_controlType = L"Gomaco G+";
    CRigvanePage::m_sensorInput = L"None";
    std::unique_ptr<CMachineOptionsDlg> options;
    if (withOptions)
      options.reset(trimmer->GetOptionsPage(sensor, mount));
    std::vector<CRigvanePage*> pages;
    trimmer->GetSetupPages(pages, sensor, mount, options.get());
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<PagesTrimmer> trimmer;
  std::vector<std::unique_ptr<CRigvanePage>> owned;
};

TEST_F(TrimmerPages, TheOptionsPageOffersTheTrimmersControllersOnTheTwoLegLayout)
{
  Build(L"GPS", SMP_DUAL_SENSORS, false);
  std::unique_ptr<CPaverOptionsDlg> page(
      dynamic_cast<CPaverOptionsDlg*>(trimmer->GetOptionsPage(L"GPS", SMP_DUAL_SENSORS)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_implementName, CString(L"Cutting Head"));
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    bool sensorInput;
  };
  const Case cases[] = {{L"VAra", L"VAra", false}, {L"Gomaco G+", L"Gomaco G+", false}, {L"Hublen", L"Kordel", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    int listed = 0;
    for (const ControlInterfaceOption& entry : page->ControlInterfaces()) {
      if (entry.identifier != c.name)
        continue;
      ++listed;
      EXPECT_EQ(entry.text, CString(c.text));
      EXPECT_EQ(entry.flags[0], c.sensorInput);
    }
    EXPECT_EQ(listed, 1);
    const auto found = page->Configurations().find(c.name);
    ASSERT_NE(found, page->Configurations().end());
    // One layout: two legs (the propulsion written is the two-track), the trimmer's picture.
    ASSERT_EQ(found->second.size(), 1u);
    EXPECT_EQ(found->second.front(), (PaverConfiguration{13305, false, 2}));
  }
}

TEST_F(TrimmerPages, TheTrackPageHasTwoLegsTwoMetresBehind)
{
  Build(L"GPS", SMP_DUAL_SENSORS, true);
  CPaverTrackDlg* track = trimmer->m_trackPage;
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->m_titleId, 14251u);
  EXPECT_EQ(track->m_bitmapId, 13305u);
  EXPECT_EQ(track->TrackLayout(), (std::array<int, 4>{6, 5, 0, 0}));
  EXPECT_EQ(track->DefaultDimensions(), (std::array<double, 8>{-2, 0, -2, 0, 0, 0, 0, 0}));
  // The trimmer in plan: the cutting head across its front, its yellow body, two tracks at the
  // rear, and no sensor (the options page and the slope control show it too).
  EXPECT_EQ(trimmer->SlopeControlBitmapID(), track->m_bitmapId);
  LoadedPicture picture(track->m_bitmapId);
  ExpectPagePicture(picture);
  if (!picture.Loaded())
    return;
  EXPECT_EQ(picture.At(80, 22), kMold) << "the cutting head";
  EXPECT_EQ(picture.At(80, 60), kColourBody) << "the body";
  for (const auto& [x, y] : {std::pair{44, 110}, std::pair{116, 110}})
    EXPECT_EQ(picture.At(x, y), RGB(40, 40, 40)) << "a track at " << x << ", " << y;
  EXPECT_EQ(picture.At(44, 50), kPictureTransparent) << "no track ahead";
  for (const int x : {28, 132})
    EXPECT_EQ(SensorAt(picture, x, 22), Sensor::None) << x;
}

TEST_F(TrimmerPages, TheAntennaPagesTakeDistancesBehindAndShowTheSystemsPictureForTheMount)
{
  struct Case {
    const wchar_t* sensor;
    SensorMountPoint mount;
    UINT first;
    int insideSign;
    UINT second; // the auxiliary page's picture, when there is that page
  };
  const Case cases[] = {
      {L"GPS", SMP_DUAL_SENSORS, 13306, 2, 13307},
      {L"pzGPS", SMP_DUAL_SENSORS, 13310, 2, 13311},
      {L"TotalStation", SMP_DUAL_SENSORS, 13308, 2, 13309},
      {L"GPS", SMP_IMPLEMENT_LEFT, 13306, 2, 13307},
      // A sensor on the right shows the right-hand picture, its inside offset negated.
      {L"GPS", SMP_IMPLEMENT_RIGHT, 13307, 3, 0},
      {L"pzGPS", SMP_IMPLEMENT_RIGHT, 13311, 3, 0},
      // A station or a pzGPS with a receiver beside it: its own picture for the mount, the
      // receiver's for the other side.
      {L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, 13308, 2, 13307},
      {L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, 13309, 3, 13306},
      {L"pzGPS+GPS", SMP_IMPLEMENT_LEFT, 13310, 2, 13307},
      {L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT, 13311, 3, 13306},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " " << c.mount);
    Build(c.sensor, c.mount, true);
    CGPSImplementDlg* first = trimmer->m_firstSensorPage;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_titleID, 14251u);
    EXPECT_TRUE(first->m_behindNegated);
    EXPECT_EQ(first->m_bitmapID, c.first);
    EXPECT_EQ(first->m_insideSign, c.insideSign);
    // The pictures show the page's sensor on the cutting head's end of its side; a receiver's
    // page beside a station or a pzGPS shows an antenna on the other side.
    const CString sensor(c.sensor);
    const Sensor shown = sensor.Find(L"pzGPS") == 0          ? Sensor::PzAntenna
                         : sensor.Find(L"TotalStation") == 0 ? Sensor::Prism
                                                             : Sensor::Antenna;
    const bool right = c.mount == SMP_IMPLEMENT_RIGHT;
    ExpectSensorOnSide(first->m_bitmapID, shown, !right, 28, 132, 22);
    CGPSImplementDlg* second = trimmer->m_secondSensorPage;
    if (sensor.Find(L"+") >= 0) {
      EXPECT_NE(second, nullptr) << "a receiver beside the first sensor has its page";
    }
    if (second) {
      EXPECT_EQ(second->m_titleID, 14251u);
      EXPECT_TRUE(second->m_behindNegated);
      if (c.second) {
        EXPECT_EQ(second->m_bitmapID, c.second);
        ExpectSensorOnSide(second->m_bitmapID, sensor.Find(L"+") >= 0 ? Sensor::Antenna : shown, right, 28, 132, 22);
      }
    }
  }
  // Without an options page the pictures and sides stay the paver's.
  Build(L"GPS", SMP_IMPLEMENT_LEFT, false);
  ASSERT_NE(trimmer->m_firstSensorPage, nullptr);
  EXPECT_EQ(trimmer->m_firstSensorPage->m_bitmapID, 13002u);
}

} // namespace trimmer_pages_test

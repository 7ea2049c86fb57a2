// The skid steer's pictures: the track page's and the GPS-on-implement pages' pictures are in the
// library's resources, drawn as meant (the sensor's kind and the head's end it sits on), and each
// page of the skid steer's setup shows the picture of its sensor type and mount when it is entered
// in a wizard sheet on the headless screen, read back from the screen.
#include "rigvane/smallmachines/SkidSteer.h"
#include "rigvane/smallmachines/SkidSteerOptionsDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace skid_steer_pictures_test {

constexpr COLORREF kBody = RGB(152, 120, 0);
constexpr COLORREF kHead = RGB(100, 100, 110);
constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kGreen = RGB(20, 160, 40);
constexpr COLORREF kYellow = RGB(240, 200, 0);
constexpr COLORREF kTrack = RGB(40, 40, 40);

// A picture resource as loaded: its size and a pixel getter.
class LoadedPicture {
public:
  explicit LoadedPicture(UINT id)
  {
    if (!m_bitmap.LoadBitmap(id) || !m_bitmap.GetBitmap(&m_info) || !m_dc.CreateCompatibleDC(nullptr))
      return;
    m_old = m_dc.SelectObject(&m_bitmap);
  }
  ~LoadedPicture()
  {
    if (m_old)
      m_dc.SelectObject(m_old);
  }
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;
  bool Loaded() const { return m_old != nullptr; }
  int Width() const { return m_info.bmWidth; }
  int Height() const { return m_info.bmHeight; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }

private:
  CBitmap m_bitmap;
  CDC m_dc;
  CBitmap* m_old = nullptr;
  BITMAP m_info{};
};

struct Pixel {
  int x, y;
  COLORREF colour;
  const char* what;
};

TEST(SkidSteerPictures, EachPictureIsAResourceShowingItsSensorOnItsEndOfTheHead)
{
  // The head's ends on the sensor pages' pictures, where the sensor's mark sits or the bare head.
  constexpr int kLeft = 28, kRight = 132, kEndY = 28;
  const struct {
    UINT id;
    const char* what;
    int width, height;
    std::vector<Pixel> pixels;
  } pictures[] = {
      {13415,
       "the tracks and their measurements",
       160,
       104,
       {{80, 8, kRed, "the control point"},
        {80, 40, kYellow, "the measurement back to the tracks' middle"},
        {60, 66, kYellow, "the measurement across to the left track"},
        {40, 80, kTrack, "the left track"},
        {120, 50, kTrack, "the right track"},
        {90, 90, kBody, "the body"},
        {28, 14, kHead, "the bare head"}}},
      {13417, "a laser-augmented antenna, left", 160, 160,
       {{kLeft, kEndY, kYellow, "the mark's centre"}, {kLeft, kEndY + 6, kRed, "its ring"}, {kRight, kEndY, kHead, "bare"}}},
      {13418, "a laser-augmented antenna, right", 160, 160,
       {{kRight, kEndY, kYellow, "the mark's centre"}, {kRight, kEndY + 6, kRed, "its ring"}, {kLeft, kEndY, kHead, "bare"}}},
      {13419, "an antenna, left", 160, 160, {{kLeft, kEndY, kRed, "the antenna"}, {kRight, kEndY, kHead, "bare"}}},
      {13420, "an antenna, right", 160, 160, {{kRight, kEndY, kRed, "the antenna"}, {kLeft, kEndY, kHead, "bare"}}},
      {13421, "a prism, left", 160, 160, {{kLeft, kEndY, kGreen, "the prism"}, {kRight, kEndY, kHead, "bare"}}},
      {13422, "a prism, right", 160, 160, {{kRight, kEndY, kGreen, "the prism"}, {kLeft, kEndY, kHead, "bare"}}},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(testing::Message() << p.id << " " << p.what);
    LoadedPicture picture(p.id);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.Width(), p.width);
    EXPECT_EQ(picture.Height(), p.height);
    // The corners are the ground the pages leave unpainted.
    EXPECT_EQ(picture.At(0, 0), kPictureTransparent);
    EXPECT_EQ(picture.At(p.width - 1, p.height - 1), kPictureTransparent);
    for (const Pixel& pixel : p.pixels)
      EXPECT_EQ(picture.At(pixel.x, pixel.y), pixel.colour) << pixel.what << " at " << pixel.x << ", " << pixel.y;
    if (p.height == 160) {
      EXPECT_EQ(picture.At(40, 100), kTrack) << "the left track";
      EXPECT_EQ(picture.At(80, 100), kBody) << "the body";
    }
  }
  // The strings and controls of the same ids are of other resource types.
  CBitmap none;
  EXPECT_FALSE(none.LoadBitmap(13416)) << "no picture between the track page's and the sensor pages'";
}

// The pages the skid steer lists for a sensor type and mount, shown in a wizard sheet.
class SkidSteerPagePictures : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    pavertest::PaverFileSpec setup;
    setup.controlType = L"None";
    setup.screedWidth = 2.5;
    setup.receivers = {{L"Implement Left"}, {L"Implement Right"}};
    file = pavertest::PaverFile(setup);
  }
  void TearDown() override
  {
    Close();
    CRigvanePage::m_xml = nullptr;
    CRigvanePage::ResetSharedState();
    DialogsFixture::TearDown();
  }
  void Close()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
    sheet.reset();
    for (CRigvanePage* page : pages)
      delete page;
    pages.clear();
  }
  // The skid steer's pages behind its options page, the track page and the sensor pages of them
  // in a sheet of their own.
  void Open(const wchar_t* sensor, SensorMountPoint mount)
  {
    Close();
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_xml = file.get();
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_controlType = L"None";
    CRigvanePage::m_sensorInput = L"None";
    CSkidSteer prototype;
    std::unique_ptr<CMachineOptionsDlg> options(prototype.GetOptionsPage(sensor, mount));
    prototype.GetSetupPages(pages, sensor, mount, options.get());
    track = nullptr;
    sensorPages.clear();
    sheet = std::make_unique<CWizardSheet>();
    for (CRigvanePage* page : pages) {
      if (auto* t = dynamic_cast<CPaverTrackDlg*>(page); t && !track) {
        track = t;
        sheet->AddPage(page);
      } else if (auto* s = dynamic_cast<CGPSImplementDlg*>(page)) {
        sensorPages.push_back(s);
        sheet->AddPage(page);
      }
    }
    sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // The page entered and painted.
  void Enter(CPropertyPage* page)
  {
    sheet->SetActivePage(page);
    dlgtest::Pump();
    page->Invalidate();
    page->UpdateWindow();
    dlgtest::Pump();
  }
  // Whether the shown page paints the picture with its top left at `corner`: every eighth pixel of
  // it that is not the unpainted ground, read back from the screen (at least one hundred).
  static testing::AssertionResult Shows(CPropertyPage* page, POINT corner, UINT id)
  {
    LoadedPicture picture(id);
    if (!picture.Loaded())
      return testing::AssertionFailure() << "no picture " << id;
    int compared = 0;
    for (int y = 0; y < picture.Height(); y += 8)
      for (int x = 0; x < picture.Width(); x += 8) {
        const COLORREF colour = picture.At(x, y);
        if (colour == kPictureTransparent)
          continue;
        const COLORREF shown = dlgtest::ClientPixel(page->m_hWnd, corner.x + x, corner.y + y);
        if (shown != colour)
          return testing::AssertionFailure() << "picture " << id << " at " << x << ", " << y << ": shown 0x"
                                             << std::hex << shown << " for 0x" << colour;
        ++compared;
      }
    if (compared < 100)
      return testing::AssertionFailure() << "only " << compared << " pixels of picture " << id;
    return testing::AssertionSuccess();
  }
  // A click on the sensor page's second tab, its picture's.
  static void ClickImageTab(CGPSImplementDlg& page)
  {
    HWND tabs = ::GetDlgItem(page.m_hWnd, static_cast<int>(CGPSImplementDlg::kTabs));
    RECT item{};
    ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
    dlgtest::Click(tabs, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    dlgtest::Pump();
    ASSERT_EQ(page.Tabs().GetCurSel(), 1);
    page.UpdateWindow();
    dlgtest::Pump();
  }
  // A sensor page's picture stands at its placeholder's top left.
  static POINT SensorPictureCorner(CGPSImplementDlg& page)
  {
    CRect place;
    ::GetWindowRect(::GetDlgItem(page.m_hWnd, static_cast<int>(CGPSImplementDlg::kPicture)), &place);
    page.ScreenToClient(&place);
    return place.TopLeft();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::vector<CRigvanePage*> pages;
  std::unique_ptr<CWizardSheet> sheet;
  CPaverTrackDlg* track = nullptr;
  std::vector<CGPSImplementDlg*> sensorPages;
};

TEST_F(SkidSteerPagePictures, EachPageShowsThePictureOfItsSensorTypeAndMount)
{
  const struct {
    const wchar_t* sensor;
    SensorMountPoint mount;
    std::vector<UINT> sensorPictures; // of the first page and the second, when there is one
  } cases[] = {
      {L"pzGPS", SMP_IMPLEMENT_LEFT, {13417}},
      {L"pzGPS", SMP_IMPLEMENT_RIGHT, {13418}},
      {L"TotalStation", SMP_IMPLEMENT_LEFT, {13421}},
      {L"TotalStation", SMP_IMPLEMENT_RIGHT, {13422}},
      {L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, {13422, 13419}},
      {L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, {13421, 13420}},
      {L"pzGPS+GPS", SMP_IMPLEMENT_LEFT, {13418, 13419}},
      {L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT, {13417, 13420}},
      {L"GPS", SMP_IMPLEMENT_LEFT, {13419}},
      {L"GPS", SMP_IMPLEMENT_RIGHT, {13420}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " mount " << static_cast<int>(c.mount));
    Open(c.sensor, c.mount);
    ASSERT_NE(track, nullptr);
    Enter(track);
    EXPECT_TRUE(Shows(track, CPoint(track->PictureRect().left, track->PictureRect().top), 13415));
    ASSERT_EQ(sensorPages.size(), c.sensorPictures.size());
    for (size_t i = 0; i < sensorPages.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "sensor page " << i + 1);
      Enter(sensorPages[i]);
      ClickImageTab(*sensorPages[i]);
      EXPECT_TRUE(Shows(sensorPages[i], SensorPictureCorner(*sensorPages[i]), c.sensorPictures[i]));
    }
  }
}

} // namespace skid_steer_pictures_test

// What the transmitter set-up dialog tests share: a site whose calibration holds a used base
// point and two control points, the project's stations for one test, a laser-augmented receiver
// that records the configurations it is sent, and input helpers for combos, buttons and lists of
// the dialog that is up.
#pragma once

#include "dovrel/gnss/GPSWaits.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "morvath/StdTransform.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "project/SorvikTransmitterParams.h"
#include "testsupport/ModalScript.h"
#include "zentha/Ellipsoid.h"

#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace sorviktxtest {

// A calibrated site with the points "Base" (the one the calibration uses), "CP1" and "CP2", and
// the project's station list of the test; both come back as they were after it.
class ScopedSite {
public:
  // The stations are made by `stations` once the calibration is in place (their positions are
  // those of calibration points).
  using StationMaker = std::function<std::vector<CSorvikTransmitterParams>()>;
  explicit ScopedSite(const StationMaker& stations = {}, bool calibrated = true)
      : m_transforms(std::make_unique<Transforms>()), m_transform(m_transforms->calibrated),
        m_uncalibrated(m_transforms->uncalibrated)
  {
    CSiteParameters* site = CSiteParameters::Instance();
    m_previous = site->Localization();
    m_previousStations = site->m_pProject->SorvikStationData();
    Add(L"Base", {1000.0, 2000.0, 30.0}, CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84);
    Add(L"CP1", {1010.0, 2005.0, 31.0}, 0);
    Add(L"CP2", {990.0, 2020.0, 29.5}, 0);
    if (calibrated)
      m_transform.SetDefaultScaleAndRotation(1.0, 0.0);
    site->SetLocalization(calibrated ? m_transform : m_uncalibrated);
    site->m_pProject->SetSorvikStationData(stations ? stations() : std::vector<CSorvikTransmitterParams>{});
    site->m_pProject->SetModifiedFlag(0);
  }
  ~ScopedSite()
  {
    CSiteParameters* site = CSiteParameters::Instance();
    site->m_pProject->SetSorvikStationData(m_previousStations);
    if (m_previous)
      site->SetLocalization(*m_previous);
    Retire(std::move(m_transforms));
  }
  ScopedSite(const ScopedSite&) = delete;
  ScopedSite& operator=(const ScopedSite&) = delete;

  static std::vector<CSorvikTransmitterParams>& Stations() { return *sorvik_ui::Stations(); }

private:
  void Add(const wchar_t* name, geo_nee local, std::uint32_t flags)
  {
    morvath_CalibrationPoint point{};
    std::wcsncpy(point.name, name, 32);
    point.wgs84 = {47.37 * std::numbers::pi / 180.0, 8.54 * std::numbers::pi / 180.0, 450.0};
    point.local = local;
    point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    point.hResidual = point.vResidual = GEO_UNSET;
    point.flags = flags;
    morvath_Error error{};
    m_transform.AddPoint(&point, &error);
    // The uncalibrated site lists the same points, none of them used.
    point.flags = 0;
    m_uncalibrated.AddPoint(&point, &error);
  }

  struct Transforms {
    jp_Calvoro::CStdTransform calibrated;
    jp_Calvoro::CStdTransform uncalibrated;
  };
  // The site hands its transform out by reference, as the program's project does for as long
  // as the program runs: a receiver's read thread that is still in a position pass when the
  // test's site goes keeps working on it. So the transforms are kept, not freed, until the test
  // program ends.
  static void Retire(std::unique_ptr<Transforms> transforms)
  {
    static std::mutex lock;
    static std::vector<std::unique_ptr<Transforms>> retired;
    std::lock_guard guard(lock);
    retired.push_back(std::move(transforms));
  }

  std::unique_ptr<Transforms> m_transforms;
  jp_Calvoro::CStdTransform& m_transform;
  jp_Calvoro::CStdTransform& m_uncalibrated;
  jp_Calvoro::CStdTransform* m_previous = nullptr;
  std::vector<CSorvikTransmitterParams> m_previousStations;
};

// A station named `serial`, set up on `channel` (0: on none) over calibration point `point`
// (-1: no position) with the given height and measured-to.
inline CSorvikTransmitterParams Station(const wchar_t* serial, int channel, int point, double height = 1.5,
                                        int slant = 0)
{
  CSorvikTransmitterParams s;
  s.m_name = serial;
  s.m_stationSetUp = channel > 0 ? 1 : 0;
  s.m_channel = channel > 0 ? channel : -1;
  if (point >= 0)
    sorvik_ui::SetPosition(s, sorvik_ui::CalibrationPointPosition(point));
  s.m_measuredHeight = height;
  s.m_slantHeight = slant;
  return s;
}

// The waits of a receiver simulator: no receiver stands behind its port, so a command that goes
// past the simulator (its close's port command) fails its sends or is never answered; the pause
// between sends and the answer time-outs are cut to a millisecond.
inline GPSWaits UnansweredWaits()
{
  GPSWaits waits;
  waits.SendRetryPause = 1;
  waits.CommandTimeout = 1;
  waits.ConfigureTimeout = 1;
  return waits;
}

// A machine file with one receiver record on a serial port at 115200 baud.
inline std::unique_ptr<CXMLMachineFile> ReceiverFile(int port)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(XMLMachine{});
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Comms.ConnectionType = L"Serial Cable";
  gps.Comms.ComPortNum = static_cast<BYTE>(port);
  gps.Comms.BaudRate = {};
  gps.Comms.BaudRate[0] = 115200;
  gps.Comms.BaudRateIndex = 0;
  file->CreateRecord(gps);
  return file;
}

// A laser-augmented receiver that records each configuration with the project's stations of
// that moment, as connected as the test says, with fast positioning always answering.
class RecordingPzGPS : public CpzGPS {
public:
  RecordingPzGPS(CXMLMachineFile& file)
      : CGPS(L"Body", file, nullptr, &CpzGPS::CreateButton), CpzGPS(L"Body", file, nullptr)
  {
  }
  ~RecordingPzGPS() override { StopUpdateThreads(); }

  struct Upload {
    std::vector<CSorvikTransmitterParams> stations;
    bool withTransmitters;
  };
  bool SetSorvikRover(CSorvikReceiverParams*, double, double, bool viaPipe, bool) override
  {
    uploads.push_back(Upload{ScopedSite::Stations(), viaPipe});
    return accept;
  }
  bool CommsConnected() override { return connected; }
  bool CloseComms() override
  {
    ++closes;
    connected = false;
    return true;
  }
  bool FastPositioningActive() override { return fast; }
  bool StopFastPositioning() override { return true; }
  bool StartFastPositioning() override { return true; }

  std::vector<Upload> uploads;
  bool connected = true;
  bool accept = true;
  bool fast = false;
  int closes = 0;
};

// The dialog fixture with metric distances, as the texts of the tests are written.
class TxDialogFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }
};

inline HWND Active()
{
  return ::GetActiveWindow();
}

// A click pumped at once: a dialog it opens runs inside the step, and the script's next step
// drives that one.
inline void ClickCentre(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  dlgtest::Click(window, r.right / 2, r.bottom / 2);
}

// Closes the on-screen keypad that is up with `text` (the keypad's own keys are its tests').
inline void KeypadAnswers(const wchar_t* text)
{
  ::SetDlgItemTextW(::GetActiveWindow(), IDC_KEYPAD_EDIT, text);
  ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
}

// The visible window with control id `id` among the children of `dialog` (a text button laid
// over a template control shares its id).
inline HWND VisibleItem(HWND dialog, UINT id)
{
  for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
      return w;
  return nullptr;
}

inline void Press(HWND dialog, UINT id)
{
  HWND button = VisibleItem(dialog, id);
  EXPECT_NE(button, nullptr) << "no visible control " << id;
  if (button)
    ClickCentre(button);
}

// Moves a dropped list to entry `item` by the arrow keys, from the entry chosen before (the
// first with none). Not by Home: the bitmap dialogs take a screen capture of it, a file of the
// whole screen in the temporary folder each time.
inline void MoveDroppedTo(HWND combo, int item)
{
  auto at = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (at < 0) {
    dlgtest::Key(VK_UP);
    at = 0;
  }
  for (; at < item; ++at)
    dlgtest::Key(VK_DOWN);
  for (; at > item; --at)
    dlgtest::Key(VK_UP);
}

// Chooses entry `item` of a drop-down list with the mouse and keys: a click drops the list, the
// arrow keys move in it, and F4 closes it on the entry (Return would go to the dialog's default
// button).
inline void Pick(HWND dialog, UINT id, int item)
{
  HWND combo = ::GetDlgItem(dialog, static_cast<int>(id));
  ASSERT_NE(combo, nullptr);
  ClickCentre(combo);
  MoveDroppedTo(combo, item);
  dlgtest::Key(VK_F4);
}

inline std::wstring Chosen(HWND dialog, UINT id)
{
  auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(dialog, static_cast<int>(id))));
  const int item = combo->GetCurSel();
  if (item == CB_ERR)
    return L"(none)";
  CString text;
  combo->GetLBText(item, text);
  return text.GetString();
}

// Clicks row `row` of a report list.
inline void ClickRow(CListCtrl& list, int row)
{
  CRect r;
  ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS));
  dlgtest::Click(list.m_hWnd, r.left + 10, (r.top + r.bottom) / 2);
}

inline std::vector<std::wstring> Row(CListCtrl& list, int row, int columns)
{
  std::vector<std::wstring> cells;
  for (int c = 0; c < columns; ++c)
    cells.emplace_back(list.GetItemText(row, c).GetString());
  return cells;
}

} // namespace sorviktxtest

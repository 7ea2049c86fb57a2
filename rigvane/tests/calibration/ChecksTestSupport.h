// What the blade wear check, dual sensor calibration and position check tests share: a machine
// whose points of interest hang a fixed drop under its primary sensor, a position sensor whose
// connection, live position and static observation the test sets and which keeps what it was
// asked to observe, and the dialog fixture (headless screen, message boxes answered by the test)
// with units in metres.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/views/TopoPointDetailsDlg.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace checkstest {

using sorviktxtest::ClickCentre;
using sorviktxtest::Press;

inline constexpr double kUnset = 2e-308;
inline constexpr double kTight = 1e-9;

// A sensor whose answers the test sets. Its live position carries its elevation bias, as every
// sensor's does.
class CheckSensor : public CNoPositionSensor {
public:
  // A connect attempt's thread, which calls this object's overrides, has ended before they go:
  // the base class reaps it only after this class is gone.
  ~CheckSensor() override { WaitForConnectThread(); }
  struct Request {
    int count;
    double horizontal;
    double vertical;
    bool reduce;
    bool move;
  };
  bool CommsConnected() override { return connected; }
  bool GetPosition(CGeoPoint& out) override
  {
    if (!connected || !position)
      return false;
    out = *position;
    out.AdjustGridElevation(ElevationBias());
    return true;
  }
  int RequiredStaticMeasurementCount() override { return 4; }
  double MaxAllowableStaticHorzPrecisions() override { return 0.02; }
  double MaxAllowableStaticVertPrecisions() override { return 0.03; }
  bool MakeObservation(SensorObservation& observation) override
  {
    requests.push_back({observation.requiredCount, observation.maxHorizontalPrecision,
                        observation.maxVerticalPrecision, observation.reduceBySensorHeight,
                        observation.moveToPrimaryPOI});
    if (!observed)
      return false;
    observation.point = *observed;
    return true;
  }

  bool connected = true;
  std::optional<CGeoPoint> position, observed;
  std::vector<Request> requests;
};

// A machine whose listed points of interest sit `drop` metres straight under the primary sensor,
// on a level machine facing north. It keeps the primary points it is given.
class CheckMachine : public rigvanetest::RecordingMachine {
public:
  explicit CheckMachine(CXMLMachineFile& file) : RecordingMachine(L"Test", file) {}

  using CMachine::GetPOINames;
  PointOfInterestName GetPOINames(PointOfInterestType, std::vector<PointOfInterestName>& list) override
  {
    list = points;
    return primary;
  }
  bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid) override
  {
    if (!Listed(implement, name))
      return false;
    if (!grid) {
      point.SetGrid(0.0, 0.0, -drop);
      return true;
    }
    CGeoPoint sensor;
    if (!PrimarySensor()->GetPosition(sensor))
      return false;
    point.SetGrid(sensor.Northing(), sensor.Easting(), sensor.Elevation() - drop);
    return true;
  }
  void SetPrimaryPOI(PointOfInterestType type, const CString& point, const CString& implement) override
  {
    primaries.push_back({static_cast<int>(type), PointOfInterestName{implement, point}});
  }

  bool Listed(const CString& implement, const CString& name) const
  {
    for (const PointOfInterestName& p : points)
      if (p.implementName == implement && p.poiName == name)
        return true;
    return false;
  }

  // The point details dialog the machine hands out when set (the machine's own otherwise), and
  // the results the dialogs it handed out were ended with.
  std::function<CTopoPointDetailsDlg*(CWnd*)> details;
  std::vector<unsigned> detailsEnded;
  bool GetTopoPointDetailsDialog(CTopoPointDetailsDlg** out, CWnd* parent, unsigned id) override
  {
    if (!details)
      return RecordingMachine::GetTopoPointDetailsDialog(out, parent, id);
    *out = details(parent);
    return *out != nullptr;
  }
  void EndTopoPointDetailsDialog(CTopoPointDetailsDlg* dialog, unsigned result) override
  {
    detailsEnded.push_back(result);
    RecordingMachine::EndTopoPointDetailsDialog(dialog, result);
  }

  std::vector<PointOfInterestName> points{{L"Blade", L"Implement Left"}, {L"Blade", L"Implement Right"}, {L"", L"Cab"}};
  PointOfInterestName primary{L"Blade", L"Implement Right"};
  double drop = 2.0;
  std::vector<std::pair<int, PointOfInterestName>> primaries;
};

class ChecksFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetHorizontalDistance(hdist_Meters);
    units->SetVerticalDistance(vdist_Meters);
    units->SetLength(length_Meters);
    units->SetGrade(grade_Percent);
    units->SetCoords(coords_NEE);
    file = rigvanetest::PlainMachineFile();
    machine = std::make_unique<CheckMachine>(*file);
    machine->AddPositionSensor(&sensor, true);
  }
  void TearDown() override
  {
    machine.reset();
    DialogsFixture::TearDown();
  }
  static std::wstring ItemText(CWnd& dlg, UINT id) { return Text(Item(dlg, id)); }
  // Types `text` into an edit of the dialog, replacing what it held (an empty text clears it).
  static void Enter(CWnd& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = Item(dlg, id);
    ClickCentre(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    if (*text)
      Type(text);
    else
      dlgtest::Key(VK_DELETE);
  }
  // The live refresh tick.
  static void Tick(CWnd& dlg)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, 69, 0);
    dlgtest::Pump();
  }
  // The value an edit shows, read back in metres (unset when it shows nothing).
  static double Shown(CWnd& dlg, UINT id)
  {
    const std::wstring text = ItemText(dlg, id);
    if (text.empty())
      return kUnset;
    return CQuantityUnits::Instance()->VDistanceToMetres(std::wcstod(text.c_str(), nullptr));
  }

  CheckSensor sensor; // outlives the machine
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CheckMachine> machine;
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

} // namespace checkstest

// CAsphaltCompactor: an asphalt compacting roller. It tracks six quantities of the compacted mat
// (stiffness, temperature, speed, frequency, amplitude, direction) from the sensor hub's
// compaction sensor and the GNSS receiver, keeps for each the last good reading and an
// exponentially smoothed value, checks the smoothed value against the machine file's bounds and
// hands the values to the density displays, the site record and the position log.
//
// Threads: the compaction sensor signals the data and status events, which the machine's event
// thread turns into EventOccurred; the position pass calls OnPositionSensorChange on the same
// thread. The model lock guards the compactor record and the sensor reading (EventOccurred
// against UpdateParametersFromXML and BuildXML); the display lock guards the density indicator
// and overview pointers and every call into them. Lock order: model lock, then display lock.
#pragma once

#include "pemrin/XMLAsphaltCompactorFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class AsphaltCompactorSensorSimulator;
class CAsphaltCompactorButton;
class CGPSElevationControlButton;
class CRedUruvoformation;
class CAsphaltCompactorReverseSwitch;
class CCompactorDrum;
class CDensityIndicatorButton;
class CWheels;
class CDensityOverviewRenderer;

namespace vendrak {
class CAsphaltCompactionSensor;
}

// The bounds test of one quantity's record: in range without bounds; out of range below an
// enabled lower bound or above an enabled upper bound, compared by magnitude with the
// absolute-value switch.
bool AsphaltCompactorInRange(const XMLAsphaltCompactorQuantity& record, double value);

class CAsphaltCompactor : public CMachine {
public:
  // One tracked quantity: the last good reading and the smoothed good readings.
  struct ValueTrackerBase {
    virtual ~ValueTrackerBase() = default;
    bool supported = false; // the source reports this quantity
    bool valid = false;     // the last reading was valid
    bool good = false;      // supported and valid at the last reading
    bool notify = true;     // the change operation runs only while set (set at every reading)
    double value = 0.0;     // the last good reading
    double smoothed = 0.0;  // (1 - weight) * smoothed + weight * reading, over good readings
    double weight = 0.1;
  };
  template <int N> struct ValueTracker : ValueTrackerBase {
  };

  // The machine built from its file: smoothing weight 0.1 for every quantity.
  CAsphaltCompactor(const CString& name, CXMLMachineFile& file);
  // The bare model (a prototype, or the mirror of a site machine): no sensors, drums or
  // propulsion; smoothing weight 0.3 for all but speed (0.1).
  CAsphaltCompactor();
  ~CAsphaltCompactor() override;

  static CString StaticIdentifier() { return L"Compacting Roller"; }
  static constexpr UINT kStringId = 13112;
  static constexpr UINT kMenuIconId = 13045;
  // The compaction sensor's node on the sensor hub.
  static constexpr unsigned kCompactionSensorNode = 200;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }

  bool CanUseGPS() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool CanMoveElevationControlPoint() override { return false; }
  bool CanDoElevationGuidance() override { return false; }
  bool BladeControlInUse() override { return false; }
  // True unless the machine's sensor input is "None".
  bool CanUseDensitySensors() override;

  // The antenna page, the receiver's connection page (without an options page, or for the
  // "Generic" position input), its precisions page, its radio page (with an options page, for a
  // position input other than the hub's and a receiver that has a radio), then the units and
  // extents page and the display pages of the button and of the overlay entries.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The compactor's options page with its lists: position inputs "Hublen", "Dostrel" and
  // "Dostrel-UHF/SS"; sensor inputs "None", "Dostrel-SLR4" and the hub ("Vendrak", which the
  // compaction sensor needs); the control interface "None"; the hub's sensor input is not
  // offered with "Hublen" or "Dostrel-UHF/SS".
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  // The receiver's button: a new CAsphaltCompactorAdjustDlg on the receiver and the first drum,
  // with the machine's sensor-adjust flag set; EndSensorAdjust with that dialog deletes it and
  // clears the flag. Other buttons and dialogs take the machine's way.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                             unsigned dialogId) override;
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;
  // One combination (13025, "3D") of the receiver's button; the default when none is set yet.
  void PopulateSensorButtonList() override;
  static constexpr unsigned kComboReceiver = 13025;
  // One shape (word 16): the first drum's left and right edges; false without a drum or an edge.
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool flag) override;

  // The seven drawing outlines in the machine's frame: the drums and the frame in plan (fitted
  // to the first drum's width and sensor offsets), the drums and the body in profile (fitted to
  // the body length). Empty without a drum.
  enum Outline : int {
    kPlanFirstDrumOutline,
    kPlanSecondDrumOutline,
    kPlanFrameOutline,
    kProfileFirstDrumOutline,
    kProfileSecondDrumOutline,
    kProfileFrontBodyOutline,
    kProfileRearBodyOutline,
    kOutlineCount
  };
  void CreateDrawingPolys() override;
  std::vector<CGeoPoint> DrawingOutline(int index);
  // The views (UI thread): in plan the drums and the frame, with the cross-hair at the primary
  // point of interest only under render flag bit 1; in profile the drums, the body and that
  // cross-hair; in section the first drum seen along the machine, half its width high. Nothing
  // without a drum.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;

  // The receiver becomes a GNSS simulator built from the model's own file, starting at the grid
  // origin, and the compaction sensor a simulated one that the position passes advance (a hub
  // sensor stays the hub factory's). There is no way back within the model's life.
  bool StartSimulator() override;
  // The clock and tick of the GNSS simulator that StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // The machine heading after a position change, with the first drum standing for the implement.
  // Reversing comes, first rule that applies, from a position sensor that tells it where the
  // reverse switch leaves it to the sensor; from an installed reverse switch (or the switch
  // inputs) for a direct heading while the switch is followed; from the simulator; else, for a
  // direct heading, it toggles whenever the travelled bearing turns by more than the threshold.
  // While reversing under a switch or a turn, the heading is turned half a circle.
  void CalcHeading(double minimumMove) override;
  // The turn of the travelled bearing that toggles reversing (radians, default pi/2) and whether
  // an installed reverse switch is followed (above 0, the default 1).
  void SetReversingSettings(double turnThreshold, double switchFollow);

  // Persistence: the base records, then the sensor hub record and the compactor record.
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // Event thread.
  void EventOccurred(HANDLE event) override;
  void OnPositionSensorChange() override;

  // Displays, site record and position log. The density indicator is no sensor button: the
  // machine's slot taking a sensor button keeps nothing, the typed setter stores the indicator
  // and hands it the stiffness record.
  void SetDensityIndicatorButton(CSensorButton* button) override;
  void SetDensityIndicatorButton(CDensityIndicatorButton* button);
  // The machine's answer; the compactor's status button among them is kept and given the record.
  CSensorButton* FindSensorButton(const SensorButtonID& id) override;
  CDensityOverviewRenderer* GetDensityOverviewRenderer() override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override;
  void OnDoMachineLogging(mblog_Position* record) override;
  void EncodeLogAngles(mblog_Position* record, WORD values[5]) override;
  void DecodeLogAngles(mblog_Position* record, const WORD values[5]) override;

  // The change operations: position and heading do nothing; the others show the quantity's
  // smoothed value (their argument is not used); direction sets the reverse switch's state.
  virtual void OnPositionChange(const CGeoPoint& position);
  virtual void OnHeadingChange(double heading);
  virtual void OnSpeedChange(double speed);
  virtual void OnDirectionChange(bool reverse);
  virtual void OnDensityChange(double density);
  virtual void OnTemperatureChange(double temperature);
  virtual void OnFrequencyChange(double frequency);
  virtual void OnAmplitudeChange(double amplitude);

  // The default compactor record: quantities 1 to 5 with their units, the button entries
  // Stiffness, Temperature, Speed (enabled), Frequency, Amplitude, Direction and the same
  // overlay entries, all disabled.
  virtual void InitializeAsphaltCompactorXML();
  virtual void InitializeUnits(XMLAsphaltCompactor& record);
  // Reads the compactor record (the default one when it is missing or has no entries), keeps the
  // overview only while there are overlay entries, and installs a new reverse switch that keeps
  // the previous installed switch's state.
  virtual void DoUpdate(CXMLMachineFile& file);

  // The stiffness record's display range; setting it marks the record as carrying one and saves
  // the machine.
  double GetDensityIndicatorDisplayRange();
  void SetDensityIndicatorDisplayRange(double range);

  // Read access for the displays and the diagnostics.
  XMLAsphaltCompactor CompactorRecord();
  const XMLVendrak& SensorHubRecord() const { return m_hubRecord; }
  // The tracker of quantity 1 to 6 (null for another number).
  const ValueTrackerBase* Tracker(int quantity) const;
  HANDLE DataEvent() const { return m_dataEvent; }
  HANDLE StatusEvent() const { return m_statusEvent; }
  vendrak::CAsphaltCompactionSensor* CompactionSensor() const { return m_compactionSensor; }

protected:
  friend class CMachineFactory;

  // The one update path of tracker N: the displays get the flags, then the tracker stores them
  // and, for a good reading, the value and the new smoothed value. A value that is not a finite
  // number is not valid. Nothing without tracker N.
  template <int N> void UpdateTracker(double value, bool valid, bool supported);
  template <int N> void SetQuantityValid(bool valid);
  template <int N> void SetQuantitySupported(bool supported);
  template <int N> void ShowQuantityValue(double value);
  template <int N> bool QuantityInRange(double value);

  // The five site and log values in order stiffness, temperature, frequency, amplitude, speed:
  // the last good value of a supported and valid tracker, else -1.
  void CompactionValues(float values[5]) const;

  // The receivers' button factory: the compactor's status button, judging the fix as an SBAS
  // receiver's or an RTK receiver's.
  std::function<CGPSElevationControlButton*(CRedUruvoformation*, CWnd*, UINT)>
  CompactorButtonFactory(bool sbas = false);
  // The status button the receiver asks for (UI thread).
  virtual CAsphaltCompactorButton* MakeCompactorButton(CWnd* parent, UINT id);

  // Takes a compaction sensor; `owned` when the model deletes it (the simulator's). The events
  // are handed to the sensor.
  void SetCompactionSensor(vendrak::CAsphaltCompactionSensor* sensor, bool owned);

  CPositionSensor* m_positionSensor = nullptr;
  AsphaltCompactorSensorSimulator* m_sensorSimulator = nullptr; // owned as the compaction sensor
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  CCompactorDrum* m_firstDrum = nullptr;
  CCompactorDrum* m_secondDrum = nullptr;
  CWheels* m_wheels = nullptr;
  XMLVendrak m_hubRecord;
  XMLAsphaltCompactor m_compactorRecord; // under m_modelLock
  HANDLE m_dataEvent = nullptr;
  HANDLE m_statusEvent = nullptr;
  vendrak::CAsphaltCompactionSensor* m_compactionSensor = nullptr;
  bool m_compactionSensorOwned = false;
  CAsphaltCompactorReverseSwitch* m_compactorReverseSwitch = nullptr; // the base owns it
  CCriticalSection m_modelLock;
  CCriticalSection m_displayLock;
  CSensorAdjustDlg* m_adjustDialog = nullptr;            // the receiver's open dialog (UI thread), owned
  CAsphaltCompactorButton* m_compactorButton = nullptr;  // under m_displayLock
  CDensityIndicatorButton* m_densityIndicator = nullptr; // under m_displayLock
  std::unique_ptr<CDensityOverviewRenderer> m_densityOverview; // under m_displayLock
  std::map<int, std::unique_ptr<ValueTrackerBase>> m_trackers;
  // Reversing settings (under m_positionLock) and the travelled bearing at the last heading pass
  // (event thread), this machine's own.
  double m_reversingTurnThreshold = 1.5707963267948966;
  double m_switchFollow = 1.0;
  double m_lastBodyHeading = 2e-308;
  std::mutex m_outlineLock; // the outlines: built on the UI thread, drawn by the views
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines;

private:
  // Copies of the body frame and the first drum's frame, taken under the machine lock.
  void DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum);
  // A copy of the seven outlines, taken under their lock.
  std::array<std::vector<CGeoPoint>, kOutlineCount> Outlines();
  void CreateTrackers(double weight, double speedWeight);
  void CreateEvents();
  // Deletes what the model owns and puts the machine's null objects back.
  void ReleaseParts();
};

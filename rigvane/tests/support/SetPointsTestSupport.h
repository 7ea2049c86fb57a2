// What the set-point and light-bar tests of the machine share: an implement and a propulsion
// that record what they are handed and told, a 2D elevation sensor and a position sensor whose
// travel and offsets a test sets, a machine whose sides a test scripts (its set-point
// operations are the base's), and the names of the sounds the machine plays.
#pragma once

#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/AudioReporter.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/WaveSound.h"
#include "platform/base/Module.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace rigvanetest {

// An implement that logs the light-bar calls it gets ("left", "right", "slope", "heading",
// "mainfall", "cutfill" with the bar; "remove", "off elevation", "off slope", "off mainfall"
// without) and keeps the fixed cross slope, its use and the elevation differences per mount.
class SetPointImplement : public GuidanceImplement {
public:
  struct Call {
    std::string what;
    ILightBar* bar = nullptr;
    bool operator==(const Call&) const = default;
  };
  explicit SetPointImplement(CXMLMachineFile& file) : GuidanceImplement(file, 3.0) {}

  bool FixedCrossSlopeInUse() override { return fixedInUse.load(); }
  double GetFixedCrossSlope(bool) override { return fixed.load(); }
  void SetFixedCrossSlope(double slope) override
  {
    fixed.store(slope);
    fixedSets.fetch_add(1);
  }
  double GetElevation(SensorMountPoint mount) override
  {
    const auto found = elevations.find(static_cast<int>(mount));
    return found == elevations.end() ? 0.0 : found->second;
  }

  void RemoveLightBars() override { Log("remove", nullptr); }
  void AddLeftLightBar(ILightBar* bar) override { Log("left", bar); }
  void AddRightLightBar(ILightBar* bar) override { Log("right", bar); }
  void AddSlopeLightBar(ILightBar* bar) override { Log("slope", bar); }
  void AddHeadingLightBar(ILightBar* bar) override { Log("heading", bar); }
  void AddMainfallLightBar(ILightBar* bar) override { Log("mainfall", bar); }
  void AddCutFillLightBar(ILightBar* bar) override { Log("cutfill", bar); }
  void TurnOffElevationLightBars() override { Log("off elevation", nullptr); }
  void TurnOffSlopeLightBars() override { Log("off slope", nullptr); }
  void TurnOffMainfallLightBars() override { Log("off mainfall", nullptr); }

  void Log(const char* what, ILightBar* bar)
  {
    std::lock_guard<std::mutex> hold(lock);
    calls.push_back({what, bar});
    if (shared)
      shared->push_back({std::string("implement ") + what, bar});
  }

  std::atomic<bool> fixedInUse{true};
  std::atomic<double> fixed{0.0};
  std::atomic<int> fixedSets{0};
  std::map<int, double> elevations; // by mount point
  std::mutex lock;
  std::vector<Call> calls;             // under lock
  std::vector<Call>* shared = nullptr; // one log of the implement's and the propulsion's calls
};

// A propulsion that logs its light-bar calls ("remove", "steering", "off") and whose travel
// against the stationing a test sets.
class SetPointPropulsion : public CNoPropulsion {
public:
  explicit SetPointPropulsion(CXMLMachineFile& file) : CNoPropulsion(file) {}
  void RemoveLightBars() override { Log("remove", nullptr); }
  void AddSteeringLightBar(ILightBar* bar) override { Log("steering", bar); }
  void TurnOffLightBars() override { Log("off", nullptr); }
  void SetAgainstStationing(bool against) { m_againstStationing = against; }
  void Log(const char* what, ILightBar* bar)
  {
    if (shared)
      shared->push_back({std::string("propulsion ") + what, bar});
  }
  std::vector<SetPointImplement::Call>* shared = nullptr;
};

// A 2D elevation sensor whose travel, mast, thickness mode and offsets a test sets; DoMatch
// takes `matchOffset` as the elevation offset, a preset's offset is recorded.
class SetPoint2DSensor : public C2DElevationSensor {
public:
  explicit SetPoint2DSensor(int mount) : C2DElevationSensor(L"SetPoint", static_cast<SensorMountPoint>(mount))
  {
  }
  bool ElevationAtMax() override { return atMax.load(); }
  bool ElevationAtMin() override { return atMin.load(); }
  bool MastMovable() override { return movable.load(); }
  bool ThicknessMode() override { return thickness.load(); }
  double ElevationOffset(bool) override { return offset.load(); }
  bool SetElevationOffsetDirect(double value) override
  {
    offset.store(value);
    return true;
  }
  bool SetDisplayElevationOffset(double value) override
  {
    display.store(value);
    return true;
  }
  double DisplayElevationOffset() override { return display.load(); }
  bool DoMatch() override
  {
    matches.fetch_add(1);
    offset.store(matchOffset.load());
    return true;
  }
  bool SetElevationOffset(double value, bool) override
  {
    presetOffsets.fetch_add(1);
    offset.store(value);
    return true;
  }
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  CString Identifier() const override { return L"SetPoint"; }
  void BuildXML(CXMLMachineFile&) override {}
  UINT StringID() const override { return 0; }

  std::atomic<bool> atMax{false}, atMin{false}, movable{false}, thickness{false};
  std::atomic<double> offset{0.0}, display{0.0}, matchOffset{0.0};
  std::atomic<int> matches{0}, presetOffsets{0};
};

// A position sensor whose additional elevation offset follows what it is set to. Each mount
// point has its own mount name, so an offset the implement shares among the sensors of one mount
// stays with the sensor it was given to.
class SetPointPositionSensor : public ScriptedPositionSensor {
public:
  explicit SetPointPositionSensor(int mount = 5) : ScriptedPositionSensor(mount)
  {
    m_strMountedOn.Format(L"Mount %d", mount);
  }
  bool SetElevationOffset(double value) override
  {
    offsetSets.fetch_add(1);
    offset.store(value);
    return true;
  }
  double AdditionalElevationOffset() override { return offset.load(); }
  std::atomic<double> offset{0.0};
  std::atomic<int> offsetSets{0};
};

// A machine whose side predicates and single-point answer a test sets; its set-point, survey,
// knob, preset and light-bar operations are the base's. Saves are counted and go on to the
// base (which writes the machine file once a path is given).
class SetPointMachine : public CMachine {
public:
  SetPointMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}
  ~SetPointMachine() override
  {
    ShutDownEventThread(false);
    m_implement = m_noImplement;
    m_propulsion = m_noPropulsion;
    m_primarySensor = m_noPositionSensor;
    m_secondarySensor = m_noPositionSensor;
    if (m_noMainSlopeSensorBackup)
      m_bodyMainSlopeSensor = m_noMainSlopeSensorBackup;
    m_switchStates = nullptr;
    m_positionSensors.clear();
    m_2DElevationSensors.clear();
    CSingleLock lock(&m_lightBarLock, TRUE);
    m_lightBars.clear();
  }

  CString Identifier() const override { return L"SetPoint Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }
  // The passes would move the sensors the tests script: the event thread only handles switches.
  void CalcMainCrossSlope(CGeoPoint&) override {}
  void CalcMainCrossSlope2D(CGeoPoint&) override {}
  bool CalcControlData() override { return false; }
  void DoVeskLogging() override {}

  bool SaveXML(bool reapply) override
  {
    saves.fetch_add(1);
    return CMachine::SaveXML(reapply);
  }
  bool SinglePointImplement() override { return singlePoint; }
  // The sides: the flags below, or with `baseSides` the machine's own, which follow the
  // current combination.
  bool SlopeOnLeft() override { return baseSides ? CMachine::SlopeOnLeft() : slope2DLeft || slope3DLeft; }
  bool SlopeOnRight() override { return baseSides ? CMachine::SlopeOnRight() : slope2DRight || slope3DRight; }
  bool Slope2DOnLeft() override { return baseSides ? CMachine::Slope2DOnLeft() : slope2DLeft; }
  bool Slope2DOnRight() override { return baseSides ? CMachine::Slope2DOnRight() : slope2DRight; }
  bool Slope3DOnLeft() override { return baseSides ? CMachine::Slope3DOnLeft() : slope3DLeft; }
  bool Slope3DOnRight() override { return baseSides ? CMachine::Slope3DOnRight() : slope3DRight; }
  bool Elevation2DOnLeft() override { return baseSides ? CMachine::Elevation2DOnLeft() : elevation2DLeft; }
  bool Elevation2DOnRight() override { return baseSides ? CMachine::Elevation2DOnRight() : elevation2DRight; }
  bool ThicknessOnLeft() override { return thicknessLeft; }
  bool ThicknessOnRight() override { return thicknessRight; }
  bool Has3DSlope() override { return baseSides ? CMachine::Has3DSlope() : has3DSlope; }

  using CMachine::OffsetChange;
  using CMachine::OffsetChangePending;
  using CMachine::SaveXML;
  using CMachine::SetLightBarBrightness;
  using CMachine::True2PerpSlope;
  void SetImplement(CImplement* implement) { m_implement = implement; }
  void SetPropulsion(CPropulsion* propulsion) { m_propulsion = propulsion; }
  void SetPrimary(CPositionSensor* sensor)
  {
    m_primarySensor = sensor;
    m_positionSensors.push_back(sensor);
  }
  void SetSecondary(CPositionSensor* sensor) { m_secondarySensor = sensor; }
  void SetBodyMainSlopeSensor(CSlopeSensor* sensor)
  {
    m_noMainSlopeSensorBackup = m_bodyMainSlopeSensor;
    m_bodyMainSlopeSensor = sensor;
  }
  void Add2D(C2DElevationSensor* sensor) { m_2DElevationSensors.push_back(sensor); }
  void AddLightBar(ILightBar* bar, const CString& name)
  {
    LightBarEntry entry;
    entry.lightBar = bar;
    entry.settings.Name = name;
    CSingleLock lock(&m_lightBarLock, TRUE);
    m_lightBars.push_back(entry);
  }
  void SetCombination(unsigned combination) { m_currentCombination = combination; }
  unsigned Combination() const { return m_currentCombination; }
  PresetSetPoint& Preset(int index) { return m_presetSetPoints[index]; }
  void SetSwitches(CSwitchControlInterface* switches) { m_switchStates = switches; }

  std::atomic<int> saves{0};
  bool baseSides = false;
  bool singlePoint = false;
  bool slope2DLeft = false, slope2DRight = false, slope3DLeft = false, slope3DRight = false;
  bool elevation2DLeft = false, elevation2DRight = false;
  bool thicknessLeft = false, thicknessRight = false, has3DSlope = false;

private:
  CSlopeSensor* m_noMainSlopeSensorBackup = nullptr;
};

// A machine file in a folder of its own under the temporary folder, removed with the object,
// and read back as the machine saved it.
class SetPointsMachineFile {
public:
  explicit SetPointsMachineFile(const char* topic)
      : m_folder(std::filesystem::temp_directory_path() /
                 (std::string(topic) + "_" + std::to_string(::getpid())))
  {
    std::filesystem::create_directories(m_folder);
    path = CString((m_folder / "machine.xml").wstring().c_str());
  }
  ~SetPointsMachineFile() { std::filesystem::remove_all(m_folder); }
  SetPointsMachineFile(const SetPointsMachineFile&) = delete;
  SetPointsMachineFile& operator=(const SetPointsMachineFile&) = delete;

  // The saved file with the header of machine `name` selected (its records are read below it).
  std::unique_ptr<CXMLMachineFile> Read(XMLMachine* header = nullptr, const CString& name = L"Test") const
  {
    auto saved = std::make_unique<CXMLMachineFile>();
    EXPECT_TRUE(saved->ReadFromFile(path));
    XMLMachine read;
    read.Name = name;
    EXPECT_TRUE(saved->ExtractHeader(read, true));
    if (header)
      *header = read;
    return saved;
  }

  CString path;

private:
  std::filesystem::path m_folder;
};

// The names of the feedback and report sounds (by their samples), to tell the started sounds
// of a recording sink apart.
class SoundNames {
public:
  SoundNames()
  {
    const HMODULE library =
        platform::ModuleOfAddress(reinterpret_cast<const void*>(&CAudioReporter::Instance));
    for (const wchar_t* name : {L"BEEP", L"SUCCESS", L"SIREN"})
      if (HRSRC found = FindResourceW(library, name, L"WAVE")) {
        const void* data = LockResource(LoadResource(library, found));
        if (auto wave = platform::audio::ParseWave(data, SizeofResource(library, found)))
          m_names.emplace(wave->samples, name);
      }
  }
  std::vector<std::wstring> Of(const std::vector<platform::audio::WaveSound>& sounds) const
  {
    std::vector<std::wstring> names;
    for (const auto& sound : sounds) {
      const auto found = m_names.find(sound.samples);
      names.push_back(found == m_names.end() ? L"?" : found->second);
    }
    return names;
  }
  size_t Known() const { return m_names.size(); }

private:
  std::map<std::vector<BYTE>, std::wstring> m_names;
};

} // namespace rigvanetest

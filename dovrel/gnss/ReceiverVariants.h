// The receiver-mode variants of the GNSS receiver: their identities, which the machine files
// store and the sensor factory creates them by, and the few answers the machine models and
// dialogs ask of them. Each is a thin class over the receiver base (a virtual base, built by the
// most-derived class), which the receiver subsystem extends.
//   CpzGPS                      receiver with laser-transmitter aided height
//   CHalvexSBASGPS              receiver in SBAS mode
//   CHalvexCodeDifferentialGPS  receiver in code-differential mode
#pragma once

#include "dovrel/gnss/GPS.h"

#include <array>
#include <atomic>
#include <mutex>

constexpr UINT IDS_GPS_PZ = 15537;
constexpr UINT IDS_GPS_SBAS = 15054;
constexpr UINT IDS_GPS_CODE_DIFFERENTIAL = 15173;

class CpzGPS : public virtual CGPS {
public:
  static constexpr std::size_t kKeyTextSize = 64;

  CpzGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent);

  static CString StaticIdentifier() { return L"pzGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_PZ; }
  bool IsSorvikSensor() override { return true; }
  virtual bool GetSorvikOn() { return m_bSorvikOn.load(); }
  bool PZGPSOn() { return m_bSorvikOn.load(); }
  virtual void SetSorvikOn(bool on) { m_bSorvikOn.store(on); }
  bool CornerOfSorvikTx() const { return m_bCornerOfSorvikTx.load(); }
  // The values the receiver answered, as the handlers stored them.
  int Conservatism() const { return m_nConservatism.load(); }
  float TCOR() const { return m_fTCOR.load(); }
  bool CurrentOptionsReceived() const { return m_bCurrentOptions.load(); }
  std::array<char, kKeyTextSize> KeyText() const;

protected:
  void JGPS_GetSorvikConservatismHandler(int level) override { m_nConservatism.store(level); }
  void JGPS_GetSorvikTCORHandler(float value) override { m_fTCOR.store(value); }
  virtual void JGPS_GetCurrentOptionsHandler(bool received) { m_bCurrentOptions.store(received); }
  // The first 64 characters of the text; a shorter text is padded with zero characters.
  void JGPS_GetEncryptionKeyHandler(const char* text) override;

  std::atomic<bool> m_bSorvikOn{false};
  std::atomic<bool> m_bCornerOfSorvikTx{false};
  std::atomic<int> m_nConservatism{0};
  std::atomic<float> m_fTCOR{0.0f};
  std::atomic<bool> m_bCurrentOptions{false};
  mutable std::mutex m_keyLock;
  char m_szKeyText[kKeyTextSize] = {}; // under m_keyLock
};

// The answers the two code-correction modes share: the receiver drives no valves of its own but
// reports slope-valve control, and uses corrections.
class CCodeCorrectedGPS : public virtual CGPS {
public:
  CCodeCorrectedGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory,
                    AdjustmentDlgFactory adjustmentFactory);

  // The valve controller is ignored.
  void SetValveControlInterface(CValveControlInterface*) override {}
  bool HasElevationValveControl() override { return false; }
  bool HasSlopeValveControl() override { return true; }
  bool UsesDifferentialCorrections() override { return true; }
};

class CHalvexSBASGPS : public CCodeCorrectedGPS {
public:
  CHalvexSBASGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {},
                 AdjustmentDlgFactory adjustmentFactory = {});

  static CString StaticIdentifier() { return L"HalvexAugmentedGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_SBAS; }
  // The status button of a receiver with code corrections.
  static CGPSElevationControlButton* CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id);
  bool UsesSatelliteBasedDifferentialCorrections() override { return true; }
  bool NeedAPreciseFixForHeadingCalcs() override { return false; }

  // Positioning with satellite-based augmentation (SBASGPS.cpp): its own position-quality rule,
  // the basic binary message set whatever the model, and its own motion and output commands.
  bool PositionDataValid(CString& text, bool flag) override;
  using CGPS::PositionDataValid;
  bool CheckAcceptablePositionQuality() override;
  jgps_CommandType BinaryMessagingCommand() override { return 0x00B; }
  bool SetMotionRoving() override { return true; }
  bool SetMotionStatic() override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override;
  bool SetPositionOutput(bool output) override;
  UINT GetSetupMenuFlags() override;
  int GetControlMenuIDs(int first, std::vector<MenuTree>&) override { return first; }
  int GetToolMenuIDs(int first, std::vector<MenuTree>&) override { return first; }

protected:
  bool SetRoverMode() override;
};

class CHalvexCodeDifferentialGPS : public CCodeCorrectedGPS {
public:
  CHalvexCodeDifferentialGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                             ButtonFactory buttonFactory = {}, AdjustmentDlgFactory adjustmentFactory = {});

  static CString StaticIdentifier() { return L"HalvexCodeDifferentialGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_GPS_CODE_DIFFERENTIAL; }
  static CGPSElevationControlButton* CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id);
  bool UsesSatelliteBasedDifferentialCorrections() override { return false; }
};

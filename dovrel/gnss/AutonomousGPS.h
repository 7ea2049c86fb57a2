// CAutonomousGPS: what the two receivers without a receiver command language share -- the
// generic NMEA receiver and the built-in receiver fed by the geo-service program. They have no
// correction link and no configuration: their status button is the autonomous receiver's tile,
// their quality is bit 1 of the fix flags, their fast positioning cannot be switched on, and
// they report no base station, no satellites of their own and no receiver time.
//
// The receiver base is a virtual base, built by the most-derived class, so that a simulator of
// such a receiver shares one receiver object with the GNSS simulator.
#pragma once

#include "dovrel/gnss/GPS.h"

class CAutonomousGPS : public virtual CGPS {
public:
  CAutonomousGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {},
                 AdjustmentDlgFactory adjustmentFactory = {});
  // The connect and read threads end before this class's members go (they call its overrides).
  ~CAutonomousGPS() override { StopThreads(); }

  // A new status button each time (the earlier one is destroyed first): the factory's, else the
  // autonomous receiver's tile, showing the sensor's state.
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  // False with string 15212 without a calibrated site localization; otherwise whether the
  // sensor is connected with bit 1 of the fix flags set.
  bool PositionDataValid(CString& message, bool fixedSolution) override;
  using CGPS::PositionDataValid;
  // The position sensor's flags with 0x8000: 0x808000.
  UINT GetSetupMenuFlags() override;
  // The covariance becomes unset and fast positioning off; false.
  bool StartFastPositioning() override;
  bool StopFastPositioning() override { return true; }
  bool CheckAcceptablePositionQuality() override;
  bool NeedAPreciseFixForHeadingCalcs() override { return false; }
  // The stored receiver time; true only when it holds a time and the fix has bit 1.
  bool GetUTCTime(SYSTEMTIME& out) override;
  double PosDistanceToBase() override { return 2e-308; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return true; }
  void SetPosElevationMask(int) override {}
  // (0, 0, 0); false.
  bool GetBroadcastBasePosition(geo_llh& position) override;

protected:
  // The button's updates after it was made (and whenever the sensor's state is shown on it).
  void ShowStateOn(CGPSElevationControlButton& button);

  // The receiver time; nothing in this system sets it (under the position lock).
  bool m_bUTCTimeValid = false;
  SYSTEMTIME m_utcTime{};
};

// Machine-file records of controller settings stored under element names of their own: the
// multipliers and gains of outside controllers ("Multipliers", held by their "ControlInterface"
// element), the reverse switch ("ReverseSwitch"), the control box's PID settings ("Dostrel-PID"),
// valve outputs ("Dostrel-PLUS1" with one "VALVE" per output) and long-range link to a total
// station ("DOSTREL-TERVASC-LPS"), the sensor hub ("Vendrak"), an outside maker's machine model
// ("VAVO") and the undercarriage and blade of an outside dozer controller ("KomatsuAdvanced").
//
// Members bear the names of their XML elements.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

// Front and rear multipliers and gains of steering, cross-track and elevation control.
struct XMLMultipliers {
  double SteeringFront = 1000.0;
  double SteeringRear = 1000.0;
  double CrossTrackFront = 1000.0;
  double CrossTrackRear = 1000.0;
  double ElevationFront = 1000.0;
  double ElevationRear = 1000.0;
  double SteeringGainFront = 1.0;
  double SteeringGainRear = 1.0;
  double CrossTrackGainFront = 1.0;
  double CrossTrackGainRear = 1.0;
  double InRadiusCrossTrackGainFront = 1.0;
  double InRadiusCrossTrackGainRear = 1.0;
  double ElevationGainFront = 1.0;
  double ElevationGainRear = 1.0;
  bool operator==(const XMLMultipliers&) const = default;
};

// The switch that tells the system the machine is reversing.
struct XMLReverseSwitch {
  CString Type;    // the switch kind
  int ComPort = 0; // 0 or below: the switch has no port (and the file no "ComPort")
  bool operator==(const XMLReverseSwitch&) const = default;
};

// PID settings of the control box.
struct XMLDostrelPID {
  int kP = 0;
  int kI = 0;
  int kD = 0;
  int hysteresis = 0;
  bool operator==(const XMLDostrelPID&) const = default;
};

// The control box's valve outputs, one "VALVE" element per output in list order.
struct XMLDostrelPlus1 {
  struct ValveParameters {
    int Mode = 0;
    int PwmFreq = 0;
    int DitherFreq = 0;
    int DitherAmp = 0;
    int MaxCurrent = 0;
    int MinCurrent = 0; // kept by the control box only; the file does not hold it
    int ValveOffset = 0;
    bool operator==(const ValveParameters&) const = default;
  };
  std::vector<ValveParameters> Valves;
  bool operator==(const XMLDostrelPlus1&) const = default;
};

// The control box's long-range Bluetooth link to its total station. The pairing PIN is stored as
// plain text because the control box reads it so; it never goes into error texts.
struct XMLDostrelTervascLPS {
  CString MacAddress;
  CString Pin;
  bool operator==(const XMLDostrelTervascLPS&) const = default;
};

// The network address of the sensor hub.
struct XMLVendrak {
  // The hub's address for a machine whose file names none yet. Where the hub sits depends on how
  // the machine's network is laid out, so it is the setting "SensorHubAddress" of the key
  // Software\Halvex\Orvan\MachineNetwork, beside the network's other addresses; a missing or
  // empty value, or one that is no dotted IPv4 address, gives a typical machine network's
  // "192.168.100.1".
  static CString DefaultAddress();

  CString IpAddr;
  int TcpPort = 0;
  int UdpPort = 0;
  bool operator==(const XMLVendrak&) const = default;
};

// The model of an outside maker's machine that the file is set up for.
struct XMLJDID {
  CString Model;
  bool operator==(const XMLJDID&) const = default;
};

// Undercarriage and blade of an outside maker's dozer controller (metres).
struct XMLVodozori {
  // Two flags of the dozer setup that the file does not hold.
  bool UseDefaults = true;
  bool ShowGeometry = true;
  double IdlerLeftXPos = 0.0;
  double IdlerLeftYPos = 0.0;
  double IdlerLeftZPos = 0.0;
  double IdlerRightXPos = 0.0;
  double IdlerRightYPos = 0.0;
  double IdlerRightZPos = 0.0;
  double SprocketLeftXPos = 0.0;
  double SprocketLeftYPos = 0.0;
  double SprocketLeftZPos = 0.0;
  double SprocketRightXPos = 0.0;
  double SprocketRightYPos = 0.0;
  double SprocketRightZPos = 0.0;
  double IdlerToGroundLeftZ = 0.0;
  double IdlerToGroundRightZ = 0.0;
  double SprocketToGroundLeftZ = 0.0;
  double SprocketToGroundRightZ = 0.0;
  double CuttingEdgeLengthDefault = 2e-308;
  double CuttingEdgeLength = 2e-308;
  double TrackRollerLinkageHeightDefault = 2e-308;
  double TrackRollerLinkageHeight = 2e-308;
  double PitchingRodLengthDefault = 2e-308;
  double PitchingRodLength = 2e-308;
  double TrackShoeWidth = 0.5;
  bool DiggingMode = false;
  int BladeType = 0;
  int BladeLoad = 1;
  int CuttingMode = 0;
  bool operator==(const XMLVodozori&) const = default;
};

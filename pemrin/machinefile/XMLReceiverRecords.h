// Machine-file records of the position receivers of a machine: the GNSS receiver (XMLGPS) with
// its correction radio (XMLGNSSRadio), the robotic total station (XMLTotalStation) and the home
// angles of the machine-control total station (XMLKorvelmMC), and the Fenmarl laser receiver.
// The receivers are "PositionSensor" elements told apart by their "Name" and "Type".
//
// Members bear the names of their XML elements unless said otherwise. PINs and passwords are
// stored in clear, as the file format holds them; they never reach error texts.
#pragma once

#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"

#include <vector>

// The correction radio or modem of a GNSS receiver (element "GNSSRadio").
struct XMLGNSSRadio {
  CString RadioType = L"Halvex Digital UHF 2";
  int ComPortNum = 1;
  DWORD BaudRate = 115200;
  CString GSMModemPIN;
  CString GSMModemNumber; // empty: no GSM modem, and neither GSM child is written
  int UDPComPortNum = -1; // 0 or less: no UDP serial link, and neither UDP child is written
  WORD UDPPort = 0;
  CString CorrectionType = L"RTCM30";
  short BaseStationIndex = -1; // below 0: no multi-base set-up
  double MultiBaseTransition = 0.0;
  XMLIPModem IPModem;
  XMLSerialConnection Serial;
  bool operator==(const XMLGNSSRadio&) const = default;
};

// One GNSS receiver (element "PositionSensor").
struct XMLGPS {
  XMLGPS();

  CString Type = L"GPS";
  CString Name = L"Body";
  CString MountedOn = L"Body";
  XMLComms Comms;
  XMLComms AuxComms; // the auxiliary receiver, in the "AuxGPS" child element
  XMLGNSSRadio Radio;
  XMLGNSSAntenna Antenna;
  XMLGNSSAntenna SecondAntenna; // dual-antenna receivers; stored only when it has a name
  double MaxRovingHRMS = 0.06096;
  double MaxRovingVRMS = 0.09144;
  double MaxStaticHRMS = 0.03048;
  double MaxStaticVRMS = 0.06096;
  double MaxControlHRMS = 0.0305;
  double MaxControlVRMS = 0.0457;
  int AcceptablePrecision = 0;
  bool RoverCoopTracking = false;
  bool RoverMultipath = true;
  bool RoverGlonass = true;
  bool RoverBeidou = true;
  bool RoverGalileo = true;
  bool RoverQZSS = true;
  CString ReferenceStationManufacturer;
  CString BTTervascBasePin;
  int ReqStaticMeasurementCount = 3;
  int ReqControlMeasurementCount = 10;
  DWORD Flags = 0;
  double ElevationOffset = 0.0;
  int ElevationMask = 13;
  bool RazorivMode = false;
  int OstrevelPort = 3;
  double DualSlopeOffset = 0.0;
  // Set by the reader, never written: 2 when "Name" was present, plus 1 when "Type" was.
  DWORD PresentFields = 0;
  bool operator==(const XMLGPS&) const = default;
};

// A robotic total station guiding the machine (element "PositionSensor").
struct XMLTotalStation {
  CString Type; // written as "TotalStation" when empty
  CString Name;
  CString MountedOn = L"Pole";
  XMLComms Comms;
  double LastStationNorth = 0.0;
  double LastStationEast = 0.0;
  double LastStationElev = 0.0;
  double LastHi = 0.0;
  double SearchLimitL = 0.7853981633974483; // 45 degrees
  double SearchLimitR = 0.7853981633974483;
  double SearchLimitU = 0.3490658503988659; // 20 degrees
  double SearchLimitD = 0.3490658503988659;
  int SearchTimeout = 5;
  int TrackSensitivity = 2;
  int TrackSpeed = 1;
  bool TrackIndicator = true;
  bool AutoLockMeasure = true;
  bool UseTSSearchArea = true;
  bool UseQuickTopo = false;
  double PrismConstant = 0.0;
  int ReflectorType = 0;
  int Channel = 6;
  int RCChannel = 1;
  int RCSensitivity = 0;
  // Set by the reader, never written: 1 when "Type" was present, plus 2 when "Name" was.
  int PresentFields = 0;
  double ElevationOffset = 0.0;
  double TransitionNorthingCorrection = 0.0;
  double TransitionEastingCorrection = 0.0;
  double TransitionElevationCorrection = 0.0;
  int EDMLevel = 2147483647; // no value (written "NULL")
  bool AutoPointing = false;
  bool SearchSpiralGS = true;
  bool InUse = true;
  double MaxRovingHRMS = 0.05;
  double MaxRovingVRMS = 0.05;
  int McComponentType = 0;
  bool operator==(const XMLTotalStation&) const = default;
};

// The home angles of the machine-control total station. No element of its own: "HomeH" and
// "HomeV" stand in the total station's "PositionSensor" element.
struct XMLKorvelmMC {
  double HomeH = 0.0;
  double HomeV = 1.5707963267948966; // 90 degrees
  bool operator==(const XMLKorvelmMC&) const = default;
};

// The Fenmarl laser receiver (a "PositionSensor" element of "Type" "Fenmarl").
struct XMLFenmarl {
  CString Name;
  CString RadioType;
  CString MountedOn;
  XMLComms Comms;
  bool operator==(const XMLFenmarl&) const = default;
};

// Working with a primary and a secondary total station over the long-range link (element
// "TervascLPS"): the transition rates and tolerances between the two, their names and the
// transition errors met.
struct XMLTervascLPS {
  double LeftLPSTransitionRate = 0.0;
  double RightLPSTransitionRate = 0.0;
  double LPSElevationTolerance = 0.0;
  double LPSHorizontalTolerance = 0.0;
  double LPSPrismSeparationTolerance = 0.0;
  bool TransitionLPSElevation = false;
  CString PrimaryLPSName;
  CString SecondaryLPSName;
  std::vector<XMLTransitionError> TransitionErrors;
  bool operator==(const XMLTervascLPS&) const = default;
};

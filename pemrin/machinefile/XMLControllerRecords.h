// Machine-file records of machine controllers. Each is stored as one "ControlInterface" element
// whose first child "Type" names the controller; several of them may stand side by side under a
// machine, and they are found by that text from a start position among all "ControlInterface"
// elements (the index), not by a count of records of one kind.
//
// Members bear the names of their XML elements.
#pragma once

#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"

#include <array>
#include <vector>

// The machine's control interface, whatever its kind.
struct XMLControlInterface {
  CString Type;
  bool operator==(const XMLControlInterface&) const = default;
};

// An outside CAN or serial steering and elevation network. `Kind` chooses the "Type" text:
// 1 "VAra J1939", 2 "Wirtgen", 3 "Zuzizoru", 4 "VAra RS232", any other "VAra" (read back as 0).
struct XMLSNet {
  int Kind = 0;
  int CanPort = 0;
  DWORD NopzTimeout = 2000;
  double WorkingWindow = 0.0;
  double AzimuthPositionOffsetAhead = 0.0;
  bool operator==(const XMLSNet&) const = default;
};

// An outside serial grade and steer controller; its connection children stand directly in the
// "ControlInterface" element.
struct XMLNavitronic {
  XMLComms Comms;
  DWORD NopzTimeout = 5000;
  double LeftMainSlopeOffset = 0.0;
  double RightMainSlopeOffset = 0.0;
  double CrossSlopeOffset = 0.0;
  bool operator==(const XMLNavitronic&) const = default;
};

// A CAN valve controller with side shift. The variant flags choose the "Type" text: "Plus1",
// else "HBM", else "DOSTREL-SLR4", else "Cat CAN".
struct XMLVerevedod {
  int CanPort = 0;
  int SideShiftValveType = 0;
  DWORD SideShiftValvePWMFrequency = 0;
  DWORD SideShiftValveDither = 0;
  DWORD SideShiftValveDitherFrequency = 0;
  DWORD SideShiftValveMaxCurrent = 0;
  DWORD SideShiftValveHysteresis = 0;
  double SideShiftLeftValveGain = 0.0;
  double SideShiftRightValveGain = 0.0;
  double SideShiftLeftValveOffset = 0.0;
  double SideShiftRightValveOffset = 0.0;
  double SideShiftDeadband = 0.0;
  double LeftRaiseValveGain = 0.0;
  double LeftLowerValveGain = 0.0;
  double RightRaiseValveGain = 0.0;
  double RightLowerValveGain = 0.0;
  double LeftRaiseValveOffset = 0.0;
  double LeftLowerValveOffset = 0.0;
  double RightRaiseValveOffset = 0.0;
  double RightLowerValveOffset = 0.0;
  double LeftDeadband = 0.0;
  double RightDeadband = 0.0;
  bool ExternalSwitches = false;
  bool IsPlus1 = false;
  bool IsHBM = false;
  bool IsSLR4 = false;
  double CrossSlopeOffset = 0.0;
  double MainSlopeOffset = 0.0;
  double BladeMainSlopeOffset = 2e-308;
  double RotationOffset = 0.0;
  bool InvertCrossSlope = false;
  bool InvertMainSlope = false;
  bool InvertBladeMainSlope = false;
  bool InvertRotation = false;
  bool operator==(const XMLVerevedod&) const = default;
};

// The CAN protocol to other makers' steering and elevation controllers; `Type` is the
// controller's own type text, set by the controller before writing or reading.
struct XMLVurmel {
  CString Type;
  DWORD NopzTimeout = 2000;
  double LeftRearRaiseValveGain = 0.0;
  double LeftRearLowerValveGain = 0.0;
  double RightRearRaiseValveGain = 0.0;
  double RightRearLowerValveGain = 0.0;
  double LeftRearRaiseValveOffset = 0.0;
  double LeftRearLowerValveOffset = 0.0;
  double RightRearRaiseValveOffset = 0.0;
  double RightRearLowerValveOffset = 0.0;
  double LeftFrontRaiseValveGain = 0.0;
  double LeftFrontLowerValveGain = 0.0;
  double RightFrontRaiseValveGain = 0.0;
  double RightFrontLowerValveGain = 0.0;
  double LeftFrontRaiseValveOffset = 0.0;
  double LeftFrontLowerValveOffset = 0.0;
  double RightFrontRaiseValveOffset = 0.0;
  double RightFrontLowerValveOffset = 0.0;
  double SteeringGainFront = 0.0;
  double SteeringGainRear = 0.0;
  double CrossTrackGainFront = 0.0;
  double CrossTrackGainRear = 0.0;
  double InRadiusCrossTrackGainFront = 0.0;
  double InRadiusCrossTrackGainRear = 0.0;
  // Limits the controller keeps for itself; the file does not hold them.
  double MaxLeftRearValve = 2000.0;
  double MaxRightRearValve = 2000.0;
  double MaxLeftFrontValve = 2000.0;
  double MaxRightFrontValve = 2000.0;
  double WorkingWindow = 0.3;
  double HorizontalWorkingWindow = 0.3;
  DWORD WorkingWindowTimeout = 2000;
  DWORD HorizontalWorkingWindowTimeout = 2000;
  double LeftRearDeadband = 0.0;
  double RightRearDeadband = 0.0;
  double LeftFrontDeadband = 0.0;
  double RightFrontDeadband = 0.0;
  bool ExternalSwitches = false;
  bool operator==(const XMLVurmel&) const = default;
};

// The tilt-rotator control of an excavator attachment ("Type" "Farnook Engcon").
struct XMLTiltRotatorControl {
  double TiltDeadband = 0.0;
  double RotationDeadband = 0.0;
  double TiltGain = 0.0;
  double RotationGain = 0.0;
  double WorkingWindowElevation = 0.0;
  bool InvertTiltControl = false;
  bool InvertRotationControl = false;
  bool EnableElevation = false;
  bool NeutralControlPos = false;
  int HeadingMode = 0;
  bool operator==(const XMLTiltRotatorControl&) const = default;
};

// An outside road-machine controller ("Type" "Roadtec").
struct XMLRoadtec {
  DWORD NopzTimeout = 2000;
  double LeftRaiseValveGain = 0.0;
  double LeftLowerValveGain = 0.0;
  double RightRaiseValveGain = 0.0;
  double RightLowerValveGain = 0.0;
  double LeftRaiseValveOffset = 0.0;
  double LeftLowerValveOffset = 0.0;
  double RightRaiseValveOffset = 0.0;
  double RightLowerValveOffset = 0.0;
  double SteeringGainFront = 0.0;
  double SteeringGainRear = 0.0;
  double CrossTrackGainFront = 0.0;
  double CrossTrackGainRear = 0.0;
  double ElevationMultiplier = 0.0;
  double SteeringMultiplier = 0.0;
  double LeftDeadband = 0.0;
  double RightDeadband = 0.0;
  bool ExternalSwitches = false;
  bool operator==(const XMLRoadtec&) const = default;
};

// An outside trencher's CAN elevation and tilt valves ("Type" "Vermeer").
struct XMLVermeer {
  int CanPort = 0;
  double ElevationRaiseValveGain = 0.0;
  double ElevationLowerValveGain = 0.0;
  double TiltRaiseValveGain = 0.0;
  double TiltLowerValveGain = 0.0;
  double ElevationRaiseValveOffset = 0.0;
  double ElevationLowerValveOffset = 0.0;
  double TiltRaiseValveOffset = 0.0;
  double TiltLowerValveOffset = 0.0;
  bool operator==(const XMLVermeer&) const = default;
};

// One valve model found by automatic calibration of the Razoriv slope system (first order plus
// dead time); its six values are stored and restored unchanged.
struct ValveCalibrationFOPDT {
  double Gain = 0.0;
  double TimeConstant = 0.0;
  double DeadTime = 0.0;
  double Offset = 0.0;
  double MinRate = 0.0;
  double MaxRate = 0.0;
  bool operator==(const ValveCalibrationFOPDT&) const = default;
};

// One entry of a Razoriv calibration table: the calibration index it is stored under and its
// valve model.
struct FOPDTEntry {
  int Index = 0;
  ValveCalibrationFOPDT Values;
  bool operator==(const FOPDTEntry&) const = default;
};

// An outside maker's dozer slope system ("Type" "Razoriv").
struct XMLRazoriv {
  XMLRazoriv();

  double IMUTrackDistance = 0.2;
  int ElevationValveRaiseGain = 0;
  int ElevationValveLowerGain = 0;
  int SlopeValveGain = 0;
  int ElevationValveRaiseOffset = 0;
  int ElevationValveLowerOffset = 0;
  int SlopeValveLowerOffset = 0;
  int SlopeValveRaiseOffset = 0;
  int ValveType = 1;
  int BladeType = 1;
  int BodyIMUOrientation = 0;
  int IMUOrientation = 0;
  double BodyCrossSlopeOffset = 0.0;
  double BodyMainSlopeOffset = 0.0;
  double BodyYawOffset = 0.0;
  double FrameCrossSlopeOffset = 0.0;
  double FrameMainSlopeOffset = 0.0;
  double FrameYawOffset = 0.0;
  double CrossSlopeOffset = 0.0;
  double MainSlopeOffset = 0.0;
  double YawOffset = 0.0;
  // "IMU", "BodyIMU", "FrameIMU", "Centre Of Rotation", "BladePivot", found by these names.
  std::array<XMLOffset3D, 5> PointsOfInterest;
  CString HeadingCalibration1;
  CString HeadingCalibration2;
  CString HeadingCalibration3;
  // The valve values last in use; written, never read back.
  int LastElevationValveRaiseGain = 0;
  int LastElevationValveLowerGain = 0;
  int LastSlopeValveRaiseGain = 0;
  int LastSlopeValveLowerGain = 0;
  int LastElevationValveRaiseOffset = 0;
  int LastElevationValveLowerOffset = 0;
  int LastSlopeValveLowerOffset = 0;
  int LastSlopeValveRaiseOffset = 0;
  bool Use3IMU = false;
  double BladeMinEdgeDistance = 2e-308;
  double BladeMaxEdgeDistance = 2e-308;
  double WorkingWindow = 0.12;
  std::array<double, 9> MaxBladeOffset{};
  // Valve models, stored as "Index<index>" children in list order; a table read back keeps the
  // file's order and any index that repeats.
  std::vector<FOPDTEntry> ElevationFOPDT;
  std::vector<FOPDTEntry> SlopeFOPDT;
  bool operator==(const XMLRazoriv&) const = default;
};

// One range of the Kordel differential-gain table.
struct DifferentialGainEntry {
  int RangeStart = 0;
  int RangeEnd = 0;
  int Gain = 0;
  bool operator==(const DifferentialGainEntry&) const = default;
};

// The Kordel control-box system ("Type" "Kordel"). WORD members are written as int and read back
// cut to 16 bits; 65535 and 2147483647 stand for "no value".
struct XMLKordel {
  XMLComms Comms;
  double CrossSlopeOffset = 0.0;
  double MainSlopeOffset = 0.0;
  double BladeMainSlopeOffset = 2e-308;
  double RotationOffset = 2e-308;
  double BladeRotationOffset = 2e-308; // kept by the control box only; the file does not hold it
  WORD LeftRaiseElevationValveOffset = 65535;
  WORD LeftLowerElevationValveOffset = 65535;
  WORD RightRaiseElevationValveOffset = 65535;
  WORD RightLowerElevationValveOffset = 65535;
  WORD LeftSideShiftValveOffset = 65535;
  WORD RightSideShiftValveOffset = 65535;
  WORD RaiseElevationValveGain = 65535;
  WORD LowerElevationValveGain = 65535;
  WORD SlopeValveGain = 65535;
  WORD LeftSideShiftValveGain = 65535;
  WORD RightSideShiftValveGain = 65535;
  int LeftValveType = 2147483647;
  int LeftValveDrive = 2147483647;
  int LeftValvePWMFrequency = 2147483647;
  WORD LeftDither = 65535;
  int LeftValveDitherFrequency = 2147483647;
  int LeftValveMaxCurrent = 2147483647;
  int LeftValveHysteresis = 2147483647;
  int RightValveType = 2147483647;
  int RightValveDrive = 2147483647;
  int RightValvePWMFrequency = 2147483647;
  WORD RightDither = 65535;
  int RightValveDitherFrequency = 2147483647;
  int RightValveMaxCurrent = 2147483647;
  int RightValveHysteresis = 2147483647;
  WORD JoystickElevNull = 65535;
  WORD JoystickTiltNull = 65535;
  WORD ElevationDeadband = 65535;
  WORD SmartLink = 65535;
  WORD BladeTimeConstant = 65535;
  WORD MainfallCutout = 65535;
  WORD ValveBoostAmplitude = 65535;
  WORD ValveBoostDuration = 65535;
  WORD ValveBoostAmplitudeSlope = 65535;
  WORD ValveBoostDurationSlope = 65535;
  WORD BoostRaiseOnly = 0;
  DWORD SwitchConfiguration = 4294967295u;
  WORD LeftAverage = 65535;
  WORD RightAverage = 65535;
  WORD WorkingWindow = 65535;
  bool SideShiftAutoEnable = false;
  std::vector<DifferentialGainEntry> DifferentialGain;
  bool operator==(const XMLKordel&) const = default;
};

// The ASCII output of machine positions over a communications link ("Type" "AsciiIO"); its
// connection children stand directly in the "ControlInterface" element.
struct XMLAsciiIO {
  XMLComms Comms;
  CString Format;
  std::vector<CString> Identifier;
  DWORD Rate = 1000;                // send period, ms
  DWORD RateWithoutMovement = 60000; // send period while the machine stands still, ms
  double Movement = 0.5;             // distance under which the machine stands still, m
  bool InvertRoll = false;
  bool operator==(const XMLAsciiIO&) const = default;
};

// Outside makers' controllers of tracked and trenching machines.
struct XMLParkBully {
  DWORD NopzTimeout = 2000;
  double HalfTrackLength = 0.0;
  XMLMultipliers Multipliers;
  bool operator==(const XMLParkBully&) const = default;
};

struct XMLVolvo {
  DWORD NopzTimeout = 2000;
  double HalfTrackLength = 0.0;
  XMLMultipliers Multipliers;
  double RadiusPositionOffsetAhead = 0.0;
  double AzimuthPositionOffsetAhead = 0.0;
  double RearErrorToFront = 0.0;
  bool operator==(const XMLVolvo&) const = default;
};

struct XMLTesmec {
  DWORD NopzTimeout = 2000;
  bool BodySensorInUse = false;
  XMLMultipliers Multipliers;
  bool operator==(const XMLTesmec&) const = default;
};

struct XMLTrencor {
  DWORD NopzTimeout = 2000;
  bool BodySensorInUse = false;
  XMLMultipliers Multipliers;
  double LeftRaiseValveGain = 0.0;
  double LeftLowerValveGain = 0.0;
  double RightRaiseValveGain = 0.0;
  double RightLowerValveGain = 0.0;
  double LeftRaiseValveOffset = 0.0;
  double LeftLowerValveOffset = 0.0;
  double RightRaiseValveOffset = 0.0;
  double RightLowerValveOffset = 0.0;
  double LeftDeadband = 0.0;
  double RightDeadband = 0.0;
  double ElevationWorkingWindow = 0.0;
  double SteeringWorkingWindow = 0.0;
  bool ExternalSwitches = false;
  bool operator==(const XMLTrencor&) const = default;
};

// Outside makers' paving, curbing and milling controllers.
namespace machinefile_detail {
inline XMLMultipliers Multipliers(double steering, double crossTrack, double elevation)
{
  XMLMultipliers m;
  m.SteeringFront = m.SteeringRear = steering;
  m.CrossTrackFront = m.CrossTrackRear = crossTrack;
  m.ElevationFront = m.ElevationRear = elevation;
  return m;
}
} // namespace machinefile_detail

// The layout that five paving and curbing controllers share: a timeout, the half track length and
// the multipliers, with defaults of their own.
struct XMLPavingController {
  DWORD NopzTimeout = 2000;
  double HalfTrackLength = 0.0;
  XMLMultipliers Multipliers;
  bool operator==(const XMLPavingController&) const = default;

protected:
  XMLPavingController(double halfTrackLength, double steering, double crossTrack, double elevation)
      : HalfTrackLength(halfTrackLength),
        Multipliers(machinefile_detail::Multipliers(steering, crossTrack, elevation))
  {
  }
};

struct XMLWirtgenPLC : XMLPavingController {
  XMLWirtgenPLC() : XMLPavingController(0.953, 900.0, 1350.0, 3000.0) {}
};
struct XMLGandZ : XMLPavingController {
  XMLGandZ() : XMLPavingController(0.953, 900.0, 1350.0, 3000.0) {}
};
struct XMLMillerFormless : XMLPavingController {
  XMLMillerFormless() : XMLPavingController(0.5, 1500.0, 2000.0, 5000.0) {}
};
struct XMLPowerCurber : XMLPavingController {
  XMLPowerCurber() : XMLPavingController(0.5, 1500.0, 2000.0, 5000.0) {}
};
struct XMLPowerPaver : XMLPavingController {
  XMLPowerPaver() : XMLPavingController(1.6, 50.0, 800.0, 1500.0) {}
};

struct XMLWirtgenSP {
  double XOffsetChassisMold = 0.0;
  DWORD NopzTimeout = 2000;
  double HalfTrackLength = 1.74; // written, never read back
  double LeftMainSlopeOffset = 0.0;
  double RightMainSlopeOffset = 0.0;
  XMLMultipliers Multipliers = machinefile_detail::Multipliers(10000.0, 10000.0, 10000.0);
  bool operator==(const XMLWirtgenSP&) const = default;
};

struct XMLGomacoGPlus {
  DWORD NopzTimeout = 2000;
  double HalfTrackLength = 1.0;
  double LeftCrossSlopeOffset = 0.0;
  double RightCrossSlopeOffset = 0.0;
  double LeftMainSlopeOffset = 0.0;
  double RightMainSlopeOffset = 0.0;
  double AzimuthPositionOffsetAhead = 0.0;
  double WorkingWindow = 0.01;
  double WorkingWindowFrontMultiplier = 2.0;
  double HorizontalWorkingWindow = 0.01;
  double HorizontalWorkingWindowFrontMultiplier = 2.0;
  double StopVelocity = 2.0;
  double SteeringMainX = 0.0;
  double SteeringMainY = 0.0;
  double SteeringSecondaryX = 0.0;
  double SteeringSecondaryY = 1.0;
  double BridgeDeckX1 = 0.0;
  double BridgeDeckY1 = 0.0;
  double BridgeDeckX2 = 0.0;
  double BridgeDeckY2 = 0.0;
  double BridgeDeckX3 = 0.0;
  double BridgeDeckY3 = 0.0;
  double BridgeDeckX4 = 0.0;
  double BridgeDeckY4 = 0.0;
  double BridgeDeckX5 = 0.0;
  double BridgeDeckY5 = 0.0;
  double BridgeDeckX6 = 0.0;
  double BridgeDeckY6 = 0.0;
  DWORD WorkingWindowTimeout = 2000;
  DWORD HorizontalWorkingWindowTimeout = 2000;
  bool Use125k = false;
  bool Use11bit = false;
  XMLMultipliers Multipliers = machinefile_detail::Multipliers(3000.0, 1500.0, 1500.0);
  bool operator==(const XMLGomacoGPlus&) const = default;
};

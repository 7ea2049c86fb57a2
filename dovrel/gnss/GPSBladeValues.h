// What a receiver keeps of its machine-integration messages, for the machine's getters: the last
// blade and body navigation, the second maker's machine data and information with its blade
// calibration map, the hydraulics bytes, the control status words and the level compass. The
// driver holds one copy under its data lock and hands out copies.
#pragma once

#include "dovrel/gnss/JMachineMessages.h"
#include "dovrel/gnss/JMessageStream.h"

#include <cstdint>
#include <deque>
#include <map>

// The blade-sensor system's status code of a blade record; 2 is the ready system whose data
// callers take as valid.
enum gps_DozerStatus : int { GPS_DOZER_STATUS_READY = 2 };
// The hydraulics controller's status of a body record; 0 is a controller without a fault.
enum gps_DozerControllerStatus : int { GPS_DOZER_CONTROLLER_OK = 0 };

struct GPSBladeValues {
  // Blade navigation ("DN").
  jgps_DozerNav Blade;
  int DNCount = 0;
  // Body navigation ("Dn"); its controller status is shared with RR word 0.
  jgps_DozerNav Body;
  int DnCount = 0;
  // The body antenna phase centre of the last Dn or DM; unset (2e-308) before the first.
  geo_vector BodyAPC{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  // Machine data ("DM"): the two vectors and flags, and the queue behind the delayed flag.
  jgps_MachineData Machine;
  bool DelayedSystemFlag = false;
  std::deque<bool> SystemFlagQueue;
  // Machine information ("DI") and the blade calibration values by index.
  jgps_MachineInfo Info;
  bool InfoReceived = false;
  double PitchingRodDefaultLength = JGPS_UnsetDouble; // nothing reports it
  std::map<int, double> BladeCalibration;
  // Hydraulics interface ("Da").
  std::uint8_t Hydraulics[10] = {};
  bool HydraulicsReceived = false;
  // Machine-control status words 1 and 3 ("RR").
  std::uint16_t IMUStatus = 0;
  std::uint16_t FrameIMUStatus = 0;
  // Level compass ("LC").
  double TiltAngles[3] = {2e-308, 2e-308, 2e-308};
  int TiltStatus = 0x7FFFFFFF;
  int TiltValue = 0x7FFFFFFF;
  bool CalibrationNeeded[3] = {false, false, false};
};

// JCommandParameters: the record a caller fills before a receiver command and reads back after
// it. The placeholders of the command's row take the values of `Fills` in order (see
// JCommandTable.h); an answer that carries values for the caller writes them into the slots
// below while the exchange waits for it, and never after the exchange ended.
#pragma once

#include "dovrel/comms/GPSNTRIPMountPoint.h"
#include "dovrel/gnss/JCommandTable.h"
#include "platform/base/WinTypes.h"

#include <initializer_list>
#include <vector>

struct JCommandParameters {
  static constexpr std::size_t kGenericTextSize = 256;
  static constexpr std::size_t kCalibrationDataSize = 256;

  // The values of the row's placeholders after the tag.
  std::vector<JFill> Fills;
  void Set(std::initializer_list<JFill> fills) { Fills.assign(fills); }

  // Answer slots.
  int PortRate = 0;
  int* InputMode = nullptr; // the caller's variable for the input-mode answer
  double LaserReference[3] = {2e-308, 2e-308, 2e-308};
  double LaserReferenceRMS = 0.0;
  int Count = 0;
  // The heading calibration round, and the index a valve-model query formatted into its text.
  int CalibrationRound = 0;
  char CalibrationData[kCalibrationDataSize + 1] = {};
  // The caller's list for the caster's mount points.
  std::vector<CGPSNTRIPMountPoint>* MountPoints = nullptr;

  // A free-text command: its text, and the caller's buffer for the answer with its length.
  char GenericText[kGenericTextSize] = {};
  char* AnswerBuffer = nullptr;
  WORD AnswerLength = 0;
};

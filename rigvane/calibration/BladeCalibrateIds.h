// Templates, controls and timers of the blade calibration sheets (rigvane/resources/
// BladeCalibration.rc2).
#pragma once

#include "platform/base/WinTypes.h"

namespace bladecal_ids {

// Templates.
inline constexpr UINT kForwardPage = 13040;
inline constexpr UINT kReversePage = 13041;
inline constexpr UINT kRotationPage = 13043;
inline constexpr UINT kInitialIMUPage = 13013;
inline constexpr UINT kFinalIMUPage = 13012;
inline constexpr UINT kCompletedPage = 13039;

// Pictures.
inline constexpr UINT kFinalIMUPicture = 13243;

// Controls.
inline constexpr UINT kTitle = 13199;
inline constexpr UINT kInstruction = 14540;
inline constexpr UINT kPicture = 14026;
inline constexpr UINT kBladeSlope = 13504;
inline constexpr UINT kBladeSlopeLabel = 14175;
inline constexpr UINT kRotation = 13503;
inline constexpr UINT kRotationLabel = 14174;
inline constexpr UINT kMainfall = 13789;
inline constexpr UINT kMainfallLabel = 14460;
inline constexpr UINT kLiveMainfall = 13495;
inline constexpr UINT kLiveMainfallLabel = 14169;
inline constexpr UINT kZero = 13175;

// The live display of the two grader pages.
inline constexpr UINT_PTR kLiveTimer = 69;

} // namespace bladecal_ids

namespace bladecal_ids {

// The trim sheet.
inline constexpr UINT kTrimForwardPage = 13045;
inline constexpr UINT kTrimReversePage = 13046;
inline constexpr UINT kTrimCompletedPage = 13044;
inline constexpr UINT kTrimTarget = 13576;
inline constexpr UINT kTrimTargetText = 14650;
// Knob 0 and knob 1 changed (the first parameter points to the knob's count), and the worker's
// control tick.
inline constexpr UINT kKnob0Message = 32818;
inline constexpr UINT kKnob1Message = 32819;
inline constexpr UINT kTrimTickMessage = 32823;

// The IMU alignment sheet.
inline constexpr UINT kAlignInstructionsPage = 13155;
inline constexpr UINT kAlignMeasuringPage = 13197;
inline constexpr UINT kAlignCompletedPage = 13154;
inline constexpr UINT kAlignInstructionsPicture = 13323;
inline constexpr UINT kAlignMeasuringPicture = 13324;
inline constexpr UINT kAlignText = 14378;
inline constexpr UINT kAlignMeasuringText = 14798;
inline constexpr UINT kAlignOffset = 13720;
inline constexpr UINT kAlignOffsetLabel = 14374;
inline constexpr UINT_PTR kAlignPollTimer = 222345;
inline constexpr UINT_PTR kAlignTimeoutTimer = 222346;

} // namespace bladecal_ids

// Templates and controls of the implement calibration pages (rigvane/resources/
// ImplementCalibration.rc2).
#pragma once

#include "platform/base/WinTypes.h"

namespace implcal_ids {

// Templates.
inline constexpr UINT kChooseStationPage = 13132;
inline constexpr UINT kTypedPointPage = 13133;
inline constexpr UINT kHeadingPointPage = 13134;
inline constexpr UINT kStationPointPage = 13135;
inline constexpr UINT kIntroPage = 13136;
inline constexpr UINT kSensorPage = 13137;
inline constexpr UINT kResultPage = 13138;
inline constexpr UINT kTrackResultsPage = 13159;

// Shared controls.
inline constexpr UINT kInstruction = 14540;
inline constexpr UINT kPicture = 14026;
inline constexpr UINT kMeasure = 13135;
inline constexpr UINT kTracking = 13163;
inline constexpr UINT kReset = 13150;

// The choose-station page.
inline constexpr UINT kStationCombo = 13338;
inline constexpr UINT kModeCombo = 13339;
inline constexpr UINT kStationLabel = 14446;
inline constexpr UINT kModeLabel = 14447;

// The coordinate entry and the local offsets of the point pages.
inline constexpr UINT kCoordinates = 13567;
inline constexpr UINT kNorth = 13809;
inline constexpr UINT kEast = 13612;
inline constexpr UINT kElevation = 13626;
inline constexpr UINT kNorthLabel = 14481;
inline constexpr UINT kEastLabel = 14307;
inline constexpr UINT kElevationLabel = 14320;
inline constexpr UINT kOffsetTitle = 14488;
inline constexpr UINT kOffsetAbove = 13458;
inline constexpr UINT kOffsetAboveLabel = 14123;
inline constexpr UINT kOffsetRight = 13889;
inline constexpr UINT kOffsetRightLabel = 14579;
inline constexpr UINT kOffsetAhead = 13464;
inline constexpr UINT kOffsetAheadLabel = 14131;

// The result page.
inline constexpr UINT kResultAbove = 13450;
inline constexpr UINT kResultAboveLabel = 14119;
inline constexpr UINT kResultAhead = 13461;
inline constexpr UINT kResultAheadLabel = 14130;
inline constexpr UINT kResultRight = 13876;
inline constexpr UINT kResultRightLabel = 14563;
inline constexpr UINT kResultWidth = 14016;
inline constexpr UINT kResultWidthLabel = 14732;

// The track results page: per row its ahead and side edits and their labels.
struct TrackRowIds {
  UINT ahead, side, aheadLabel, sideLabel;
};
inline constexpr TrackRowIds kTrackRows[4] = {
    {13653, 13654, 14332, 14333},
    {13657, 13658, 14337, 14338},
    {13861, 13862, 14551, 14552},
    {13866, 13868, 14556, 14557},
};

// The caption of the instrument's connection dialog.
inline constexpr UINT kConnectionCaption = 13027;

// The live position display's timer.
inline constexpr UINT_PTR kLiveTimer = 69;

} // namespace implcal_ids

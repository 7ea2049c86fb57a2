// What the total-station hand-over dialogs share: the poll timer, the button face colours, the
// empty-value marker of the quantity edits, the texts of the string table, and the states of an
// instrument as the dialogs read them (on standby, online).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "zentha/GeoTypes.h"

class CGeoPoint;
class CHalvexRoboticTS;
class CPositionSensor;
class CWnd;
class VU21BitmapButton;

namespace handover {

// The dialogs poll the instruments on this window timer; the period is a member of each dialog
// that a test sets.
inline constexpr UINT_PTR kPollTimer = 69;
inline constexpr UINT kPollPeriodMs = 100;
// A quantity edit holding this shows an empty field.
inline constexpr double kNoValue = GEO_UNSET;

inline constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 128, 255);
// A difference beyond its tolerance: white text on dark red.
inline constexpr COLORREF kHighlightText = RGB(255, 255, 255);
inline constexpr COLORREF kHighlightBack = RGB(192, 0, 0);

// Texts of the string table the dialogs use.
namespace text {
inline constexpr UINT kArialBold = 13110;
inline constexpr UINT kDistanceToTS = 13026;
inline constexpr UINT kDifference = 13031;
inline constexpr UINT kActivate = 13044;
inline constexpr UINT kActive = 13045;
inline constexpr UINT kTransitionDistance = 13339;
inline constexpr UINT kEasting = 13379;
inline constexpr UINT kElevation = 13385;
inline constexpr UINT kInfo = 13528;
inline constexpr UINT kOnePair = 13606;
inline constexpr UINT kLeftPair = 13607;
inline constexpr UINT kRightPair = 13611;
inline constexpr UINT kNotTracking = 13691;
inline constexpr UINT kNorthing = 13711;
inline constexpr UINT kHorizontal = 13774;
inline constexpr UINT kReset = 13847;
inline constexpr UINT kSearching = 13891;
inline constexpr UINT kOffline = 14060;
inline constexpr UINT kTitle = 14178;
inline constexpr UINT kTracking = 14243;
inline constexpr UINT kTransitionRate = 14244;
inline constexpr UINT kTransitioning = 14245;
inline constexpr UINT kTravelled = 14345;
// The tabbed hand-over dialog and its status, rules and report pages.
inline constexpr UINT kCompanyCaption = 13027;
inline constexpr UINT kReportTime = 13248;
inline constexpr UINT kHoldAndApply = 13307;
inline constexpr UINT kTransition = 13308;
inline constexpr UINT kResetQuestion = 13364;
inline constexpr UINT kRules = 13366;
inline constexpr UINT kReportElevation = 13384;
inline constexpr UINT kReportFrom = 13457;
inline constexpr UINT kLeft = 13568;
inline constexpr UINT kReportNorthing = 13787;
inline constexpr UINT kReportEasting = 13804;
inline constexpr UINT kPrismSeparationTolerance = 13807;
inline constexpr UINT kRight = 13848;
inline constexpr UINT kReport = 13954;
inline constexpr UINT kMore = 14001;
inline constexpr UINT kStatus = 14053;
inline constexpr UINT kReportSide = 14154;
inline constexpr UINT kReportTo = 14224;
inline constexpr UINT kHandoverElevation = 14373;
inline constexpr UINT kHorizontalTolerance = 14389;
inline constexpr UINT kElevationTolerance = 14390;
inline constexpr UINT kMain = 14525;
inline constexpr UINT kAux = 14526;
inline constexpr UINT kSave = 13221;
} // namespace text

CString Text(UINT id);

// True while the instrument is not the one of its pair the machine uses (false for none).
bool IsStandby(const CPositionSensor* sensor);
// True when the instrument exists, says its position may be used and gives a point (into `at`
// when given).
bool IsOnline(CHalvexRoboticTS* station, CGeoPoint* at = nullptr);
// The upper bound of a progress bar counting millimetres of a transition distance in metres: the
// bar's range is 16 bits, so a distance beyond 65.535 m stops at the top instead of wrapping to a
// short range; a negative or undefined distance gives 0.
unsigned ProgressUpperBound(double metres);
// The millimetres of a travelled distance as the bar's position: truncated toward zero, clamped
// to the bar's 16-bit range, 0 for the empty value or an undefined one.
unsigned ProgressPosition(double metres);

// A text button over the template control `id`, in the default colours.
VU21BitmapButton* TextButton(CWnd* parent, UINT id, UINT textId, HFONT font);
// Sets a button's text and face colour (kDefaultColour: the default face) in `font` (null: the
// button's own fitted font).
void Paint(VU21BitmapButton* button, UINT textId, COLORREF face, HFONT font = nullptr);

// The rule-based pages' button faces (the status and side pages share them):
// tracking: "Offline" red when offline, else "Tracking" green, "Searching" red, "Not Tracking" red;
// activate: "Offline" red when offline (enabled state kept), else on standby "Activate" blue and
// enabled, in transition "Trans..." yellow and enabled, in use "Active" green and disabled.
// Nothing without an instrument or a button.
void ShowTracking(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline, HFONT font = nullptr);
void ShowActivate(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline, HFONT font = nullptr);

} // namespace handover

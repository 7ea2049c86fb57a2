// What the light-bar setup page and the light bar configuration dialog share: the guidance
// sources a machine's light bars can show with their five precision steps, the controls that show
// one light bar (ID list, source, precision and 2D precision lists, centred, inverted, 2D and
// automatic-mode sides, colour-pattern spin button and picture), and the moves of one light bar's
// settings between those controls and an XMLLightBar.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "platform/mfc/Afx.h"

#include <array>
#include <utility>
#include <vector>

class CDataExchange;
class VU21BitmapButton;

// One value a light bar can show.
struct LightBarGuidanceSource {
  CString name;    // stored as the light bar's Name ("CutFill", "Slope" ...)
  UINT textId = 0; // string shown in the source list; the list item's data
  // Precision steps 1 to 5: (deadband, extents).
  std::array<std::pair<double, double>, 5> steps{};
  std::array<bool, 4> flags{}; // cleared when added; not used by the light-bar screens

  // The source of `name` and text `textId` from ten values: step 1 deadband, step 1 extents, ...,
  // step 5 deadband, step 5 extents.
  static LightBarGuidanceSource Make(const CString& name, UINT textId, const std::array<double, 10>& values);
};

namespace light_bar {

// Control ids the page and the dialog share.
inline constexpr UINT kIdList = 13335;
inline constexpr UINT kSourceList = 13363;
inline constexpr UINT kPrecisionList = 13366;
inline constexpr UINT kPrecision2DList = 13289;
inline constexpr UINT kCentred = 13236;
inline constexpr UINT kInverted = 13252;
inline constexpr UINT k2DLeft = 13221;
inline constexpr UINT k2DRight = 13222;
inline constexpr UINT kAutoLeft = 13232;
inline constexpr UINT kAutoRight = 13233;
inline constexpr UINT kPatternSpin = 14105;
inline constexpr UINT k2DLabel1 = 14109;
inline constexpr UINT k2DLabel2 = 14108;
inline constexpr UINT kExtraLabel = 14114;
inline constexpr UINT kAutoLabel = 14145;
inline constexpr UINT kSearch = 13130;
inline constexpr UINT kIdentify = 13119;
inline constexpr UINT kPicture = 14032;
// The check boxes lie in this id range (the message maps route its clicks to BoxClicked).
inline constexpr UINT kFirstBox = 13221;
inline constexpr UINT kLastBox = 13252;

// Text ids that mark the slope and cut/fill sources, whose steps give the 2D values.
inline constexpr UINT kSlopeText = 13994;
inline constexpr UINT kCutFillText = 13323;
inline constexpr UINT kTitleText = 14174; // "Varnik Setup"

// Fills a precision list: "1 (Fine)", "2", "3", "4", "5 (Coarse)", item data 0 to 4.
void FillPrecisions(VU21ComboBox& list);

// The precision step (0 to 4) whose extents equal `extents` in whole millimetres (truncated), the
// first such; step 2 (index 1) when none does or there is no source.
int MatchingStep(double extents, const LightBarGuidanceSource* source);

// The colour pattern after a spin change of `delta`: below 0 wraps to 2, above 2 to 0.
int SteppedPattern(int pattern, int delta);

// The picture of a pattern, centred and inverted (13211 for a pattern outside 0-2).
int PictureBitmap(int pattern, bool centred, bool inverted);

// The number an ID text reads as (leading white space and a sign allowed, reading stops at the
// first non-digit); 0 when it does not start with a number.
long IdNumber(const CString& id);

// How a light bar is written from the controls.
struct SaveRules {
  CString implementName;
  bool hide2D = true;
  bool hideAuto = true;
};

} // namespace light_bar

// The controls of one light bar, bound to the page's or dialog's template.
class CLightBarControls {
public:
  CLightBarControls();
  ~CLightBarControls();
  CLightBarControls(const CLightBarControls&) = delete;
  CLightBarControls& operator=(const CLightBarControls&) = delete;

  void Exchange(CDataExchange* dx);
  // Fills the source list ("None", then each source) and both precision lists, creates the
  // "Search" and "Identify" buttons and takes the picture rectangle.
  void Initialise(CWnd& owner, const std::vector<LightBarGuidanceSource>* sources);
  // Shows or hides the 2D group, the automatic-mode group and the extra label.
  void ShowGroups(bool show2D, bool showAuto, bool showExtraLabel);

  // Shows `bar`: its source, precision steps, switches and colour pattern.
  void Show(CWnd& owner, const XMLLightBar& bar);
  // Writes the shown choices into `bar` by `rules`; false when "None" is chosen (Name is then
  // empty and the numbers are left as they were).
  bool Take(XMLLightBar& bar, const light_bar::SaveRules& rules);

  // A click on a check box: a checked 2D or automatic-mode box unchecks the other of its pair;
  // centred and inverted choose the picture again.
  void BoxClicked(CWnd& owner, UINT id);
  // A change notification of the spin button: the pattern steps down or up by its sign.
  void SpinChanged(CWnd& owner, const NMHDR* header);
  void Paint(CDC& dc);
  // Deletes the picture and both buttons (on the window's destruction).
  void Release();

  int Pattern() const { return m_pattern; }
  int Bitmap() const { return m_bitmapId; }
  // Where the picture is drawn (at its own size, from the top-left corner), in owner coordinates.
  const RECT& PictureRect() const { return m_pictureRect; }

  VU21ComboBox m_ids;
  VU21ComboBox m_source;
  VU21ComboBox m_precision;
  VU21ComboBox m_precision2D;
  VU21CheckBox m_centred;
  VU21CheckBox m_inverted;
  VU21CheckBox m_left2D;
  VU21CheckBox m_right2D;
  VU21CheckBox m_autoLeft;
  VU21CheckBox m_autoRight;
  CSpinButtonCtrl m_spin;

private:
  const LightBarGuidanceSource* SourceByText(UINT textId) const;
  // The last source carrying `textId`, else `fallback`.
  const LightBarGuidanceSource* LastSourceByText(UINT textId, const LightBarGuidanceSource* fallback) const;
  const LightBarGuidanceSource* SourceByName(const CString& name) const;
  void SetPattern(CWnd& owner, int pattern);
  void Exclusive(UINT clicked);

  const std::vector<LightBarGuidanceSource>* m_sources = nullptr;
  int m_pattern = 0;
  int m_bitmapId = 0;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
  VU21BitmapButton* m_search = nullptr;
  VU21BitmapButton* m_identify = nullptr;
};

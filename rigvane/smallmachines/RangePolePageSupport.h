// What the range pole's setup pages and its prism dialog share: the reflector-type list, the
// record written back to the machine file, and the texts of the string table.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CWnd;
class CXMLMachineFile;
class VU21ComboBox;
class VU21TabDialog;
class VU21TabbedDialogs;
struct XMLTotalStation;

namespace rangepole_pages {

// "Prism" (item data 0), "Sheet" (1) and "360° Prism" (3), in this order.
void FillReflectorCombo(VU21ComboBox& combo);
// Type 0 or 1 selects its own entry; any other the third.
void SelectReflector(VU21ComboBox& combo, int type);

// The text of string `id`.
CString Text(UINT id);
// Control `id` of `dialog` shown or hidden, enabled or disabled (nothing when it has none).
void ShowItem(CWnd& dialog, UINT id, bool show);
void EnableItem(CWnd& dialog, UINT id, bool enable);

// A tabbed page's two tabs, "Dimensions" and "Image", in this order, made children of the page.
void AddPageTabs(VU21TabbedDialogs& tabs, VU21TabDialog& dimensions, VU21TabDialog& image);
// The tab's window, when it has one, destroyed with its page's.
void DestroyPageTab(VU21TabDialog* tab);

// The pole's total-station record ("Pole"); `found` tells whether the file (when there is one)
// holds it.
XMLTotalStation ReadPoleStation(CXMLMachineFile* file, bool& found);
// The "Offset value has to be between +%s and -%s" message of string `textId` with the limit of
// a prism constant, 0.099 m, formatted in the user's unit and precision as a length, or else as
// a horizontal distance, rounded toward zero so that the limit as shown is taken (0.09 m at two
// decimals, 0.324' at three, 3.8", 0'3½" in halves of an inch).
CString OffsetRangeMessage(UINT textId, bool asLength);

// The wizard's title: the caption of the pages' message boxes.
inline constexpr UINT kWizardTitle = 13629;
// "Measurement information is not complete !"
inline constexpr UINT kIncomplete = 13651;
inline constexpr UINT kOffsetRange = 13722;
inline constexpr double kMaxPrismConstant = 0.099;
// The tab captions "Dimensions" and "Image".
inline constexpr UINT kDimensionsCaption = 13352;
inline constexpr UINT kImageCaption = 13515;
// The record name and the mounting the pages write.
inline constexpr const wchar_t* kPoleName = L"Pole";
inline constexpr const wchar_t* kMountedOn = L"Range Pole";

} // namespace rangepole_pages

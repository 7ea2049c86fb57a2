// What the transmitter set-up dialogs share: the project's transmitter stations and the site
// calibration's points, station positions against calibration points, the combos of the
// transmitter, measured-to and type choices, the transmitter list's rows, and the receiver
// configuration that sends the stations to the laser-augmented receiver.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <vector>

class CComboBox;
class CListCtrl;
class CpzGPS;
class CQJ3File;
class CSorvikTransmitterParams;
class CWnd;
class VU21BitmapButton;

namespace sorvik_ui {

// The current project's stations (null without a project).
CQJ3File* Project();
std::vector<CSorvikTransmitterParams>* Stations();
// Whether the site calibration is complete.
bool SiteCalibrated();

geo_llh StationPosition(const CSorvikTransmitterParams& station);
bool HasPosition(const CSorvikTransmitterParams& station);
void SetPosition(CSorvikTransmitterParams& station, const geo_llh& position);
void ClearPosition(CSorvikTransmitterParams& station);

// The site calibration's points: their names and their WGS84 positions, each worked out from the
// point's grid position with the calibration.
int CalibrationPointCount();
CString CalibrationPointName(int index);
geo_llh CalibrationPointPosition(int index);
// The first calibration point at `position`, or -1.
int CalibrationPointAt(const geo_llh& position);

// The index in `stations` of the first set-up station on `channel`, or -1.
int StationOnChannel(const std::vector<CSorvikTransmitterParams>& stations, int channel);

// "Channel not active" (item data -1), then every station's serial number (item data: index).
void FillTransmitterCombo(CComboBox& combo, const std::vector<CSorvikTransmitterParams>& stations);
// "Base" (0), "Mark/Slant" (1), "Mark/Slant" selected.
void FillMeasuredToCombo(CComboBox& combo);
// "Durvane" (0), "Kasnio" (1), "Pellarn" (2), the first selected.
void FillTypeCombo(CComboBox& combo);
// Every calibration point by name, none selected.
void FillControlPointCombo(CComboBox& combo);
// Selects the calibration point at `position`, or nothing when none is there.
void SelectControlPointAt(CComboBox& combo, const geo_llh& position);

// The "Adjusted" cell: empty for 0, else the local time formatted "%x %X".
CString AdjustedText(unsigned long long epochMs);
// The rows of a transmitter list (serial number, firmware, adjusted) for every station.
void FillTransmitterList(CListCtrl& list, const std::vector<CSorvikTransmitterParams>& stations);

// The geoid slopes at the first assigned station with a full position (both 0 without one).
void StationGeoidSlopes(double& slopeNorth, double& slopeEast);

// Sends the project's stations and the receiver settings to `receiver`: fast positioning
// stopped, the configuration tried up to five times, fast positioning restored. `configured`
// tells whether the configuration went through; the result whether the restore did (false too
// when the configuration failed).
bool ConfigureReceiver(CpzGPS& receiver, bool uploadTransmitters, bool& configured);

// A text button over the template control `id` of `parent`, kept above its neighbours; the
// caller owns it.
VU21BitmapButton* TextButton(CWnd* parent, unsigned id, const wchar_t* text);
// Shows or hides a window that exists.
void Show(CWnd* window, bool show);

// A message box captioned with the application's name.
int Message(CWnd* parent, const CString& text, unsigned type);

} // namespace sorvik_ui

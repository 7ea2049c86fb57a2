// The options of one import or export run: which kinds of data it carries, whether an export
// writes one file or one per dataset, units forced on the parser, the window told of the run's
// end, the question asked before a file is overwritten, and the layouts of user text formats
// and of codes written as text. The settings own every object they point to.
#pragma once

#include "orbisk/ieObjects/IEAsciiFields.h"
#include "orbisk/ieObjects/IEInterfaces.h"
#include "orbisk/ieObjects/IEUnits.h"
#include "platform/base/WinTypes.h"
#include "platform/brastel/QelvArray.h"

class CIEMessageBox;

// Kinds of data a run carries; a set of them is a bit set, bit n for value n.
enum EIEDataType : int {
  IE_DATA_POINTS = 0, // with lines, the kinds an export may write one file per dataset for
  IE_DATA_LINES = 1,
  IE_DATA_SUITE_POINTS = 2, // the suite's own point imports ask for this; converted like points
  IE_DATA_SURFACES = 3,
  IE_DATA_4 = 4, // layers are taken over for it, as for points, lines and layers
  IE_DATA_HORIZONTAL_ALIGNMENTS = 5,
  IE_DATA_VERTICAL_ALIGNMENTS = 6,
  IE_DATA_CROSS_SECTIONS = 7,
  IE_DATA_ROADS = 8,
  IE_DATA_9 = 9,
  IE_DATA_TEMPLATES = 10, // cross-section sets into road templates
  IE_DATA_11 = 11,
  IE_DATA_LOCALIZATION = 12,
  IE_DATA_13 = 13,
  IE_DATA_14 = 14,
  IE_DATA_LAYERS = 15,
  IE_DATA_16 = 16,
};

// The layout of a user text format: the delimiter, two flags and the columns in order.
struct TUserASCIISettingsData {
  IE_DECLARE_ALLOCATION
  TUserASCIISettingsData() = default;
  TUserASCIISettingsData(const TUserASCIISettingsData&) = default;
  TUserASCIISettingsData& operator=(const TUserASCIISettingsData&) = default;
  virtual ~TUserASCIISettingsData() = default;

  wchar_t m_cDelimiter = L',';
  bool m_bFlag1 = false;
  bool m_bFlag2 = false;
  qelv_templ::CQelvArray<IEAsciiFields::EType> m_Fields;
};

// How the codes of an object are written as one text: the parts written for each code, in
// order, and the four separators the parts may ask for.
struct TIECodeStyle {
  IE_DECLARE_ALLOCATION
  enum ESeparator : int {
    CODE_SEPARATOR = 0,
    STRING_SEPARATOR = 1,
    CONTROL_CODE_SEPARATOR = 2,
    NOTE_SEPARATOR = 3,
  };

  // Carried and copied; the writer of codes does not read it.
  qelv_text::CQelvStringT<wchar_t> m_sLeadingText;
  qelv_templ::CQelvArray<IEAsciiFields::EType> m_Fields;
  qelv_text::CQelvStringT<wchar_t> m_Separators[4];
};

// Options of the DXF import parser; no record means that parser's own defaults.
struct TIEDXFImportOptions {
  IE_DECLARE_ALLOCATION
  TIEDXFImportOptions() = default;
  TIEDXFImportOptions(const TIEDXFImportOptions&) = default;
  TIEDXFImportOptions& operator=(const TIEDXFImportOptions&) = default;

  int m_nValues[2] = {0, 0};
  bool m_bFlags[3] = {false, false, false};
};

struct TIESettings {
  IE_DECLARE_ALLOCATION
  TIESettings();
  TIESettings(const TIESettings& other);
  TIESettings& operator=(const TIESettings& other);
  virtual ~TIESettings();

  // Values outside 0 to 31 have no bit: adding or removing them changes nothing and they are
  // never held.
  void AddDataType(EIEDataType type);
  void RemoveDataType(EIEDataType type);
  void RemoveAllDataTypes() { m_dwDataTypes = 0; }
  bool HasDataType(EIEDataType type) const;
  // Exactly one of the kinds 0 to 16 is held, and it is this one.
  bool HasOnlyThisDataType(EIEDataType type) const;

  DWORD m_dwDataTypes;
  // Export: one format writer run for the whole data (true) or one file per dataset.
  bool m_bOneFile;
  CIEMessageBox* m_pOverwriteMessageBox;
  EDIST_UNITS m_eDistUnits;   // DIST_NOT_SET: the file's own units apply
  EANGLE_UNITS m_eAngleUnits; // ANGLE_NOT_SET: the file's own units apply
  // Options of the format plug-ins; the library only keeps and copies them.
  int m_nPluginValue;
  int m_nPluginValues[3];
  TUserASCIISettingsData* m_pUserASCIISettings;
  bool m_bPluginFlag1;
  bool m_bPluginFlag2;
  bool m_bPluginFlag3;
  TIECodeStyle* m_pCodeStyle;
  TIEDXFImportOptions* m_pDXFImportOptions;
  bool m_bPluginFlags[4];
  HWND m_hNotifyWnd;

private:
  // Back to a new run's settings; the owned objects are destroyed.
  void reset();
  // Every value of the other settings, with copies of its owned objects.
  void clone(const TIESettings& other);
};

// The records that describe an import: the common definitions (what to import and from where)
// and the options record (which kinds of data to convert). The import driver fills them and the
// conversion worker reads them; the report record and the callback are in ImportMessage.h.
#pragma once

#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IESettings.h"

#include <vector>

struct TIECommonDefinitions {
  using Text = qelv_text::CQelvStringT<wchar_t>;

  TIECommonDefinitions() = default;
  virtual ~TIECommonDefinitions() = default;

  // The provider's code of the source format of an import type (74 for every type without one).
  static int FormatCodeFor(EImportType type);

  Text m_strFilePath;
  int m_nFormatCode = 0;
  // The distance unit recorded in the imported job information; 26 (DIST_NOT_SET): the file's.
  int m_nDistUnits = DIST_NOT_SET;
  TIESettings m_Settings;
  EImportType m_eImportType = static_cast<EImportType>(0);
};

struct TIEJobOptions {
  using Text = qelv_text::CQelvStringT<wchar_t>;

  // The flags of the first group the import sets.
  enum EFirstFlag : int {
    FIRST_HORIZONTAL_ALIGNMENTS = 1,
    FIRST_VERTICAL_PROFILES = 2,
    FIRST_CROSS_SECTIONS = 3,
  };
  // The flags of the second group the import sets.
  enum ESecondFlag : int {
    SECOND_POINTS = 0,
    SECOND_LINEWORK = 4,
    SECOND_CONTROL_POINTS = 6,
  };

  TIEJobOptions() { m_bSecondFlags[SECOND_POINTS] = true; }

  int m_nDirection = 1; // 1: import
  int m_nJobKind = 5;   // 5: import; the worker converts for 1, 3 and 5
  Text m_strTexts[2];
  int m_nJobMode = 0; // not 0: cross-section sets only when road templates are requested
  int m_nValues[2] = {0, 0};
  bool m_bFirstFlags[12] = {};
  std::vector<Text> m_TextLists[2];
  bool m_bSecondFlags[10] = {};
};

// The extent of a dataset, from which drawing exporters derive default text, dash and symbol
// sizes.
#pragma once

#include "orbisk/ieObjects/IECoords.h"

class CHeaderInfo {
public:
  IE_DECLARE_ALLOCATION
  enum EMinMax : int {
    BORDER_MIN = 0,
    BORDER_MAX = 1,
  };

  CHeaderInfo() { reset(); }
  CHeaderInfo(const CHeaderInfo& other) : CHeaderInfo() { clone(other); }
  CHeaderInfo& operator=(const CHeaderInfo& other)
  {
    clone(other);
    return *this;
  }

  // Undefined, with the integer and reals back to 0, 0, 0 and 1; the borders keep their values.
  void reset();
  // The borders, the defined flag, the integer and the first real; the other reals stay.
  void clone(const CHeaderInfo& other);
  bool IsMinMaxDefined() const { return m_bMinMaxDefined; }
  const CIEPosition3D& GetBorder(EMinMax which) const { return m_Borders[which == BORDER_MAX ? 1 : 0]; }
  // The first position sets both borders; every later one widens them per axis.
  void UpdateBorders(const CIEPosition3D& position);
  // A hundredth of the extent's width plus height; 0.2 while undefined.
  double CalcAutoTextSize() const;
  // From the larger horizontal extent d: dash min(d / 20, 1), gap two thirds of it and dot
  // minus one third. The outputs stay as they were while undefined.
  void CalcAutoDashSize(double& dash, double& gap, double& dot) const;
  // 0.015 of the larger horizontal extent; the output stays as it was while undefined.
  void CalcAutoSymbolSize(double& size) const;

  CIEPosition3D m_Borders[2];
  bool m_bMinMaxDefined;
  // Kept for the format plug-ins; nothing in the library reads them.
  int m_nValue;
  double m_dValues[3];

private:
  // The larger of the x and y extents (an axis with a border beyond 1e10 counts 0); -1 while
  // undefined.
  double CalcMaxDiff() const;
};

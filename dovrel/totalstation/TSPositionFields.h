// The target's fields that the total-station status dialogs show on their position page: the
// grid coordinates (through the dialog's coordinate edit), the horizontal and vertical angle and
// the slope distance, with their labels, under the control ids both dialogs' templates use.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "tessam/controls/CoordinateEdit.h"
#include "zentha/GeoTypes.h"

class CDataExchange;
class CImplement;
class CTotalStation;
class CWnd;

struct TSPositionFields {
  static constexpr UINT kNorthing = 15566;
  static constexpr UINT kEasting = 15563;
  static constexpr UINT kElevation = 15564;
  static constexpr UINT kHorizontalAngle = 15565;
  static constexpr UINT kVerticalAngle = 15568;
  static constexpr UINT kSlopeDistance = 15567;
  static constexpr UINT kNorthingLabel = 16103;
  static constexpr UINT kEastingLabel = 16100;
  static constexpr UINT kElevationLabel = 16101;
  static constexpr UINT kHorizontalLabel = 16102;
  static constexpr UINT kVerticalLabel = 16109;
  static constexpr UINT kSlopeLabel = 16104;

  // Every value starts unset.
  TSPositionFields();

  void Exchange(CDataExchange* pDX);
  // "Northing", "Easting", "Elevation", "HZ", "V" and "SD" on the labels of `page`.
  static void SetLabels(CWnd& page);
  // The coordinate edit shows `target` through the three distance fields and their labels.
  void InitialiseCoordinate(CCoordinateEdit& coordinate, CGeoPoint* target);
  void ShowHVD(const geo_hvd& hvd);
  // The station's target as the point of interest of `implement`: the prism stands above it by
  // the implement's sensor offset, a reflectorless measurement is on the point itself, and an
  // unmeasured elevation stays unset.
  static geo_nee ImplementTarget(CTotalStation& station, CImplement* implement);

  CHorizontalDistanceEdit m_northing;
  CHorizontalDistanceEdit m_easting;
  CVerticalDistanceEdit m_elevation;
  CBearingEdit m_horizontal;
  CVerticalAngleEdit m_vertical;
  CHorizontalDistanceEdit m_slope;
  CStatic m_northingLabel;
  CStatic m_eastingLabel;
  CStatic m_elevationLabel;
};

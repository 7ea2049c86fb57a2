// CCoordinateEdit binds a point to the quantity edits of a dialog: two horizontal-distance edits,
// ordered and labelled by the unit system's coordinate order (north/east, east/north or X/Y), and
// a vertical-distance edit for the elevation, shown only when the unit system works in three
// dimensions; optionally an observe button beside them. The edit window itself is a hidden anchor
// on the dialog; the user types into the quantity edits, and DDX_CoordinateControl exchanges their
// values with the point.
#pragma once

#include "platform/mfc/Controls.h"

#include <cstdint>

class CDataExchange;
class CGeoPoint;
class CHorizontalDistanceEdit;
class CQuantityUnits;
class CVerticalDistanceEdit;
class VU21BitmapButton;

enum coordedit_LabelType : int {
  coordedit_Words = 0,       // "North", "East", "Elev"
  coordedit_Letters = 1,     // "N", "E", "Z"
  coordedit_Differences = 2, // "dN", "dE", "dZ"
};

class CCoordinateEdit : public CEdit {
public:
  CCoordinateEdit();
  ~CCoordinateEdit() override;
  CCoordinateEdit(const CCoordinateEdit&) = delete;
  CCoordinateEdit& operator=(const CCoordinateEdit&) = delete;

  // Binds the point and the controls (any edit or label may be null: its row is skipped), makes
  // the observe button on this edit's parent when asked, puts the point's values into the edits,
  // labels the rows and shows the elevation row only in three dimensions.
  void Initialise(CGeoPoint* point, CHorizontalDistanceEdit* first, CHorizontalDistanceEdit* second,
                  CVerticalDistanceEdit* elevation, CStatic* firstLabel, CStatic* secondLabel,
                  CStatic* elevationLabel, CQuantityUnits* units, bool observeButton, std::uint32_t buttonId,
                  coordedit_LabelType labelType);
  // Writes the point's values into the edits and redisplays them.
  void Refresh();
  // Enables or disables the observe button, its caption in the button-text or grey-text colour.
  void EnableObserveButton(int enable);

  // True when the first edit holds the north value in the unit system's order.
  bool FirstIsNorth() const;
  // Takes the edits' values into the point (north or east by the order, the elevation).
  void SaveToPoint();

  CGeoPoint* Point() const { return m_point; }
  VU21BitmapButton* ObserveButton() const { return m_observeButton; }

private:
  // The edits' values from the point; each edit redisplays when asked.
  void LoadFromPoint(bool redisplay);
  void SetLabels(coordedit_LabelType labelType);

  CQuantityUnits* m_units = nullptr;
  CGeoPoint* m_point = nullptr;
  CHorizontalDistanceEdit* m_first = nullptr;
  CHorizontalDistanceEdit* m_second = nullptr;
  CVerticalDistanceEdit* m_elevation = nullptr;
  CStatic* m_firstLabel = nullptr;
  CStatic* m_secondLabel = nullptr;
  CStatic* m_elevationLabel = nullptr;
  VU21BitmapButton* m_observeButton = nullptr;
};

void DDX_CoordinateControl(CDataExchange* pDX, int nIDC, CCoordinateEdit& rControl);

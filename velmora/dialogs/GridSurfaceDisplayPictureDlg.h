// CGridSurfaceDisplayPictureDlg is the "Picture" page of the grid surfaces dialog: the selected
// grid drawn in a plan window, each cell coloured by the grid's display mode. The grids dialog
// calls ShowGrid whenever it shows another grid and fills Lines() with the project's polylines.
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Afx.h"

#include <cstdint>
#include <memory>
#include <string>

class CGeoZGrid;
class CLN3File;
class CPlanWnd;
class CQuantityUnits;

class CGridSurfaceDisplayPictureDlg : public VU21TabDialog {
public:
  // The colour of a cell that is not drawn.
  static constexpr COLORREF kNotDrawn = 0xFFFFFFFF;
  // The plan window's layers: linework and scale bar, the as-built grid and its boundary.
  static constexpr std::uint64_t kViewLayers = 0x20020000ull | (0x202ull << 32);

  explicit CGridSurfaceDisplayPictureDlg(VU21GenericDlg* owner, CWnd* parent = nullptr);
  ~CGridSurfaceDisplayPictureDlg() override;

  std::wstring TabName() override;
  // Shows `grid` (a grid of no area leaves the picture as it was); with `readOnly` only reads
  // the page's controls. `page` is handed to the cell colour operation as its context.
  void ShowGrid(CGeoZGrid* grid, CWnd* page, bool readOnly);

  // The colour of cell (column, row) of `grid` by its display mode, kNotDrawn for none.
  static COLORREF CellColor(CGeoZGrid* grid, int column, int row, void* page);
  // The scale ShowGrid sets for a window of the given pixels and the grid's extents.
  static double FitScale(int widthPixels, int heightPixels, double eastExtent, double northExtent);

  CPlanWnd* PlanWnd() const { return m_plan.get(); }
  CLN3File* Lines() const { return m_lines.get(); }
  const CRect& PlanRect() const { return m_planRect; }
  double CentreNorth() const { return m_centreNorth; }
  double CentreEast() const { return m_centreEast; }
  double Scale() const { return m_scale; }
  // The grid the plan window draws (null: none).
  CGeoZGrid* ShownGrid() const { return m_shown; }

  CQuantityUnits* m_pUnits = nullptr;

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnDestroy();
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

private:
  std::unique_ptr<CPlanWnd> m_plan;
  std::unique_ptr<CLN3File> m_lines;
  CRect m_planRect;
  double m_centreNorth = 0.0;
  double m_centreEast = 0.0;
  double m_scale = 0.0;
  CGeoZGrid* m_shown = nullptr;
};

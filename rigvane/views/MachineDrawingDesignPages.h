// The machine drawing design pages: three setup pages on which the user draws the machine's
// outline as seen from above (plan), from the side (profile) and from the front (section).
//
// Each page hosts a drawing board (CPolyWnd) over its placeholder control, shows the machine's
// points of interest on it as labelled reference points, and keeps its drawing in the machine
// file as the "PolygonDrawing" record of its view number (plan 0, profile 1, section 2). The
// board exists only while its page is active: it is created on every activation, loaded from the
// record of the page's view, and destroyed on every departure, when its drawing is written back
// (modified, or created when the file has none of that view). A page touches no other view's
// record and never saves the file. A stored polygon with a corner that is not a number or lies
// beyond any machine's reach is refused (counted, not shown, not written back).
//
// A machine family that offers these pages constructs the three (no arguments) and adds them, in
// the order plan, profile, section, to its setup page list after its points-of-interest page.
#pragma once

#include "rigvane/setup/RigvanePage.h"
#include "rigvane/views/PolyWnd.h"

// What tells the three pages apart.
struct MachineDrawingDesign {
  UINT templateId;          // dialog template
  UINT titleId;             // string shown as the sheet's title
  const wchar_t* boardName; // the drawing board's window name
  int view;                 // the "View" value of the page's drawing record
};

class CMachineDrawingDesignDlg : public CRigvanePage {
public:
  // The drawing board's placeholder control and its own control id.
  static constexpr UINT kBoardPlaceholder = 14293;
  static constexpr UINT kTitle = 13199;

  explicit CMachineDrawingDesignDlg(const MachineDrawingDesign& design, CWnd* parent = nullptr);
  ~CMachineDrawingDesignDlg() override;

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  const MachineDrawingDesign& Design() const { return m_design; }
  // The page's drawing board; its window exists only while the page is active.
  CPolyWnd& Board() { return m_polyWnd; }
  // Polygons of the view's record refused at the last activation.
  int RefusedPolygons() const { return m_refusedPolygons; }

protected:
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(CDataExchange* dx) override;

private:
  void LoadPointsOfInterest();
  void LoadDrawing();
  void StoreDrawing();

  MachineDrawingDesign m_design;
  CPolyWnd m_polyWnd;
  int m_refusedPolygons = 0;
};

// The plan: the outline seen from above (View 0).
class CMachinePlanviewDesignDlg : public CMachineDrawingDesignDlg {
public:
  static constexpr UINT IDD = 13148;
  static constexpr UINT kTitleString = 13624; // "Machine plan view"
  static constexpr int kView = 0;
  explicit CMachinePlanviewDesignDlg(CWnd* parent = nullptr);
};

// The profile: the outline seen from the side (View 1).
class CMachineProfileviewDesignDlg : public CMachineDrawingDesignDlg {
public:
  static constexpr UINT IDD = 13149;
  static constexpr UINT kTitleString = 13625; // "Machine profile view"
  static constexpr int kView = 1;
  explicit CMachineProfileviewDesignDlg(CWnd* parent = nullptr);
};

// The section: the outline seen from the front (View 2).
class CMachineSectionviewDesignDlg : public CMachineDrawingDesignDlg {
public:
  static constexpr UINT IDD = 13150;
  static constexpr UINT kTitleString = 13626; // "Machine section view"
  static constexpr int kView = 2;
  explicit CMachineSectionviewDesignDlg(CWnd* parent = nullptr);
};

// The multi-surface section window and button: the cross-section of every visible surface of a
// project at once, each in its own colour and with its name, with the design surface's isolated
// region (the main section), its feature ticks and names, and the steer line. They keep all of
// the single-surface views (view request, drawing thread, transform, texts, clipping, the
// button's scale bar) and replace the three section steps by those of CMultiSectionPart. The
// twins differ in one thing: of several segments with the steer feature's name the window's
// steer line stands at the first, the button's at the last.
//
// Locking: every step runs under the view lock for its whole run, so setters wait for a
// calculation or a drawing pass to end; an iterator's own lock is taken inside the view lock,
// never the other way round. The caller keeps the surfaces and the iterator array alive and
// unchanged until the next SetQJ3Data or the view's end.
#pragma once

#include "rigvane/views/SectionViewButton.h"
#include "rigvane/views/SectionWnd.h"

#include <map>
#include <utility>
#include <memory>
#include <vector>

class CQJ3Surface;

// The three section steps of the multi-surface views over a section view's shared part.
class CMultiSectionPart {
public:
  CMultiSectionPart(CSectionViewCore& view, bool firstMatch);
  ~CMultiSectionPart();
  CMultiSectionPart(const CMultiSectionPart&) = delete;
  CMultiSectionPart& operator=(const CMultiSectionPart&) = delete;

  void SetQJ3Data(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators,
                  std::uint16_t designId, std::uint16_t steerId, double tolerance);
  void Calc(const geo_nee& left, const geo_nee& right);
  void Copy();
  void Render(CDC& dc, COLORREF background);
  // The rotated label font of an angle in radians (-45 to +44 degrees in one-degree steps).
  HFONT LabelFont(double angle);
  double SteerPointAdjustment(int index, CGeoPoint& point, double offset);

  int DesignIndex();
  int SteerIndex();
  double Tolerance();
  std::vector<CGeoSection> DrawnSections();
  CGeoSection DrawnMainSection();
  // The "_SUB" surface looked for when design and steer name the same surface (kept unread).
  bool SubSurfaceFound() const { return m_subFound; }
  int SubSurfaceIndex() const { return m_subIndex; }

private:
  bool Usable(int i) const;
  void CalcSurface(int i, const geo_nee& left, const geo_nee& right);
  void FindSteerPoint(int i, const geo_nee& left, const geo_nee& right);
  void DrawSection(CDC& dc, CGeoSection& section, CPen& pen, CPen* dottedPen);
  void LabelSurface(CDC& dc, int i);
  void DrawFeatures(CDC& dc, CGeoSection& section, bool names, COLORREF background);

  CSectionViewCore& m_view;
  bool m_firstMatch;
  std::vector<CQJ3Surface*> m_surfaces;
  CGeoSurfaceIterator* m_iterators = nullptr;
  int m_design = -1;
  int m_steer = -1;
  double m_tolerance = 0.001;
  std::vector<CGeoSection> m_sections;
  std::vector<CGeoSection> m_drawSections;
  bool m_subFound = false;
  int m_subIndex = -1;
  std::map<int, std::unique_ptr<CFont>> m_labelFonts;
};

// The multi-surface steps over a single-surface view (the window or the button).
template <class View> class CMultiSectionSteps : public View {
public:
  template <class... Args>
  explicit CMultiSectionSteps(bool firstMatch, Args&&... args)
      : View(std::forward<Args>(args)...), m_multi(*this, firstMatch)
  {
  }

  void SetQJ3Data(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators,
                  std::uint16_t designId, std::uint16_t steerId, double tolerance)
  {
    m_multi.SetQJ3Data(surfaces, iterators, designId, steerId, tolerance);
  }
  HFONT LabelFont(double angle) { return m_multi.LabelFont(angle); }
  CMultiSectionPart& Multi() { return m_multi; }

  void CopySectionData() override { m_multi.Copy(); }
  void CalcSectionData(geo_nee& left, geo_nee& right) override { m_multi.Calc(left, right); }
  void RenderSectionData(CDC* dc) override
  {
    if (dc)
      m_multi.Render(*dc, this->SectionBackground());
  }

protected:
  double SteerPointAdjustment(int index, CGeoPoint& point, double offset)
  {
    return m_multi.SteerPointAdjustment(index, point, offset);
  }

private:
  CMultiSectionPart m_multi;
};

// The window: of several matching features the steer line stands at the first.
class CMultiSectionWindow : public CMultiSectionSteps<CSectionWnd> {
public:
  CMultiSectionWindow();
  CMultiSectionWindow(ViewClock clock, std::uint64_t periodMs);
  ~CMultiSectionWindow() override;
};

// The button: of several matching features the steer line stands at the last.
class CMultiSectionViewButton : public CMultiSectionSteps<CSectionViewButton> {
public:
  CMultiSectionViewButton(CWnd* parent, UINT id, COLORREF colour);
  CMultiSectionViewButton(CWnd* parent, UINT id, COLORREF colour, ViewClock clock, std::uint64_t periodMs);
  ~CMultiSectionViewButton() override;
};

// The multi-surface profile views: CMultiProfileWindow (a CProfileWnd) and
// CMultiProfileViewButton (a CProfileViewButton) show the profile of every visible surface of a
// QJ3 project at once along the machine's line of travel, each in its own profile colour and
// optionally named. One surface, chosen by name, is the main surface: drawn in the view's surface
// pen, its vertices ticked and named on request, and, while it is isolated, its full profile
// lowered by its additional offset with its isolated region drawn in the surface pen.
//
// The twins replace only the three section operations of their bases; the state and drawing they
// share is CMultiProfileSections. All three operations hold the view lock for their whole run.
#pragma once

#include "rigvane/views/ProfileViewButton.h"
#include "rigvane/views/ProfileWnd.h"
#include "tessam/GeoSection.h"

#include <cstdint>
#include <utility>
#include <vector>

class CQJ3Surface;
class CGeoSurfaceIterator;
class CGeo7PTrans;

// The label fonts: 90 fonts rotated from -45 to +44 degrees in one-degree steps.
class ProfileLabelFonts {
public:
  ProfileLabelFonts();
  ~ProfileLabelFonts();
  ProfileLabelFonts(const ProfileLabelFonts&) = delete;
  ProfileLabelFonts& operator=(const ProfileLabelFonts&) = delete;
  // The font of the whole degree nearest the angle (radians), held to -45..+44; an unset angle
  // gives the level font.
  HFONT GetFont(double angle) const;
  static int DegreeIndex(double angle);

private:
  HFONT m_fonts[90];
};

// What a frame of either twin hands the shared drawing.
struct MultiProfileFrame {
  CGeo7PTrans* trans;
  int width, height;
  double scale;
  std::uint32_t flags;
  COLORREF nameBackground; // the vertex names take its complementary colour
  CPen* surfacePen;
  CPen* secondPen;
  CPen* dottedPen;
  int labelDistance;  // along the line when not reversed (window 220, button 60)
  int labelElevation; // where the label's elevation is taken (window 20, button 40)
};

class CMultiProfileSections {
public:
  CMultiProfileSections();
  ~CMultiProfileSections();

  // The project's surfaces (not owned) with the parallel iterator array; the first usable,
  // visible surface named `mainName` (ignoring case) is the main one. An empty vector or one
  // null entry leaves the view without surfaces.
  void Set(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators, const wchar_t* mainName,
           double tolerance);
  void Calc(const geo_nee& start, const geo_nee& end);
  void Copy();
  void Render(CDC& dc, const MultiProfileFrame& frame);

  int MainIndex() const { return m_main; }
  std::size_t Count() const { return m_surfaces.size(); }
  const CGeoSection& Drawn(std::size_t i) const { return m_drawn[i]; }
  const CGeoSection& MainDrawn() const { return m_mainDrawn; }
  HFONT LabelFont(double angle) const { return m_fonts.GetFont(angle); }

private:
  bool Drawable(const CQJ3Surface* surface) const;
  void RenderSurface(CDC& dc, const MultiProfileFrame& frame, std::size_t i);
  void LabelSurface(CDC& dc, const MultiProfileFrame& frame, const CQJ3Surface& surface, const CGeoSection& drawn);
  void RenderMain(CDC& dc, const MultiProfileFrame& frame);
  void Ticks(CDC& dc, const MultiProfileFrame& frame, const CGeoSection& section);
  void VertexNames(CDC& dc, const MultiProfileFrame& frame, const CGeoSection& section);

  std::vector<CQJ3Surface*> m_surfaces;
  CGeoSurfaceIterator* m_iterators = nullptr;
  int m_main = -1;
  double m_tolerance = 0.001;
  std::vector<CGeoSection> m_working;
  std::vector<CGeoSection> m_drawn;
  CGeoSection m_mainWorking;
  CGeoSection m_mainDrawn;
  ProfileLabelFonts m_fonts;
};

// The multi-surface section steps over a single-surface profile view (the window or the button);
// each holds the view lock for its whole run.
template <class View> class CMultiProfileSteps : public View {
public:
  template <class... Args>
  explicit CMultiProfileSteps(Args&&... args) : View(std::forward<Args>(args)...)
  {
  }

  void SetQJ3Data(const std::vector<CQJ3Surface*>& surfaces, CGeoSurfaceIterator* iterators, const wchar_t* mainName,
                  double tolerance)
  {
    this->m_viewLock.Lock();
    m_sections.Set(surfaces, iterators, mainName, tolerance);
    this->m_viewLock.Unlock();
  }
  HFONT LabelFont(double angle) const { return m_sections.LabelFont(angle); }
  const CMultiProfileSections& Sections() const { return m_sections; }

protected:
  void CopySectionData() override
  {
    this->m_viewLock.Lock();
    m_sections.Copy();
    this->m_viewLock.Unlock();
  }
  void CalcSectionData(geo_nee& start, geo_nee& end) override
  {
    this->m_viewLock.Lock();
    m_sections.Calc(start, end);
    this->m_viewLock.Unlock();
  }
  // Draws with the twin's label distances and the background its vertex names stand on.
  void RenderSections(CDC& dc, COLORREF nameBackground, int labelDistance, int labelElevation)
  {
    this->m_viewLock.Lock();
    const MultiProfileFrame frame{&this->m_viewTrans,    this->m_frameWidth,   this->m_frameHeight,
                                  this->m_scale.load(),  this->m_flags,        nameBackground,
                                  &this->m_pens.surface, &this->m_pens.second, &this->m_pens.dotted,
                                  labelDistance,         labelElevation};
    m_sections.Render(dc, frame);
    this->m_viewLock.Unlock();
  }
  // Lets go of the caller's surfaces; the twins' destructors call it once their thread stopped.
  void ReleaseSections()
  {
    this->m_viewLock.Lock();
    m_sections.Set({}, nullptr, nullptr, 0.001);
    this->m_viewLock.Unlock();
  }

  CMultiProfileSections m_sections;
};

class CMultiProfileWindow : public CMultiProfileSteps<CProfileWnd> {
public:
  explicit CMultiProfileWindow(ViewClock clock = ViewSteadyMilliseconds, std::uint64_t periodMs = VIEW_REQUEST_PERIOD);
  ~CMultiProfileWindow() override;

protected:
  // Names 220 px along the line, their elevation at 20 px; vertex names on the map background.
  void RenderSectionData(CDC& dc) override;
};

class CMultiProfileViewButton : public CMultiProfileSteps<CProfileViewButton> {
public:
  CMultiProfileViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock = ViewSteadyMilliseconds,
                          std::uint64_t periodMs = VIEW_REQUEST_PERIOD);
  ~CMultiProfileViewButton() override;

protected:
  // Names 60 px along the line, their elevation at 40 px; vertex names on the face colour.
  void RenderSectionData(CDC& dc) override;
};

// Buttons that show values over time as line graphs on the control set's bitmap button face.
//
//   CTimeLineGraphButton     named data sets of sampled values, drawn newest-left; the picture is
//                            rendered at once or by a drawing thread of the button's own
//   CTimeDistGraphButton     values in millimetres, with a vertical distance scale in the unit
//                            system's vertical unit
//   CTimeVolRateGraphButton  a volume-rate scale; the newest sample at the right edge
//   CElevationHistoryButton  a distance graph with the data set "Default"
//   CCutFillHistoryButton    an elevation history with a second data set, "SorvikData", fed with
//                            cut/fill values
//
// The data sets are guarded by the graph's lock, the face bitmap by the bitmap button's own lock.
// Draw with flag 0x4 pulses the drawing thread and returns at once; a pulse that arrives while the
// thread is drawing is lost. Destroying a button stops its thread and waits for it.
#pragma once

#include "pemrin/BitmapButton.h"
#include "platform/base/Sync.h"
#include "platform/mfc/GdiObject.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGeoPoint;
class CGeoSurfaceIterator;
class CQuantityUnits;

class CTimeLineGraphButton : public VU21BitmapButton {
public:
  // The value of an age that holds no sample.
  static constexpr std::int32_t kNoValue = INT_MAX;
  // Draw's flag: leave the rendering to the drawing thread.
  static constexpr std::uint32_t kDrawOnThread = 0x4;

  // The button over the parent's control `id` (a placeholder of the dialog), its three colours
  // face, background and border. Samples are taken every `sampleInterval` ms; `timeSpan` ms span
  // the width and `valueRange` the height.
  CTimeLineGraphButton(CWnd* parent, UINT id, CQuantityUnits* units, std::uint32_t sampleInterval,
                       std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face, COLORREF background,
                       COLORREF border);
  ~CTimeLineGraphButton() override;
  CTimeLineGraphButton(const CTimeLineGraphButton&) = delete;
  CTimeLineGraphButton& operator=(const CTimeLineGraphButton&) = delete;

  // New width in time: every data set restarts empty with the new capacity.
  virtual void UpdateTimeSpan(std::uint32_t timeSpan);
  // A data set drawn with its own pen (a set of the same name is replaced).
  virtual void AddNamedDataSet(const wchar_t* name, std::int32_t base, int penStyle, int penWidth,
                               COLORREF penColour);
  // Appends a sample; when the set is full its newest visible count - 1 samples are kept first.
  virtual void UpdateDataSet(const wchar_t* name, std::int32_t value);
  // Stores the centre value and renders, at once or (flag 0x4) on the drawing thread.
  virtual void Draw(std::int32_t centreValue, std::uint32_t flags);
  // Empties every data set's history; the sets stay.
  virtual void Reset();
  // The sample of that age (ms) of a set; kNoValue beyond the samples held or for no such set.
  virtual std::int32_t GetYAxisValue(const wchar_t* name, std::uint32_t age);
  // Draws the graph into the button's face.
  virtual void Render();

  std::uint32_t Pixels2Milliseconds(int pixels) const;
  int Milliseconds2Pixels(std::uint32_t milliseconds) const;
  std::int32_t Pixels2YValue(int pixels) const;
  int YValue2Pixels(std::int32_t value) const;

  double MillisecondsPerPixel() const { return m_msPerPixel; }
  double UnitsPerPixel() const { return m_unitsPerPixel; }
  std::uint32_t VisibleCount() const { return m_visibleCount; }
  std::uint32_t Capacity() const { return m_capacity; }
  std::uint32_t SampleInterval() const { return m_sampleInterval; }
  std::int32_t CentreValue() { return Locked(m_centreValue); }
  // The number of samples a set holds (0 for no such set).
  std::int32_t SampleCount(const wchar_t* name);
  HANDLE DrawingThread() const { return m_thread; }

  // The tick count the history buttons throttle by (the system's by default); setting it also
  // takes the last accepted sample's tick from it.
  void SetTickSource(std::function<DWORD()> tickCount);
  // An event set after every rendering (none by default), for those who wait for a picture.
  void SetRenderedEvent(HANDLE event) { m_renderedEvent = event; }

protected:
  struct DataSet {
    std::int32_t base = 0;
    std::vector<std::int16_t> samples; // value - base, newest last
    std::int32_t count = 0;
  };

  // Appends a sample to a set that is full first trimmed to its newest `keep` samples.
  static void Append(DataSet& set, std::int32_t value, std::uint32_t keep);
  DataSet* Find(const wchar_t* name);
  // A member read under the graph's lock (the centre values: Draw writes them on the user
  // interface thread, the drawing thread reads them).
  std::int32_t Locked(const std::int32_t& value);
  // The same for the scale, which UpdateTimeSpan rewrites while the drawing thread renders.
  double Locked(const double& value);
  // The sample of that age of a set, kNoValue when it holds none.
  std::int32_t ValueAt(const wchar_t* name, std::uint32_t age);
  // Ends the drawing thread and waits for it (each derived destructor calls it first, so the
  // thread never renders through a part already destroyed).
  void StopDrawingThread();
  // True when at least 1.5 sample intervals passed since the last accepted sample; then that
  // sample's tick becomes now.
  bool AcceptSample();

  // Rendering steps shared by the graphs, on a memory context holding the face bitmap.
  struct Canvas {
    HDC dc = nullptr;
    int width = 0;  // the button's client width
    int height = 0; // and height
    // What the rendering replaced in the context, put back at its end.
    HGDIOBJ oldBitmap = nullptr;
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
    HGDIOBJ oldFont = nullptr;
  };
  // Opens the face for drawing (fill and frame drawn), or false when there is none.
  bool BeginRender(Canvas& canvas, int frameInset);
  void EndRender(Canvas& canvas);
  // The curves of every data set with a pen; the newest sample at `x0`, older ones toward the
  // right (direction 1) or left (-1); values read through `value`, centred on `centre`.
  void DrawCurves(Canvas& canvas, int x0, int direction, std::int32_t centre,
                  const std::function<std::int32_t(const wchar_t*, std::uint32_t)>& value);
  // A 10-pixel white tick at the left edge at y and its label beside it.
  void DrawTick(Canvas& canvas, int y, const wchar_t* label);
  // Ticks from step x trunc(low / step) up to high, each at (high - tick) x rowsPerValue rows
  // from the top, labelled by `label`.
  void DrawScale(Canvas& canvas, double low, double high, double step, double rowsPerValue,
                 const std::function<CString(double)>& label);

  CQuantityUnits* m_units = nullptr;
  CCriticalSection m_lock;
  CFont m_font;
  std::uint32_t m_sampleInterval = 1;
  std::int32_t m_valueRange = 0;
  std::int32_t m_centreValue = 0;
  double m_msPerPixel = 0.0;
  double m_unitsPerPixel = 0.0;
  std::uint32_t m_capacity = 1;
  std::uint32_t m_visibleCount = 1;
  std::map<std::wstring, std::unique_ptr<CPen>> m_pens;
  std::map<std::wstring, DataSet> m_dataSets;
  DWORD m_lastSampleTick = 0;

  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

private:
  static DWORD DrawingThreadMain(LPVOID self);
  void ComputeScale(std::uint32_t timeSpan);
  int ClientWidth() const;
  int ClientHeight() const;

  HANDLE m_renderEvent = nullptr;
  HANDLE m_stopEvent = nullptr;
  HANDLE m_thread = nullptr;
  HANDLE m_renderedEvent = nullptr;
  std::function<DWORD()> m_tickCount;
};

// Values in millimetres, with a scale of vertical distances at the left edge.
class CTimeDistGraphButton : public CTimeLineGraphButton {
public:
  CTimeDistGraphButton(CWnd* parent, UINT id, CQuantityUnits* units, std::uint32_t sampleInterval,
                       std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face, COLORREF background,
                       COLORREF border);
  ~CTimeDistGraphButton() override;

  void Draw(std::int32_t centreValue, std::uint32_t flags) override;
  void Render() override;
  virtual std::int32_t GetDistValue(const wchar_t* name, std::uint32_t age);

  std::int32_t Pixels2Millimeters(int pixels) const { return Pixels2YValue(pixels); }
  int Millimeters2Pixels(std::int32_t millimetres) const { return YValue2Pixels(millimetres); }
  std::int32_t CentreMillimetres() { return Locked(m_centreMillimetres); }

protected:
  std::int32_t m_centreMillimetres = 0;
};

// Volume rates, the newest sample at the right edge, with a scale in steps of 50 display volume
// units per hour.
class CTimeVolRateGraphButton : public CTimeLineGraphButton {
public:
  CTimeVolRateGraphButton(CWnd* parent, UINT id, CQuantityUnits* units, std::uint32_t sampleInterval,
                          std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face, COLORREF background,
                          COLORREF border);
  ~CTimeVolRateGraphButton() override;

  void Render() override;
  virtual std::int32_t GetRateValue(const wchar_t* name, std::uint32_t age);

  std::int32_t Pixels2CubesPerHours(int pixels) const { return Pixels2YValue(pixels); }
  int CubesPerHour2Pixels(std::int32_t rate) const { return YValue2Pixels(rate); }
};

// A distance graph of elevations, data set "Default".
class CElevationHistoryButton : public CTimeDistGraphButton {
public:
  CElevationHistoryButton(CQuantityUnits* units, CWnd* parent, UINT id, std::uint32_t sampleInterval,
                          std::uint32_t timeSpan, std::int32_t valueRange, COLORREF face, COLORREF background,
                          COLORREF border);
  ~CElevationHistoryButton() override;

  virtual LRESULT OnCommsOpened(std::uint32_t, std::int32_t);
  virtual LRESULT OnCommsClosed(std::uint32_t, std::int32_t);
  // At most one sample per 1.5 sample intervals: the elevation (mm) of the position that the
  // position source gives, when that is set in 3D. Without a source no sample is taken.
  virtual LRESULT OnPositionUpdate(std::uint32_t, std::int32_t);

  // Where OnPositionUpdate takes the machine position from.
  void SetPositionSource(std::function<CGeoPoint()> source) { m_positionSource = std::move(source); }

private:
  std::function<CGeoPoint()> m_positionSource;
};

// An elevation history fed with cut/fill values: "Default" the first, "SorvikData" the second.
class CCutFillHistoryButton : public CElevationHistoryButton {
public:
  CCutFillHistoryButton(CQuantityUnits* units, CGeoSurfaceIterator* surface, CWnd* parent, UINT id,
                        std::uint32_t sampleInterval, std::uint32_t timeSpan, std::int32_t valueRange,
                        COLORREF face, COLORREF background, COLORREF border);
  ~CCutFillHistoryButton() override;

  // At most one call per 1.5 sample intervals is recorded: the values in millimetres relative to
  // the centre; an unset second value empties "SorvikData".
  void UpdateCutFill(double cutFill, double secondCutFill);

  CGeoSurfaceIterator* SurfaceIterator() const { return m_surface; }

private:
  CGeoSurfaceIterator* m_surface = nullptr;
};

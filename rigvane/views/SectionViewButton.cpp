/*
 * Draws a cross-section view on the face of a bitmap button. SetView stores a request and wakes
 * the drawing thread, whose DrawFrame takes the request, handles the section data and paints the
 * button's bitmap; invalidating the window then brings it to the screen. The view lock, the text
 * lock, the child list's lock and the bitmap lock each guard their own part. Rendering takes the
 * text and child locks while it holds the bitmap lock, so other code must not ask for the bitmap
 * while holding either of them.
 */
#include "rigvane/views/SectionViewButton.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NoImplement.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
constexpr double kPi = 3.14159265358979323846;
// Also the key colour when child faces are copied in: their pixels of this colour are left out and
// the view shows through.
constexpr COLORREF kButtonBackground = 0x008080;

} // namespace

// Labels a bar 100 pixels long, so the length is 100 / scale: 5 gives 20 m without decimals, 40
// gives 2.5 m with one, 200 gives 0.5 m with two. Exactly 10 m still has one decimal and exactly 1
// m has two. A scale of 0 or less, or NaN, is shown as a length of 0.
CString SectionScaleBarText(double scale)
{
  const double metres = scale > 0.0 ? 100.0 / scale : 0.0;
  const int decimals = metres > 10.0 ? 0 : (metres > 1.0 ? 1 : 2);
  CQuantityUnits* units = CQuantityUnits::Instance();
  if (!units)
    return CString();
  wchar_t buffer[64] = {};
  units->FormatHDistance(metres, decimals, buffer, 64);
  return CString(buffer);
}

CSectionViewButton::CSectionViewButton(CWnd* parent, UINT id, COLORREF colour)
    : CSectionViewButton(parent, id, colour, ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD)
{
}

CSectionViewButton::CSectionViewButton(CWnd* parent, UINT id, COLORREF colour, ViewClock clock,
                                       std::uint64_t periodMs)
    : VU21BitmapButton(parent, id, L"    ", colour, kButtonBackground, 0xFFFFFF, nullptr, 0xFFFFFF, 0, true),
      CSectionViewCore(40.0), m_viewBackground(kButtonBackground),
      m_thread([this] { DrawFrame(); }, std::move(clock), periodMs)
{
  MakePens(colour);
  m_complement1.CreatePen(PS_SOLID, 1, _complementarycolor(m_viewBackground));
  // Point sizes are given in tenths: 18 points for the view's texts, 10 for the scale bar.
  m_font.CreatePointFont(180, _V21DefaultFont());
  m_scaleFont.CreatePointFont(100, _V21DefaultFont());
}

CSectionViewButton::~CSectionViewButton()
{
  Destroy();
}

void CSectionViewButton::MakePens(COLORREF colour)
{
  m_pens.section.CreatePen(PS_SOLID, 2, RGB(0, 0xDF, 0));
  m_pens.feature.CreatePen(PS_SOLID, 2, RGB(0xDF, 0, 0));
  m_pens.centreLine.CreatePen(PS_SOLID, 2, RGB(0xDF, 0, 0));
  // The two steering pens contrast with the button's colour and are not touched by SetColors.
  m_pens.steer.CreatePen(PS_SOLID, 3, _complementarycolor(colour));
  m_pens.multiSteer.CreatePen(PS_SOLID, 3, _complementarycolor(colour));
  m_pens.dotted.CreatePen(PS_DASH, 1, RGB(0, 0xDF, 0));
  m_pens.featureMulti.CreatePen(PS_SOLID, 2, RGB(0xDF, 0, 0));
}

void CSectionViewButton::Destroy()
{
  // The thread stops before the fonts go, because RenderView selects them. After an earlier call
  // the destructor's own finds no font handles left, and DeleteObject then does nothing.
  m_thread.Stop();
  Guard lock(m_viewLock);
  m_font.DeleteObject();
  m_scaleFont.DeleteObject();
}

int CSectionViewButton::FaceWidth()
{
  return Rect().Width() - 2;
}

int CSectionViewButton::FaceHeight()
{
  return Rect().Height() - 2;
}

void CSectionViewButton::SetView(CMachine* machine, CGeoPoint& point, double unread, double heading, double scale,
                                 std::uint64_t flags)
{
  geo_nee grid{};
  point.GetGrid(grid);
  // The request is stored before the thread is woken, so the frame that follows can find it.
  StoreRequest(machine, grid, unread, heading, scale, flags, Rect().Width());
  m_thread.Request();
}

void CSectionViewButton::SetView(CMachine* machine, double scale, double sideShift, double unread, double heading,
                                 std::uint64_t flags)
{
  // Without a machine no request is made and the previous one stays in force.
  if (!machine)
    return;
  CGeoPoint poi;
  machine->PrimaryPointOfInterest(poi, false);
  CGeoPoint shifted;
  // The sideways shift is applied before the point is transformed, so it is measured in the
  // machine's own frame and turns with the machine.
  CGeoLine across(poi, kPi / 2, 1000.0, 0.0);
  across.GridHorzPoint(sideShift, shifted);
  geo_nee point{};
  shifted.GetGrid(point);
  CImplement* implement = machine->Implement();
  // A null implement and the CNoImplement placeholder are treated alike: the point then goes
  // through the machine's body frame.
  if (implement && implement->Identifier() != CNoImplement::StaticIdentifier())
    implement->GetTransForPOI(L"")->Transform(point);
  else
    machine->Body().Transform(point);
  // SECTION_UNSET asks for the machine's own drawing bearing; another heading is passed on as
  // given.
  if (heading == SECTION_UNSET)
    heading = machine->DrawingBearing();
  CGeoPoint view(point);
  SetView(machine, view, unread, heading, scale, flags);
}

void CSectionViewButton::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF)
{
  Guard lock(m_viewLock);
  // Each pen is deleted before it is created again, as MFC expects an empty object. The second
  // colour serves both feature pens, and the first also colours the dotted pen, which becomes a
  // geometric one because plain GDI pens are dotted only at a width of 1.
  m_pens.section.DeleteObject();
  m_pens.section.CreatePen(PS_SOLID, 2, c1);
  m_pens.feature.DeleteObject();
  m_pens.feature.CreatePen(PS_SOLID, 2, c2);
  m_pens.featureMulti.DeleteObject();
  m_pens.featureMulti.CreatePen(PS_SOLID, 2, c2);
  m_pens.centreLine.DeleteObject();
  m_pens.centreLine.CreatePen(PS_SOLID, 2, c3);
  LOGBRUSH brush{BS_SOLID, c1, 0};
  m_pens.dotted.DeleteObject();
  m_pens.dotted.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 2, &brush);
}

int CSectionViewButton::SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format)
{
  // A slot counts as free when its text is null, so a null text cannot be stored.
  if (!text)
    return -1;
  Guard lock(m_textLock);
  for (int i = 0; i < SECTION_BUTTON_TEXT_SLOTS; ++i) {
    view_text& slot = m_slots[static_cast<size_t>(i)];
    if (slot.text)
      continue;
    // Only the pointer is kept: the string must live until RemoveAllText has returned. The first
    // free slot is taken, and -1 tells the caller that none is left.
    slot = view_text{PlaceViewText(x, y, format, false), text, font, colour, format};
    ++m_textCount;
    return i;
  }
  return -1;
}

CString CSectionViewButton::GetText(int index)
{
  Guard lock(m_textLock);
  if (index < 0 || index >= SECTION_BUTTON_TEXT_SLOTS || !m_slots[static_cast<size_t>(index)].text)
    return CString();
  // Copied under the lock, so the caller's string does not depend on the slot afterwards.
  return *m_slots[static_cast<size_t>(index)].text;
}

bool CSectionViewButton::GetTextRect(int index, CRect& rect)
{
  Guard lock(m_textLock);
  if (index < 0 || index >= SECTION_BUTTON_TEXT_SLOTS)
    return false;
  // Unlike GetText, this succeeds for an index in range even when the slot holds no text.
  rect = m_slots[static_cast<size_t>(index)].rect;
  return true;
}

void CSectionViewButton::RemoveAllText()
{
  Guard lock(m_textLock);
  m_slots.fill(view_text{});
  m_textCount = 0;
}

void CSectionViewButton::AddButton(VU21BitmapButton* button)
{
  VU21BitmapButton::AddButton(button);
  if (!button)
    return;
  // The drawing thread walks the list under this lock. A null button reaches the base class but
  // not the list.
  std::lock_guard<std::mutex> guard(m_childLock);
  m_children.push_back(button);
}

void CSectionViewButton::RemoveAllButtons()
{
  VU21BitmapButton::RemoveAllButtons();
  // Waits for a composition in progress; once the list is cleared the drawing thread no longer
  // reaches the buttons through it.
  std::lock_guard<std::mutex> guard(m_childLock);
  m_children.clear();
}

double CSectionViewButton::PixelsToMeters(int pixels)
{
  return pixels / RequestedScale();
}

double CSectionViewButton::CalcMaxViewOfSectionWnd(CGeoPoint& point)
{
  CGeoSurfaceIterator* iterator = nullptr;
  {
    Guard lock(m_viewLock);
    iterator = m_iterator;
  }
  if (!iterator)
    return 1.0;
  // Finds the scale at which the height difference between point and surface takes a quarter of
  // the button: with a height of 400 and a difference of 0.5 m it is 100 / 0.5 = 200.
  const double difference = std::fabs(iterator->FastElevation(point) - point.Elevation());
  // Written as a negation so that a NaN difference also gets the fixed scale, as does one too
  // small to divide by.
  if (!(difference > 0.005))
    return 66.0;
  return (Rect().Height() / 4) / difference;
}

void CSectionViewButton::CopySectionData()
{
  CopySingleSection();
}

void CSectionViewButton::CalcSectionData(geo_nee& left, geo_nee& right)
{
  CalcSingleSection(left, right);
}

void CSectionViewButton::RenderSectionData(CDC* dc)
{
  if (dc)
    RenderSingleSection(*dc);
}

void CSectionViewButton::DrawFrame()
{
  const int width = FaceWidth();
  const int height = FaceHeight();
  // Leaves before the request is taken when there is no area or bitmap to draw on.
  if (width <= 0 || height <= 0 || !Bitmap()->GetSafeHandle())
    return;
  geo_nee left{}, right{};
  TakeRequest(width, height, left, right);
  // Copying comes before calculating, so a section calculated in this frame can be copied by the
  // next one at the earliest.
  CopySectionData();
  CalcSectionData(left, right);
  RenderView();
}

void CSectionViewButton::DrawFace(CDC& dc, int width, int height)
{
  _gradientfill(dc.GetSafeHdc(), 0, 0, width, height, Radius(), BackgroundColor(), FaceColor(), 2.0f, 1);
  CPen* oldPen = dc.SelectObject(&m_complement1);
  // RoundRect fills with the current brush; the null brush leaves the gradient visible inside the
  // outline.
  HGDIOBJ oldBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
  dc.RoundRect(0, 0, width - 2, height - 2, Radius(), Radius());
  ::SelectObject(dc.GetSafeHdc(), oldBrush);
  dc.SelectObject(oldPen);
}

void CSectionViewButton::DrawScaleBar(CDC& dc, double scale)
{
  CPen* old = dc.SelectObject(&m_complement1);
  // The bar runs from 10 to 110, the 100 pixels that SectionScaleBarText converts; the two must
  // change together.
  dc.MoveTo(10, 15);
  dc.LineTo(110, 15);
  dc.MoveTo(10, 10);
  dc.LineTo(10, 20);
  dc.MoveTo(110, 10);
  dc.LineTo(110, 20);
  dc.SelectObject(old);
  // The rectangle has no size and only marks where the text starts; DT_NOCLIP lets it run beyond.
  CRect label(40, 15, 40, 15);
  dc.DrawText(SectionScaleBarText(scale), &label, DT_NOCLIP | DT_SINGLELINE);
}

void CSectionViewButton::ComposeChildButtons(CDC& dc)
{
  std::lock_guard<std::mutex> guard(m_childLock);
  for (VU21BitmapButton* child : m_children) {
    if (!child || !::IsWindow(child->GetSafeHwnd()) || !child->IsWindowVisible())
      continue;
    CRect place;
    child->GetWindowRect(&place);
    ScreenToClient(&place);
    // Held while the child's bitmap is selected and copied. The bitmap is selected out again
    // before the unlock, since it can be in only one DC at a time.
    child->LockBitmap();
    CDC face;
    face.CreateCompatibleDC(&dc);
    CBitmap* old = face.SelectObject(child->Bitmap());
    _transparentblt(dc.GetSafeHdc(), place.left, place.top, place.Width(), place.Height(), face.GetSafeHdc(), 0, 0,
                    place.Width(), place.Height(), kButtonBackground);
    face.SelectObject(old);
    child->UnlockBitmap();
    // The child's face is now part of this one, so its own pending paint is cancelled.
    child->ValidateRect(nullptr);
  }
}

void CSectionViewButton::RenderView()
{
  const COLORREF complement = _complementarycolor(m_viewBackground);
  const int width = FaceWidth();
  const int height = FaceHeight();
  LockBitmap();
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* oldBitmap = dc.SelectObject(Bitmap());
    // RestoreDC undoes the fonts, colours and text mode in one step. The state was saved with the
    // button's bitmap already selected, so that bitmap still has to be selected out separately.
    const int saved = dc.SaveDC();
    DrawFace(dc, width, height);
    dc.SelectObject(&m_font);
    dc.SetTextColor(complement);
    dc.SetBkMode(TRANSPARENT);
    if (CMachine* machine = DrawingCopy().machine)
      machine->DrawSectionToDC(&dc, m_viewBackground, ViewTransform());
    RenderSectionData(&dc);
    {
      Guard lock(m_textLock);
      DrawViewTexts(dc, m_slots.data(), m_slots.size(), complement);
    }
    dc.SelectObject(&m_scaleFont);
    if (m_showScaleBar)
      DrawScaleBar(dc, DrawingCopy().scale);
    // Composited last, so the child faces lie over the section, the texts and the scale bar.
    ComposeChildButtons(dc);
    dc.RestoreDC(saved);
    dc.SelectObject(oldBitmap);
  }
  UnlockBitmap();
  if (::IsWindow(GetSafeHwnd()))
    ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

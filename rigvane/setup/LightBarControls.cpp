#include "rigvane/setup/LightBarControls.h"

#include "pemrin/BitmapButton.h"
#include "platform/gui/CommCtrl.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <cwchar>

namespace light_bar {

namespace {

constexpr UINT kNoneText = 13707;
constexpr UINT kFineText = 13414;
constexpr UINT kCoarseText = 13253;
constexpr UINT kSearchText = 13072;
constexpr UINT kIdentifyText = 13063;

long Millimetres(double metres)
{
  return static_cast<long>(std::trunc(metres * 1000.0));
}

VU21BitmapButton* TextButton(CWnd* parent, UINT id, UINT textId)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  const CString text = gnss_page::Text(textId);
  return new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}

} // namespace

void FillPrecisions(VU21ComboBox& list)
{
  CString first;
  first.Format(L"1 (%s)", gnss_page::Text(kFineText).GetString());
  CString last;
  last.Format(L"5 (%s)", gnss_page::Text(kCoarseText).GetString());
  const CString texts[5] = {first, L"2", L"3", L"4", last};
  for (DWORD i = 0; i < 5; ++i)
    list.AddString(texts[i], 0, i);
}

namespace {

void ShowControl(CWnd* window, bool show)
{
  if (window && window->m_hWnd)
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int SelectedStep(VU21ComboBox& list)
{
  const int selected = list.GetCurSel();
  return selected >= 0 && selected < 5 ? selected : 1;
}

} // namespace

int MatchingStep(double extents, const LightBarGuidanceSource* source)
{
  if (!source)
    return 1;
  for (int step = 0; step < 5; ++step)
    if (Millimetres(source->steps[static_cast<size_t>(step)].second) == Millimetres(extents))
      return step;
  return 1;
}

int SteppedPattern(int pattern, int delta)
{
  if (delta < 0)
    return pattern - 1 < 0 ? 2 : pattern - 1;
  if (delta > 0)
    return pattern + 1 > 2 ? 0 : pattern + 1;
  return pattern;
}

int PictureBitmap(int pattern, bool centred, bool inverted)
{
  // Pattern 0: 13209 (centred, inverted), then 13211 to 13213; patterns 1 and 2 follow in fours.
  if (pattern < 0 || pattern > 2)
    return 13211;
  const int offset = (centred ? 0 : 2) + (inverted ? 0 : 1);
  if (pattern == 0 && offset == 0)
    return 13209;
  return 13210 + pattern * 4 + offset;
}

long IdNumber(const CString& id)
{
  return std::wcstol(id.GetString(), nullptr, 10);
}

} // namespace light_bar

using namespace light_bar;

LightBarGuidanceSource LightBarGuidanceSource::Make(const CString& name, UINT textId,
                                                    const std::array<double, 10>& values)
{
  LightBarGuidanceSource source;
  source.name = name;
  source.textId = textId;
  for (size_t step = 0; step < 5; ++step)
    source.steps[step] = {values[2 * step], values[2 * step + 1]};
  return source;
}

CLightBarControls::CLightBarControls() = default;

CLightBarControls::~CLightBarControls()
{
  Release();
}

void CLightBarControls::Exchange(CDataExchange* dx)
{
  DDX_V21ComboControl(dx, kSourceList, m_source);
  DDX_V21ComboControl(dx, kIdList, m_ids);
  DDX_V21ComboControl(dx, kPrecisionList, m_precision);
  DDX_V21ComboControl(dx, kPrecision2DList, m_precision2D);
  DDX_V21CheckBoxControl(dx, kCentred, m_centred);
  DDX_V21CheckBoxControl(dx, kInverted, m_inverted);
  DDX_V21CheckBoxControl(dx, kAutoLeft, m_autoLeft);
  DDX_V21CheckBoxControl(dx, kAutoRight, m_autoRight);
  DDX_V21CheckBoxControl(dx, k2DLeft, m_left2D);
  DDX_V21CheckBoxControl(dx, k2DRight, m_right2D);
  DDX_Control(dx, kPatternSpin, m_spin);
}

void CLightBarControls::Initialise(CWnd& owner, const std::vector<LightBarGuidanceSource>* sources)
{
  m_sources = sources;
  m_source.ResetContent();
  m_source.AddString(gnss_page::Text(kNoneText), 0, 0);
  for (const LightBarGuidanceSource& source : *m_sources)
    m_source.AddString(gnss_page::Text(source.textId), 0, source.textId);
  m_source.SetCurSel(0);
  m_precision.ResetContent();
  m_precision2D.ResetContent();
  FillPrecisions(m_precision);
  FillPrecisions(m_precision2D);
  // A range that rises to the right: the right arrow is a positive change.
  if (m_spin.m_hWnd)
    m_spin.SetRange32(0, 2);
  if (!m_search)
    m_search = TextButton(&owner, kSearch, kSearchText);
  if (!m_identify)
    m_identify = TextButton(&owner, kIdentify, kIdentifyText);
  SetPattern(owner, m_pattern);
}

void CLightBarControls::ShowGroups(bool show2D, bool showAuto, bool showExtraLabel)
{
  CWnd* owner = m_source.GetParent();
  if (!owner)
    return;
  for (UINT id : {kPrecision2DList, k2DLeft, k2DRight, k2DLabel1, k2DLabel2})
    ShowControl(owner->GetDlgItem(static_cast<int>(id)), show2D);
  for (UINT id : {kAutoLeft, kAutoRight, kAutoLabel})
    ShowControl(owner->GetDlgItem(static_cast<int>(id)), showAuto);
  ShowControl(owner->GetDlgItem(static_cast<int>(kExtraLabel)), showExtraLabel);
}

const LightBarGuidanceSource* CLightBarControls::SourceByText(UINT textId) const
{
  for (const LightBarGuidanceSource& source : *m_sources)
    if (source.textId == textId)
      return &source;
  return nullptr;
}

const LightBarGuidanceSource*
CLightBarControls::LastSourceByText(UINT textId, const LightBarGuidanceSource* fallback) const
{
  const LightBarGuidanceSource* found = fallback;
  for (const LightBarGuidanceSource& source : *m_sources)
    if (source.textId == textId)
      found = &source;
  return found;
}

const LightBarGuidanceSource* CLightBarControls::SourceByName(const CString& name) const
{
  for (const LightBarGuidanceSource& source : *m_sources)
    if (source.name == name)
      return &source;
  return nullptr;
}

void CLightBarControls::Show(CWnd& owner, const XMLLightBar& bar)
{
  const LightBarGuidanceSource* source = SourceByName(bar.Name);
  m_source.SetCurSel(0);
  if (source)
    m_source.SetCurSelByItemData(source->textId);
  m_precision.SetCurSel(MatchingStep(bar.Extents, source));
  const bool slope = source && source->textId == kSlopeText;
  m_precision2D.SetCurSel(MatchingStep(slope ? bar.Extents2DSlope : bar.Extents2DElevation, source));
  m_centred.SetCheck(bar.Centred ? BST_CHECKED : BST_UNCHECKED);
  m_inverted.SetCheck(bar.Inverted ? BST_CHECKED : BST_UNCHECKED);
  m_autoLeft.SetCheck(bar.IsAutoLeft ? BST_CHECKED : BST_UNCHECKED);
  m_autoRight.SetCheck(bar.IsAutoRight ? BST_CHECKED : BST_UNCHECKED);
  m_left2D.SetCheck(bar.Is2DLeft ? BST_CHECKED : BST_UNCHECKED);
  m_right2D.SetCheck(bar.Is2DRight ? BST_CHECKED : BST_UNCHECKED);
  SetPattern(owner, bar.ColorPattern);
}

bool CLightBarControls::Take(XMLLightBar& bar, const SaveRules& rules)
{
  bar.ImplementName = rules.implementName;
  bar.ColorPattern = m_pattern;
  bar.Centred = m_centred.GetCheck() == BST_CHECKED;
  bar.Inverted = m_inverted.GetCheck() == BST_CHECKED;
  bar.IsAutoLeft = !rules.hideAuto && m_autoLeft.GetCheck() == BST_CHECKED;
  bar.IsAutoRight = !rules.hideAuto && m_autoRight.GetCheck() == BST_CHECKED;
  const int selected = m_source.GetCurSel();
  const LightBarGuidanceSource* source =
      selected > 0 ? SourceByText(static_cast<UINT>(m_source.GetItemData(selected))) : nullptr;
  bar.Name = source ? source->name : CString();
  bar.Is2DLeft = !rules.hide2D && m_left2D.GetCheck() == BST_CHECKED;
  bar.Is2DRight = !rules.hide2D && m_right2D.GetCheck() == BST_CHECKED;
  if (!rules.hide2D) {
    const size_t step2D = static_cast<size_t>(SelectedStep(m_precision2D));
    if (const LightBarGuidanceSource* slope = LastSourceByText(kSlopeText, source)) {
      bar.Deadband2DSlope = slope->steps[step2D].first;
      bar.Extents2DSlope = slope->steps[step2D].second;
    }
    if (const LightBarGuidanceSource* cutFill = LastSourceByText(kCutFillText, source)) {
      bar.Deadband2DElevation = cutFill->steps[step2D].first;
      bar.Extents2DElevation = cutFill->steps[step2D].second;
    }
  }
  if (!source)
    return false;
  const size_t step = static_cast<size_t>(SelectedStep(m_precision));
  bar.Deadband = source->steps[step].first;
  bar.Extents = source->steps[step].second;
  return true;
}

void CLightBarControls::Exclusive(UINT clicked)
{
  const std::pair<VU21CheckBox*, VU21CheckBox*> pairs[] = {{&m_left2D, &m_right2D},
                                                           {&m_right2D, &m_left2D},
                                                           {&m_autoLeft, &m_autoRight},
                                                           {&m_autoRight, &m_autoLeft}};
  const UINT ids[] = {k2DLeft, k2DRight, kAutoLeft, kAutoRight};
  for (size_t i = 0; i < 4; ++i)
    if (ids[i] == clicked && pairs[i].first->GetCheck() == BST_CHECKED &&
        pairs[i].second->GetCheck() == BST_CHECKED)
      pairs[i].second->SetCheck(BST_UNCHECKED);
}

void CLightBarControls::BoxClicked(CWnd& owner, UINT id)
{
  if (id == kCentred || id == kInverted)
    SetPattern(owner, m_pattern);
  else
    Exclusive(id);
}

void CLightBarControls::SpinChanged(CWnd& owner, const NMHDR* header)
{
  SetPattern(owner, SteppedPattern(m_pattern, reinterpret_cast<const NMUPDOWN*>(header)->iDelta));
}

void CLightBarControls::SetPattern(CWnd& owner, int pattern)
{
  m_pattern = pattern;
  const bool centred = !m_centred.m_hWnd || m_centred.GetCheck() == BST_CHECKED;
  const bool inverted = m_inverted.m_hWnd && m_inverted.GetCheck() == BST_CHECKED;
  m_bitmapId = PictureBitmap(pattern, centred, inverted);
  if (!owner.m_hWnd)
    return;
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(owner, static_cast<int>(kPicture), m_bitmapId, m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  owner.InvalidateRect(&m_pictureRect, TRUE);
}

void CLightBarControls::Paint(CDC& dc)
{
  BITMAP bm{};
  if (!m_oldBitmap || !m_bitmap.GetBitmap(&bm))
    return;
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, bm.bmWidth, bm.bmHeight,
                  m_memDC.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, RGB(0, 0, 255));
}

void CLightBarControls::Release()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  delete m_search;
  m_search = nullptr;
  delete m_identify;
  m_identify = nullptr;
}

/*
 * Takes an antenna's measured position on the implement, with a width or length and the antenna
 * model, and stores them in several records of the machine file. OnSetActive turns stored offsets
 * into what the user measures, applying signs, the model's vertical offset and, if asked, a slant;
 * the writers called from OnKillActive undo the same steps. Both directions have to change
 * together, or entering and leaving the page would shift the stored position. OnWizardNext checks
 * the entries before going on. First and last values and models are kept so that ReloadRequired
 * and GeometryChanged can compare them.
 */
#include "rigvane/setup/GPSImplementDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>

namespace implement_page {

// Label texts.
constexpr UINT kAboveText = 13055;
constexpr UINT kAntennaText = 13056;
constexpr UINT kBehind3Text = 13057;
constexpr UINT kInside2Text = 13064;
constexpr UINT kToRearText = 13073;
constexpr UINT kWidthText = 13078;
constexpr UINT kToFrontText = 14227;
constexpr UINT kInside1Text = 14405;
constexpr UINT kRightText = 14411;
constexpr UINT kLeftText = 14412;
constexpr UINT kAhead3Text = 14413;
constexpr UINT kBehind2Text = 14414;
constexpr UINT kDimensionsTab = 13352;
constexpr UINT kImageTab = 13515;
// Messages.
constexpr UINT kConfirmModelChange = 13156;
constexpr UINT kInvalidMeasurement = 13533;
constexpr UINT kIncomplete = 13651;

// Capability bits handed to the antenna catalogue (its own to read).
constexpr WORD kRequiredPrecision = 9;
constexpr WORD kRequiredMastless = 1024;
constexpr WORD kRequiredPlain = 1;
constexpr WORD kExcludedPrecisionOrMastless = 256;
constexpr WORD kExcludedPlain = 128;
constexpr WORD kExcludedSecondAntenna = 16;

constexpr double kDefaultToFront = 3.3;
constexpr const wchar_t* kDefaultAntennaPoint = L"DefaultAntenna";
constexpr const wchar_t* kRearRight = L"Rear Right";

// The mastless-dozer measuring constants (metres).
constexpr double kTrackBaseInset = 0.184;
constexpr double kBladeOffsetCorrection = 0.026;
constexpr double kHeightCorrection = 0.047;
constexpr double kLateralCorrection = 0.092;
// The ranges Next accepts for a mastless dozer's antenna (metres).
constexpr double kMaxBehind = 9.97;
constexpr double kMaxHeight = 9.95;
constexpr double kMaxInside = 9.89;
constexpr double kMinWidth = 0.5;
constexpr double kMaxWidth = 9.9;

bool Unset(double value) { return value == GEO_UNSET; }

void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// WidthValue and WriteWidth both use this test to pick the record behind a machine width, so a
// picture added here moves the width to TrackToTrack for reading and writing alike.
bool IsWidthPicture(UINT bitmap)
{
  return bitmap == CGPSImplementDlg::kDualAntennaPicture || bitmap == CGPSImplementDlg::kDualDrumPicture;
}

// A prefix is enough, so Serial Daisy passes. An empty or other type fails, and WriteReceiver then
// puts Serial Cable in its place.
bool KnownConnection(const CString& type)
{
  for (const wchar_t* prefix : {L"Serial", L"Bluetooth", L"TCP", L"UDP"})
    if (type.Find(prefix) == 0)
      return true;
  return false;
}

XMLOffset3D* FindPoint(std::vector<XMLOffset3D>& points, const CString& name)
{
  const auto found = std::find_if(points.begin(), points.end(), [&](const XMLOffset3D& p) { return p.Name == name; });
  return found == points.end() ? nullptr : &*found;
}

} // namespace implement_page

using namespace implement_page;

BEGIN_MESSAGE_MAP(CGPSImplementDlg, CRigvanePage)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_NOTIFY(TCN_SELCHANGING, CGPSImplementDlg::kTabs, &CGPSImplementDlg::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, CGPSImplementDlg::kTabs, &CGPSImplementDlg::OnTabChanged)
  ON_CBN_SELCHANGE(CGPSImplementDlg::kModel, &CGPSImplementDlg::OnModelChanged)
END_MESSAGE_MAP()

CGPSImplementDlg::CGPSImplementDlg()
    : CRigvanePage(IDD), m_gpsType(CGPS::StaticIdentifier()), m_implementType(CFixedBlade::StaticIdentifier()),
      m_edits{&m_height, &m_inside, &m_behind, &m_width, &m_toRearFront}
{
  // The value arrays follow the order of m_edits above: height, inside, behind, width, to rear or
  // front. The kValue indexes have to match it.
  m_firstValues.fill(GEO_UNSET);
  m_writtenValues.fill(GEO_UNSET);
  for (CLengthEdit* edit : m_edits)
    edit->m_value = GEO_UNSET;
}

CGPSImplementDlg::~CGPSImplementDlg() = default;

void CGPSImplementDlg::SetDefaults(double height, double inside, double behind, bool keepOnNewMachine)
{
  m_defaultHeight = height;
  m_defaultInside = inside;
  m_defaultBehind = behind;
  m_keepDefaults = keepOnNewMachine;
}

// ---- Geometry ----

std::optional<double> CGPSImplementDlg::HeightOfSlant(double slant, double radius, double ahead)
{
  // The slant is the hypotenuse and ahead + radius the horizontal leg. Slant 2.5, radius 0.1 and
  // ahead 1.4 give sqrt(6.25 - 2.25) = 2.0. A slant below the radius is raised to the radius
  // first.
  const double rim = std::max(slant, radius);
  const double horizontal = ahead + radius;
  const double square = rim * rim - horizontal * horizontal;
  // Negated so that NaN is refused along with a slant too short to span the horizontal leg.
  if (!(square >= 0.0))
    return std::nullopt;
  return std::sqrt(square);
}

double CGPSImplementDlg::SlantOfHeight(double height, double radius, double ahead)
{
  const double rim = std::max(height, radius);
  const double horizontal = radius + ahead;
  return std::sqrt(rim * rim + horizontal * horizontal);
}

// Heron's formula for a triangle with the sides left, right and base, solved for the height over
// base: 5, 5 and 6 give sqrt(2304 / 144) = 4. Positive lengths that cannot form a triangle make
// the product negative and the result NaN.
double CGPSImplementDlg::HeightOverTrackLine(double left, double right, double base)
{
  const double product =
      (right + left - base) * (right + left + base) * (left - right + base) * (right - left + base);
  return std::sqrt(product / (4.0 * base * base));
}

// Zeros for a total station or a missing model make the radius and offset corrections drop out
// without special cases at the callers.
CGPSImplementDlg::Geometry CGPSImplementDlg::ModelGeometry(const CGNSSAntenna* model) const
{
  if (!model || m_totalStation)
    return Geometry{};
  return Geometry{model->Radius(), model->VOffset()};
}

// Undoes the sign that ShowInsideAndBehind applied, giving the stored sense, in which ahead is
// positive.
double CGPSImplementDlg::PointAhead() const { return m_behindNegated ? -m_behind.m_value : m_behind.m_value; }

// An empty list switches off what depends on measurement sets: ApplyMeasurementLock leaves the
// edits writable, OnModelChanged does not ask, and Next is not held back for a lone set.
std::vector<CString> CGPSImplementDlg::MeasurementSets(const XMLImplement&) const { return {}; }

// Compares the model of the first activation with the one last written. Both must exist; while
// m_totalStation is set neither gets created, and the answer is false.
bool CGPSImplementDlg::ReloadRequired()
{
  if (!m_activationModel || !m_exitModel)
    return false;
  return m_activationModel->IsDualAntenna() != m_exitModel->IsDualAntenna();
}

// Compares the values of the first activation with those of the last exit, exactly and without
// tolerance. It is meaningful only after OnKillActive has run: before that the written values are
// unset and differ from each recorded first value.
bool CGPSImplementDlg::GeometryChanged()
{
  for (int i = 0; i < kValueCount; ++i)
    if (!Unset(m_firstValues[i]) && m_firstValues[i] != m_writtenValues[i])
      return true;
  return false;
}

std::array<double, CGPSImplementDlg::kValueCount> CGPSImplementDlg::Values() const
{
  std::array<double, kValueCount> values{};
  for (int i = 0; i < kValueCount; ++i)
    values[i] = m_edits[i]->m_value;
  return values;
}

// ---- Initialisation ----

void CGPSImplementDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kHeight, m_height);
  DDX_LengthControl(dx, kInside, m_inside);
  DDX_LengthControl(dx, kBehind, m_behind);
  DDX_LengthControl(dx, kWidth, m_width);
  DDX_LengthControl(dx, kToRearFront, m_toRearFront);
  DDX_V21ComboControl(dx, kModel, m_model);
  DDX_Control(dx, kTabs, m_tabs);
}

bool CGPSImplementDlg::ModelShown() const
{
  return !m_totalStation && m_gpsType != CGenericNMEAGPS::StaticIdentifier() && m_fixedAntennaType.IsEmpty();
}

BOOL CGPSImplementDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kWidthLabel, kWidthText}, {kHeightLabel, kAboveText}, {kModelLabel, kAntennaText},
                               {kInsideLabel, kInside2Text}, {kBehindLabel, kBehind3Text}});
  CWnd* fifth = GetDlgItem(kToRearFrontLabel);
  if (m_toFront)
    SetDlgItemText(kToRearFrontLabel, gnss_page::Text(kToFrontText));
  else if (m_toRear)
    SetDlgItemText(kToRearFrontLabel, gnss_page::Text(kToRearText));
  else if (m_measurementLock && fifth) {
    fifth->ShowWindow(SW_HIDE);
    fifth->EnableWindow(FALSE);
  }
  Show(&m_model, ModelShown());
  Show(GetDlgItem(kModelLabel), ModelShown());
  // A second antenna's height and inside distance are relative to the first antenna, as
  // MastlessGeometryValid shows, so they may be negative; the first antenna's may not.
  if (m_mastless) {
    m_behind.SetPositiveOnly(true);
    m_width.SetPositiveOnly(true);
    m_height.SetPositiveOnly(m_firstAntenna);
    m_inside.SetPositiveOnly(m_firstAntenna);
  } else {
    m_width.SetPositiveOnly(true);
  }
  if (CWnd* placeholder = GetDlgItem(kPicture)) {
    CRect r;
    placeholder->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pictureRect = r;
  }
  m_tabs.InsertItem(0, gnss_page::Text(kDimensionsTab));
  m_tabs.InsertItem(1, gnss_page::Text(kImageTab));
  return TRUE;
}

// ---- Activation ----

void CGPSImplementDlg::NameFromLPS()
{
  // Runs before the receiver is read, because m_gpsName picks that record. Without an LPS record
  // the name set beforehand stands.
  XMLTervascLPS lps;
  if (m_xml && m_xml->ExtractRecord(lps, 0))
    m_gpsName = m_secondaryComms ? lps.SecondaryLPSName : lps.PrimaryLPSName;
}

XMLImplement CGPSImplementDlg::ReadImplement() const
{
  XMLImplement implement;
  implement.Name = m_implementName;
  implement.Width = m_defaultWidth;
  if (m_xml)
    m_xml->ExtractRecord(implement, 0);
  implement.Name = m_implementName;
  return implement;
}

// A mastless dozer keeps its offsets in its own record, with separate fields for first and second
// antenna. Otherwise the first point named after the antenna or the implement counts, and with no
// match the earlier defaults stay.
void CGPSImplementDlg::TakeImplementDefaults(const XMLImplement& implement)
{
  if (m_mastless) {
    XMLMastlessDozer dozer;
    if (m_xml)
      m_xml->ExtractRecord(dozer, 0);
    m_defaultBehind = m_firstAntenna ? dozer.Ahead : dozer.RearAhead;
    m_defaultHeight = m_firstAntenna ? dozer.Above : dozer.RearAbove;
    m_defaultInside = m_firstAntenna ? dozer.Right : dozer.RearRight;
    return;
  }
  for (const XMLOffset3D& point : implement.PointsOfInterest)
    if (point.Name == m_antennaName || point.Name == m_implementName) {
      m_defaultBehind = point.Ahead;
      m_defaultHeight = point.Above;
      m_defaultInside = point.Right;
      return;
    }
}

double CGPSImplementDlg::ToRearFrontValue(const XMLImplement& implement) const
{
  if (m_toRear) {
    for (const XMLOffset3D& point : implement.AdditionalPointsOfInterest)
      if (point.Name == kRearRight)
        return point.Ahead;
    XMLVehicleDimensions dimensions;
    if (m_xml)
      m_xml->ExtractRecord(dimensions, 0);
    return dimensions.Length;
  }
  double value = kDefaultToFront;
  if (m_xml && !m_xml->ExtractDoubleElement(m_toFrontElement, value))
    value = kDefaultToFront;
  return value;
}

void CGPSImplementDlg::FillModels()
{
  CAntennaFactory* catalogue = CAntennaFactory::Instance();
  std::wstring identifier;
  if (!m_fixedAntennaType.IsEmpty()) {
    identifier = m_fixedAntennaType.GetString();
  } else {
    XMLGPS gps;
    gps.Name = m_gpsName;
    gps.Type = m_gpsType;
    if (m_xml)
      m_xml->ExtractRecord(gps, 0);
    m_hasSecondAntenna = !gps.SecondAntenna.Name.IsEmpty();
    // The model comes from the entry that bears m_antennaName. If there is none, or the matching
    // first entry has no type and the second does not match, the factory's model for an empty
    // identifier is used.
    if (gps.Antenna.Name == m_antennaName && !gps.Antenna.Type.IsEmpty())
      identifier = gps.Antenna.Type.GetString();
    else if (m_hasSecondAntenna && gps.SecondAntenna.Name == m_antennaName)
      identifier = gps.SecondAntenna.Type.GetString();
    else
      identifier = std::unique_ptr<CGNSSAntenna>(catalogue->CreateAntenna(std::wstring()))->Identifier();
    const bool precision = m_gpsType == CpzGPS::StaticIdentifier();
    // Precision takes priority over mastless. A mastless page whose receiver already has a second
    // antenna, for example, asks for 1024 and excludes 256 | 16 = 272.
    const WORD required = precision ? kRequiredPrecision : m_mastless ? kRequiredMastless : kRequiredPlain;
    WORD excluded = precision || m_mastless ? kExcludedPrecisionOrMastless : kExcludedPlain;
    if (m_hasSecondAntenna || !m_listSecondAntennas)
      excluded |= kExcludedSecondAntenna;
    catalogue->PopulateCombo(m_model, identifier, required, excluded);
    if (m_model.GetCurSel() < 0 && m_model.GetCount() > 0)
      m_model.SetCurSel(0);
    m_confirmedIndex = m_model.GetCurSel();
    if (m_confirmedIndex >= 0)
      identifier = catalogue->Identifier(static_cast<UINT>(m_model.GetCurSelItemData()));
  }
  std::unique_ptr<CGNSSAntenna> model(catalogue->CreateAntenna(identifier));
  m_shownGeometry = ModelGeometry(model.get());
  // Kept from the first activation alone, because ReloadRequired compares against the state before
  // any change. The geometry above is read first, as the move empties model.
  if (!m_activationModel)
    m_activationModel = std::move(model);
}

double CGPSImplementDlg::WidthValue(const XMLImplement& implement) const
{
  if (!m_widthFromMachine)
    return implement.Width;
  if (IsWidthPicture(m_bitmapID)) {
    XMLMastlessDozer dozer;
    if (m_xml)
      m_xml->ExtractRecord(dozer, 0);
    return dozer.TrackToTrack;
  }
  XMLVehicleDimensions dimensions;
  if (m_xml)
    m_xml->ExtractRecord(dimensions, 0);
  return dimensions.Width;
}

void CGPSImplementDlg::ShowInsideAndBehind()
{
  m_behind.m_value = m_behindNegated ? -m_defaultBehind : m_defaultBehind;
  UINT behindText = kAhead3Text;
  if (m_behindNegated)
    behindText = m_hideAbove ? kBehind2Text : kBehind3Text;
  SetDlgItemText(kBehindLabel, gnss_page::Text(behindText));
  // Signs 1 and 3 flip the stored Right: with sign 1, a stored -1.25 is shown as 1.25 under the
  // left text. WriteOffsetPoint has to test the same two values.
  const bool negated = m_insideSign == 1 || m_insideSign == 3;
  m_inside.m_value = negated ? -m_defaultInside : m_defaultInside;
  const UINT insideText = m_insideSign == 0 ? kRightText : m_insideSign == 1 ? kLeftText : kInside2Text;
  SetDlgItemText(kInsideLabel, gnss_page::Text(insideText));
  if (!m_insideLabel.IsEmpty())
    SetDlgItemText(kInsideLabel, m_insideLabel);
  if (!m_aboveLabel.IsEmpty())
    SetDlgItemText(kHeightLabel, m_aboveLabel);
  if (!m_behindLabel.IsEmpty())
    SetDlgItemText(kBehindLabel, m_behindLabel);
  if (m_hideAbove)
    SetDlgItemText(kInsideLabel, gnss_page::Text(kInside1Text));
}

void CGPSImplementDlg::ApplyMeasurementLock(const XMLImplement& implement)
{
  if (!m_measurementLock)
    return;
  const std::vector<CString> sets = MeasurementSets(implement);
  const bool own = std::find(sets.begin(), sets.end(), m_antennaName) != sets.end();
  // Locked when this antenna has a set of its own, or when it is the second antenna and some set
  // exists. A set for the first antenna alone therefore locks both antennas' pages.
  const BOOL locked = own || (!sets.empty() && !m_firstAntenna) ? TRUE : FALSE;
  m_height.SetReadOnly(locked);
  m_behind.SetReadOnly(locked);
}

void CGPSImplementDlg::ShowControls(bool show)
{
  Show(&m_height, show && !m_hideAbove);
  Show(GetDlgItem(kHeightLabel), show && !m_hideAbove);
  for (UINT id : {kInside, kInsideLabel, kBehind, kBehindLabel})
    Show(GetDlgItem(id), show);
  Show(&m_width, show && WidthShown());
  Show(GetDlgItem(kWidthLabel), show && WidthShown());
  Show(&m_toRearFront, show && ToRearFrontShown());
  Show(GetDlgItem(kToRearFrontLabel), show && ToRearFrontShown());
  Show(&m_model, show && ModelShown());
  Show(GetDlgItem(kModelLabel), show && ModelShown());
}

BOOL CGPSImplementDlg::OnSetActive()
{
  if (m_nameFromLPS)
    NameFromLPS();
  ShowControls(true);
  const XMLImplement implement = ReadImplement();
  if (!(m_newMachine && m_keepDefaults))
    TakeImplementDefaults(implement);
  if (ToRearFrontShown())
    m_toRearFront.m_value = ToRearFrontValue(implement);
  if (!m_totalStation)
    FillModels();
  m_width.m_value = WidthValue(implement);
  ShowInsideAndBehind();
  // The stored height includes the model's vertical offset and the edit does not, except on a
  // mastless dozer. With Above 2.03, offset 0.03, radius 0.1 and Ahead 1.4 the edit shows 2.00, or
  // 2.5 when a slant is asked for. FillModels must have run by now, as it supplies the radius and
  // offset.
  double height = m_defaultHeight;
  if (!m_mastless)
    height -= m_shownGeometry.vOffset;
  if (m_slantAbove)
    height = SlantOfHeight(height, m_shownGeometry.radius, m_defaultBehind);
  m_height.m_value = height;
  m_tabs.SetCurSel(0);
  gnss_page::SetSheetTitle(*this, m_titleID);
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  SetupPagePicture(*this, static_cast<int>(kPicture), static_cast<int>(m_bitmapID), m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  UpdateData(FALSE);
  ApplyMeasurementLock(implement);
  // Recorded once and then kept, so returning to the page does not move the starting point that
  // GeometryChanged compares with. A hidden width or rear or front length stays unset.
  for (int i = 0; i < kValueCount; ++i) {
    const bool shown = (i != kValueToRearFront || ToRearFrontShown()) && (i != kValueWidth || WidthShown());
    if (shown && Unset(m_firstValues[i]))
      m_firstValues[i] = m_edits[i]->m_value;
  }
  return CRigvanePage::OnSetActive();
}

// ---- Painting, tabs, model ----

void CGPSImplementDlg::OnPaint()
{
  CPaintDC dc(this);
  BITMAP bm{};
  if (!m_oldBitmap || !m_bitmap.GetBitmap(&bm))
    return;
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, bm.bmWidth, bm.bmHeight,
                  m_memDC.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, RGB(0, 0, 255));
}

void CGPSImplementDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

void CGPSImplementDlg::OnTabChanging(NMHDR*, LRESULT* result)
{
  // Hidden before the switch and shown again by OnTabChanged only for tab 0. A result of 0 lets
  // the switch go ahead.
  ShowControls(false);
  *result = 0;
}

void CGPSImplementDlg::OnTabChanged(NMHDR*, LRESULT* result)
{
  if (m_tabs.GetCurSel() == 0)
    ShowControls(true);
  else
    InvalidateRect(&m_pictureRect, TRUE);
  *result = 0;
}

// Without measurement sets the new model simply waits in the list until the page is left. With
// them the user has to confirm: refusing restores the last confirmed entry, accepting stores at
// once and reloads the page.
void CGPSImplementDlg::OnModelChanged()
{
  if (MeasurementSets(ReadImplement()).empty())
    return;
  if (V21MessageBoxB(0, kConfirmModelChange, MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK) {
    m_model.SetCurSel(m_confirmedIndex);
    return;
  }
  m_confirmedIndex = m_model.GetCurSel();
  OnWizardSensor();
}

// Leaves and re-enters the page in place, so the values are written with the new model and read
// back with its geometry. The checks in OnWizardNext do not run on this way out.
LRESULT CGPSImplementDlg::OnWizardSensor()
{
  ShowWindow(SW_HIDE);
  OnKillActive();
  OnSetActive();
  ShowWindow(SW_SHOW);
  return 0;
}

// ---- Next and Back ----

bool CGPSImplementDlg::Incomplete() const
{
  if (Unset(m_height.m_value) || Unset(m_inside.m_value) || Unset(m_behind.m_value))
    return true;
  return (WidthShown() && Unset(m_width.m_value)) || (ToRearFrontShown() && Unset(m_toRearFront.m_value));
}

bool CGPSImplementDlg::SlantValid()
{
  if (!m_slantAbove || Unset(m_height.m_value))
    return true;
  double radius = 0.0;
  // The radius belongs to the model chosen now, which can differ from m_shownGeometry if the list
  // was changed since activation.
  if (!m_totalStation) {
    const std::unique_ptr<CGNSSAntenna> model(
        CAntennaFactory::Instance()->CreateAntenna(std::wstring(ChosenModel().GetString())));
    radius = ModelGeometry(model.get()).radius;
  }
  return HeightOfSlant(m_height.m_value, radius, PointAhead()).has_value();
}

bool CGPSImplementDlg::MastlessGeometryValid() const
{
  double c = m_behind.m_value;
  double d = m_height.m_value;
  double e = m_inside.m_value;
  if (!m_firstAntenna) {
    XMLMastlessDozer dozer;
    if (m_xml)
      m_xml->ExtractRecord(dozer, 0);
    if (!dozer.MeasureSlant) {
      // The entries are relative to the first antenna and become full distances here. Its stored
      // Ahead and Right count in the opposite sense to behind and inside, hence the minus signs:
      // Ahead -1.0 and an entry of 1.5 make 2.5.
      c -= dozer.Ahead;
      d += dozer.Above;
      e -= dozer.Right;
    } else {
      const double l = dozer.LeftSlantHeight;
      const double r = dozer.RightSlantHeight;
      // The two slants and the shortened track distance form a triangle whose height is t. Slants
      // of 1.3 and 1.3 with TrackToTrack 2.584 give base 2.4 and t 0.5.
      const double base = dozer.TrackToTrack - kTrackBaseInset;
      const double t = HeightOverTrackLine(l, r, base);
      const double above = t + (dozer.TrackHeightLeft + dozer.TrackHeightRight) / 2.0;
      // Distance from the foot of t to the right end of the base, plus half the difference between
      // implement and track width. In the same example with an implement 3.0 wide this is 1.2 +
      // 0.208 = 1.408. The test t < r keeps the value under the root positive.
      const double lateral =
          t < r ? std::sqrt(r * r - t * t) + (ReadImplement().Width - dozer.TrackToTrack) / 2.0 : 0.0;
      const double blade = (dozer.LeftBladeOffset + dozer.RightBladeOffset) / 2.0;
      c += blade - kBladeOffsetCorrection;
      d += above + kHeightCorrection;
      e += lateral + kLateralCorrection;
    }
  }
  // These are tests for being inside, so a NaN height from slants that form no triangle fails them
  // and the entry is refused. The limits themselves are allowed.
  const bool inRange = c >= 0.0 && c <= kMaxBehind && d >= 0.0 && d <= kMaxHeight && e >= 0.0 && e <= kMaxInside;
  const double w = m_width.m_value;
  return inRange && (m_hideWidth || (w >= kMinWidth && w <= kMaxWidth));
}

LRESULT CGPSImplementDlg::OnWizardNext()
{
  UpdateData(TRUE);
  const bool lockedOut = m_measurementLock && !m_firstAntenna && MeasurementSets(ReadImplement()).size() == 1;
  if (Incomplete() || lockedOut) {
    V21MessageBoxB(0, kIncomplete, MB_ICONSTOP, this);
    return -1;
  }
  // Tested after completeness, since the geometry means nothing with unset values. Returning -1
  // keeps the wizard on this page.
  if (!SlantValid() || (m_mastless && !MastlessGeometryValid())) {
    V21MessageBoxB(0, kInvalidMeasurement, MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

// ---- Leaving ----

void CGPSImplementDlg::WriteControlType()
{
  XMLMachine parameters;
  if (!m_xml->ExtractMachineParameters(parameters))
    return;
  parameters.CurrentControlType = L"Kordel";
  m_xml->ModifyMachineParameters(parameters);
}

void CGPSImplementDlg::WriteTotalStation()
{
  XMLTotalStation station;
  station.Type = CTotalStation::StaticIdentifier();
  station.Name = m_gpsName;
  // If no station of this name is found, a second read without a name may supply settings to start
  // from; the result is stored under m_gpsName either way.
  if (!m_xml->ExtractRecord(station, 0)) {
    station.Name.Empty();
    m_xml->ExtractRecord(station, 0);
    station.Name = m_gpsName;
  }
  station.Type = CTotalStation::StaticIdentifier();
  station.MountedOn = m_mountedOn;
  if (!m_xml->ModifyRecord(station, false, 0))
    m_xml->CreateRecord(station);
}

CString CGPSImplementDlg::ChosenModel()
{
  if (!m_fixedAntennaType.IsEmpty())
    return m_fixedAntennaType;
  return CAntennaFactory::Instance()->Identifier(static_cast<UINT>(m_model.GetCurSelItemData())).c_str();
}

void CGPSImplementDlg::WriteReceiver()
{
  XMLGPS gps;
  gps.Name = m_gpsName;
  gps.Type = m_gpsType;
  // PresentFields also counts, so a read that returns false but left fields behind is not treated
  // as a new record and does not get the default connection.
  const bool found = m_xml->ExtractRecord(gps, 0) || gps.PresentFields != 0;
  if (!found) {
    gps.MountedOn = m_mountedOn;
    gps.Comms = m_secondaryComms ? m_secondaryCommsDefault : m_primaryCommsDefault;
  }
  if (!m_radioSourceName.IsEmpty()) {
    XMLGPS source;
    source.Name = m_radioSourceName;
    source.Type.Empty();
    if (m_xml->ExtractRecord(source, 0) || source.PresentFields != 0)
      gps.Radio = source.Radio;
  }
  gps.Name = m_gpsName;
  gps.Type = m_gpsType;
  gps.MountedOn = m_mountedOn;
  const CString model = ChosenModel();
  // A matching entry keeps everything but its type. Without one, the slot for the first or second
  // antenna is overwritten whole.
  if (gps.Antenna.Name == m_antennaName)
    gps.Antenna.Type = model;
  else if (gps.SecondAntenna.Name == m_antennaName)
    gps.SecondAntenna.Type = model;
  else
    (m_firstAntenna ? gps.Antenna : gps.SecondAntenna) = XMLGNSSAntenna{model, m_antennaName};
  if (!KnownConnection(gps.Comms.ConnectionType))
    gps.Comms.ConnectionType = L"Serial Cable";
  XMLSlopeSensor cross;
  cross.Name = L"CrossSlope";
  gps.RazorivMode = m_xml->ExtractRecord(cross, 0) && cross.Name == L"CrossSlope" &&
                    cross.Type == CRazorivSlopeSensor::StaticIdentifier();
  record_store::ModifyOrCreate(*m_xml, gps, record_store::Replace::RemoveEvery);
  // WriteOffsetPoint takes its radius and offset from this model, so the receiver must be written
  // before the implement.
  m_exitModel.reset(CAntennaFactory::Instance()->CreateAntenna(std::wstring(model.GetString())));
}

void CGPSImplementDlg::WriteVehicleDimensions(const XMLVehicleDimensions& dimensions)
{
  if (!m_xml->ModifyRecord(dimensions, false, 0)) {
    m_xml->RemoveRecord(dimensions, 0);
    m_xml->CreateRecord(dimensions);
  }
}

void CGPSImplementDlg::WriteWidth(XMLImplement& implement)
{
  if (!WidthShown())
    return;
  if (!m_widthFromMachine) {
    implement.Width = m_width.m_value;
    return;
  }
  if (IsWidthPicture(m_bitmapID)) {
    XMLMastlessDozer dozer;
    m_xml->ExtractRecord(dozer, 0);
    dozer.TrackToTrack = m_width.m_value;
    if (!m_xml->ModifyRecord(dozer, false, 0))
      m_xml->CreateRecord(dozer);
    return;
  }
  XMLVehicleDimensions dimensions;
  m_xml->ExtractRecord(dimensions, 0);
  dimensions.Width = m_width.m_value;
  WriteVehicleDimensions(dimensions);
}

void CGPSImplementDlg::WriteOffsetPoint(XMLImplement& implement)
{
  XMLOffset3D* existing = FindPoint(implement.PointsOfInterest, m_antennaName);
  XMLOffset3D point = existing ? *existing : XMLOffset3D{};
  point.Name = m_antennaName;
  point.Ahead = PointAhead();
  const bool negated = m_insideSign == 1 || m_insideSign == 3;
  point.Right = negated ? -m_inside.m_value : m_inside.m_value;
  const Geometry geometry = ModelGeometry(m_exitModel.get());
  // Reverses OnSetActive with the model just written: slant 2.5 with radius 0.1 and Ahead 1.4 is
  // height 2.0, and offset 0.03 makes Above 2.03. An unset height is stored as unset.
  std::optional<double> height = m_height.m_value;
  if (m_slantAbove && !Unset(m_height.m_value))
    height = HeightOfSlant(m_height.m_value, geometry.radius, point.Ahead);
  // A slant that reaches no height keeps the height stored before (the default without a point).
  if (!height)
    point.Above = existing ? existing->Above : m_defaultHeight;
  else
    point.Above = !m_mastless && !Unset(*height) ? *height + geometry.vOffset : *height;
  // Erasing can move the points, so existing must not be used from here on and the point is looked
  // up again.
  std::erase_if(implement.PointsOfInterest, [](const XMLOffset3D& p) { return p.Name == kDefaultAntennaPoint; });
  if (XMLOffset3D* target = FindPoint(implement.PointsOfInterest, m_antennaName))
    *target = point;
  else
    implement.PointsOfInterest.push_back(point);
  // TakeImplementDefaults reads a mastless dozer's offsets from this record, so the point has to
  // be stored there too.
  if (m_mastless)
    WriteMastless(point);
}

void CGPSImplementDlg::WriteToRear(XMLImplement& implement)
{
  if (m_toRear) {
    // A Rear Right point left here would win over the new length when ToRearFrontValue next reads
    // it.
    implement.AdditionalPointsOfInterest.clear();
    XMLVehicleDimensions dimensions;
    m_xml->ExtractRecord(dimensions, 0);
    dimensions.Length = m_toRearFront.m_value;
    WriteVehicleDimensions(dimensions);
  } else if (m_toFront) {
    m_xml->ModifyDoubleElement(m_toFrontElement, m_toRearFront.m_value, true);
  }
}

void CGPSImplementDlg::WriteMastless(const XMLOffset3D& point)
{
  XMLMastlessDozer dozer;
  // Read again from the file, which may already hold a track width just stored by WriteWidth;
  // writing an older copy would lose it.
  m_xml->ExtractRecord(dozer, 0);
  (m_firstAntenna ? dozer.Ahead : dozer.RearAhead) = point.Ahead;
  (m_firstAntenna ? dozer.Above : dozer.RearAbove) = point.Above;
  (m_firstAntenna ? dozer.Right : dozer.RearRight) = point.Right;
  if (!m_xml->ModifyRecord(dozer, false, 0))
    m_xml->CreateRecord(dozer);
}

void CGPSImplementDlg::WriteImplement()
{
  XMLImplement implement = ReadImplement();
  WriteWidth(implement);
  implement.Type = m_implementType;
  WriteOffsetPoint(implement);
  WriteToRear(implement);
  if (!m_xml->ModifyRecord(implement, false, 0)) {
    record_store::RemoveEvery(*m_xml, implement);
    m_xml->CreateRecord(implement);
  }
}

BOOL CGPSImplementDlg::OnKillActive()
{
  UpdateData(TRUE);
  // The writers use m_xml without testing it and rely on this check.
  if (m_xml) {
    if (m_setKordelControl)
      WriteControlType();
    if (m_totalStation)
      WriteTotalStation();
    else
      WriteReceiver();
    WriteImplement();
  }
  m_writtenValues = Values();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  return CRigvanePage::OnKillActive();
}

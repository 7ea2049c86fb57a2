// CSnowGroomer: the data output for the snow-management system, a text record per position pass
// on the machine's ASCII output.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implements/SnowPlough.h"
#include "pemrin/SensorMountPoint.h"

namespace snowgroomer_output {

// The record the output sends when the machine file configures none, and its placeholders.
constexpr const wchar_t* kDefaultFormat =
    L"$PB,TIMESTAMP,NORTHING,EASTING,ELEVATION,QUALITYFACTOR,CUTFILLDESIGN,WITHINASBUILT,CORRAGE,CORRQUAL\r\n";
// Built once, on the first call, and then shared by reference.
const std::vector<CString>& DefaultPlaceholders()
{
  static const std::vector<CString> placeholders = {L"TIMESTAMP",     L"CUTFILLDESIGN", L"NORTHING",
                                                    L"EASTING",       L"ELEVATION",     L"QUALITYFACTOR",
                                                    L"WITHINASBUILT", L"CORRAGE",       L"CORRQUAL"};
  return placeholders;
}

// A format naming a second point asks for the body's two edges.
constexpr const wchar_t* kSecondNorthing[] = {L"N2ORTHING", L"NORTHING2"};

// The receiver's fix bits.
constexpr WORD kFixFixed = 0x10;
constexpr WORD kFixFloat = 0x08;
constexpr WORD kFixDifferential = 0x02;

} // namespace snowgroomer_output

// Decides once, from the format, whether DoAsciiDataOutput sends the body's centre or its two
// edges. A changed format takes effect there only after this runs again.
void CSnowGroomer::PrepareDataOutput()
{
  using namespace snowgroomer_output;
  if (!m_asciiIO)
    return;
  m_asciiIO->SetSlowRate(kDataOutputIdleMs, kDataOutputMove);
  // The default has to be set before FormatString is asked, so that the search below sees the
  // format really in use. The default names neither second point and therefore gives the centre
  // record.
  m_asciiIO->SetDefaultFormatString(kDefaultFormat, DefaultPlaceholders());
  const CString format = m_asciiIO->FormatString();
  bool twoEdges = false;
  for (const wchar_t* name : kSecondNorthing)
    twoEdges = twoEdges || format.Find(name) >= 0;
  m_twoEdgeOutput.store(twoEdges);
}

char CSnowGroomer::QualityLetter()
{
  using namespace snowgroomer_output;
  CGeoPoint position;
  auto* gnss = dynamic_cast<CGPS*>(m_gnss);
  if (!gnss || !gnss->GetPosition(position))
    return 'N';
  const WORD fix = gnss->PosFix();
  // Tested from the best fix down, since several bits can be set together: 0x1A gives 'F' and 0x0A
  // gives 'I'.
  if (fix & kFixFixed)
    return 'F';
  if (fix & kFixFloat)
    return 'I';
  if (fix & kFixDifferential)
    return 'S';
  return 'N';
}

void CSnowGroomer::DoAsciiDataOutput()
{
  // Without the output switched on, or without a body or receiver, the pass sends nothing.
  if (!m_dataOutputOn.load() || !m_asciiIO || !m_body || !m_gnss)
    return;
  const char quality = QualityLetter();
  auto* gnss = dynamic_cast<CGPS*>(m_gnss);
  // A sensor that is not a CGPS reports age 0 and link quality 0.0, along with the letter 'N'.
  const int age = gnss ? gnss->LinkCorrectionAge() : 0;
  const double link = gnss ? gnss->LinkQuality() : 0.0;
  const double offset = m_primarySensor->AdditionalElevationOffset();
  // Held until return, so the design check, the elevations and the points sent in one record are
  // read under a single lock.
  CSingleLock hold(&m_machineLock, TRUE);
  const bool within = m_body->IsWithinDesignArea();
  if (m_twoEdgeOutput.load()) {
    CGeoPoint left, right;
    BodyLeftPOI(left, true);
    BodyRightPOI(right, true);
    // The cut or fill is the offset less the body's elevation: an offset of 0.10 and an elevation
    // of 0.25 give -0.15.
    m_asciiIO->SetPowerGISData(offset - m_body->GetElevation(SMP_IMPLEMENT_LEFT),
                               offset - m_body->GetElevation(SMP_IMPLEMENT_RIGHT), left.Northing(), left.Easting(),
                               left.Elevation(), right.Northing(), right.Easting(), right.Elevation(), quality, within,
                               age, link);
  } else {
    CGeoPoint centre;
    BodyCenterPOI(centre, true);
    m_asciiIO->SetPowerGISData(offset - m_body->GetElevation(SMP_IMPLEMENT_MIDDLE), centre.Northing(),
                               centre.Easting(), centre.Elevation(), quality, within, age, link);
  }
}

/*
 * Holds the matched points of a localization and its numeric parameters, with rotation and scale
 * stored together as scaled cosine and sine. Each point owns its position and its residuals, so
 * copying a point duplicates both, and the localization in turn deletes its points. Codes reach a
 * point by the name of its position, which must therefore be in place before they are handed out.
 */
#include "orbisk/ieObjects/IELocalization.h"

#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IERawData.h"

#include <cmath>

// ---- CIELocalizationPoint ----

namespace {
CIEGPSPosition* ClonePosition(const CIEGPSPosition* position)
{
  return position ? static_cast<CIEGPSPosition*>(position->clone()) : nullptr;
}
} // namespace

CIELocalizationPoint::CIELocalizationPoint(const CIELocalizationPoint& other)
    : m_pRawData(ClonePosition(other.m_pRawData)), m_pResiduals(IECopyOrNull(other.m_pResiduals)),
      m_bHorizontal(other.m_bHorizontal), m_bVertical(other.m_bVertical), m_bFurther(other.m_bFurther)
{
}

CIELocalizationPoint& CIELocalizationPoint::operator=(const CIELocalizationPoint& other)
{
  if (this != &other) {
    IEReplaceOwned(m_pRawData, ClonePosition(other.m_pRawData));
    IEReplaceOwned(m_pResiduals, IECopyOrNull(other.m_pResiduals));
    m_bHorizontal = other.m_bHorizontal;
    m_bVertical = other.m_bVertical;
    m_bFurther = other.m_bFurther;
  }
  return *this;
}

CIELocalizationPoint::~CIELocalizationPoint()
{
  delete m_pRawData;
  delete m_pResiduals;
}

void CIELocalizationPoint::SetRawData(CIEGPSPosition* position)
{
  IEReplaceOwned(m_pRawData, position);
}

void CIELocalizationPoint::SetResiduals(CIEPosition3D* residuals)
{
  IEReplaceOwned(m_pResiduals, residuals);
}

// The three flags have the same type, so a call with them in the wrong order still compiles;
// "further" comes first here and in GetUsage.
void CIELocalizationPoint::SetUsage(bool further, bool horizontal, bool vertical)
{
  m_bFurther = further;
  m_bHorizontal = horizontal;
  m_bVertical = vertical;
}

void CIELocalizationPoint::GetUsage(bool& further, bool& horizontal, bool& vertical) const
{
  further = m_bFurther;
  horizontal = m_bHorizontal;
  vertical = m_bVertical;
}

void CIELocalizationPoint::AttachCodes(const CIECodesDataInterface& codes)
{
  // The codes go into the position itself: without one they are dropped, and a position set later
  // does not receive them.
  if (m_pRawData)
    codes.copyCodesData(m_pRawData);
}

// ---- CIELocalization ----

namespace {
bool IsParam(int param)
{
  // Guards the parameter array, as an enum argument can carry a value outside its names: 0 and 13
  // pass, -1 and 14 do not.
  return param >= 0 && param < 14;
}
} // namespace

CIELocalization::~CIELocalization()
{
  IEDeleteAll(m_Points);
}

void CIELocalization::SetData(ELocalizationParam param, double value)
{
  if (IsParam(param))
    m_dParams[param] = value;
}

double CIELocalization::GetData(ELocalizationParam param) const
{
  return IsParam(param) ? m_dParams[param] : 0.0;
}

void CIELocalization::GetAngleAndScale(double& angle, double& scale) const
{
  const double c = GetData(LOC_SCALE_COS);
  const double s = GetData(LOC_SCALE_SIN);
  // With the scale held at 1 the stored length is ignored, but the angle still comes from the
  // stored pair.
  scale = m_bKeepScale1 ? 1.0 : std::sqrt(c * c + s * s);
  angle = std::atan2(s, c);
  // atan2 answers from -pi to pi, and negative angles are moved up a full turn. A cosine part of 0
  // and a sine part of -2 give scale 2 and -1.571, returned as about 4.712 radians.
  if (angle < 0.0)
    angle += 6.283185307179586;
}

void CIELocalization::SetAngleAndScale(double angle, double scale)
{
  // A scale of 0 wipes out the angle, which then reads back as 0 or a multiple of a quarter turn
  // set only by the signs of the zeros.
  SetData(LOC_SCALE_COS, std::cos(angle) * scale);
  SetData(LOC_SCALE_SIN, std::sin(angle) * scale);
}

const CIELocalizationPoint* CIELocalization::GetPointAt(int index) const
{
  return IEElementInRange(m_Points, index);
}

void CIELocalization::AddPointCodes(const Text& name, const CIECodesDataInterface* codes)
{
  if (!codes)
    return;
  for (CIELocalizationPoint* point : m_Points) {
    // Points without a position have no name to match and are passed over; among equal names only
    // the first gets the codes.
    if (point && point->GetRawData() && point->GetRawData()->GetName() == name) {
      point->AttachCodes(*codes);
      return;
    }
  }
}

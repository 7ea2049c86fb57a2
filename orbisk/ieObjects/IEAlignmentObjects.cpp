/*
 * Holds the alignment-element members that need more than an inline body: the spiral's initial
 * constant, its type name and the release of an intersection point's linked elements.
 */
#include "orbisk/ieObjects/IEAlignmentObjects.h"

#include <iterator>
#include <limits>

CIESpiral::CIESpiral()
{
  m_values[SPIRAL_CONSTANT] = std::numeric_limits<double>::max();
}

qelv_text::CQelvStringT<wchar_t> CIESpiral::GetSpiralTypeAsString() const
{
  // The enumeration value is the index, so the order here must follow ESpiralType: 2 gives
  // "clothoid".
  static const wchar_t* const kNames[] = {L"biquadratic", L"bloss",      L"clothoid",       L"cosine",
                                          L"cubic",       L"sinusoid",   L"revBiquadratic", L"revBloss",
                                          L"revCosine",   L"revSinusoid"};
  const int type = static_cast<int>(m_spiralType);
  if (type < 0 || type >= static_cast<int>(std::size(kNames)))
    return qelv_text::CQelvStringT<wchar_t>(L"clothoid");
  return qelv_text::CQelvStringT<wchar_t>(kNames[type]);
}

CIEIntersectionPoint::CIEIntersectionPoint(bool simplePoint) : m_simplePoint(simplePoint) {}

CIEIntersectionPoint::~CIEIntersectionPoint()
{
  // Links never set are null, and deleting null does nothing.
  delete m_segment;
  delete m_firstSpiral;
  delete m_curve;
  delete m_secondSpiral;
}

// Stands in for a parser plug-in: makes interchange objects with the library's allocation, for
// the library to destroy.
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/TStringA.h"

extern "C" __attribute__((visibility("default"))) CIEPosition3D* MakeStation()
{
  auto* station = new CIEOffsetStation(8, CS_BASE_STATION);
  station->SetPosition(1.0, 2.0, 3.0, 4.0);
  station->SetName(qelv_text::CQelvStringT<wchar_t>(L"made in a plug-in"));
  station->m_sOffset1 = L"offset text that needs its own allocation";
  return station;
}

extern "C" __attribute__((visibility("default"))) IEUtils::TStringA* MakeBytes()
{
  auto* bytes = new IEUtils::TStringA;
  bytes->Add("bytes made in a plug-in");
  return bytes;
}

extern "C" __attribute__((visibility("default"))) IIEAlignmentObjInterface* MakeIntersectionPoint()
{
  auto* point = new CIEIntersectionPoint(false);
  point->SetPosition(1000.0, 2000.0);
  point->SetFirstSpiral(new CIESpiral);
  auto* curve = new CIECurve;
  curve->SetData(CIECurve::CURVE_RADIUS, -250.0);
  point->SetCurve(curve);
  point->SetSecondSpiral(new CIESpiral);
  return point;
}

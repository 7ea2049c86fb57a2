// Stands in for a parser plug-in: makes interchange objects with the library's allocation, for
// the library to destroy.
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

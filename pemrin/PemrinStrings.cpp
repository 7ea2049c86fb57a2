#include "pemrin/PemrinStrings.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringEntry {
  UINT id;
  const wchar_t* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {10000, L"0 d.p."},
    {10001, L"100.000"},
    {10002, L"10+0.000"},
    {10003, L"1 d.p."},
    {10004, L"1+00.000"},
    {10005, L"2 d.p."},
    {10006, L"3 d.p."},
    {10007, L"4 d.p."},
    {10008, L"Acres"},
    {10009, L"AM"},
    {10010, L"Apr"},
    {10011, L"April"},
    {10012, L"Aug"},
    {10013, L"August"},
    {10023, L"Centimeters"},
    {10028, L"\u00b3"},
    {10029, L"Cubic meters"},
    {10030, L"Cubic yards"},
    {10032, L"DD.DDDD\u00b0"},
    {10033, L"Dec"},
    {10034, L"December"},
    {10036, L"\u00b0"},
    {10041, L"DD\u00b0MM'SS\""},
    {10042, L"DD\u00b0MM'SS\""},
    {10043, L"East"},
    {10044, L"E"},
    {10045, L"East-North-Elev"},
    {10046, L"Elev"},
    {10047, L"Z"},
    {10049, L"Feb"},
    {10050, L"February"},
    {10051, L"Feet"},
    {10052, L"Feet + Inches"},
    {10056, L"Friday"},
    {10057, L"Gons"},
    {10058, L"Gons"},
    {10061, L"Hectares"},
    {10062, L"Inches"},
    {10063, L"Int. feet"},
    {10064, L"Jan"},
    {10065, L"January"},
    {10066, L"Jul"},
    {10067, L"July"},
    {10068, L"Jun"},
    {10069, L"June"},
    {10076, L"Mar"},
    {10077, L"March"},
    {10078, L"May"},
    {10079, L"Meters"},
    {10082, L"Monday"},
    {10083, L"nd"},
    {10086, L"North"},
    {10087, L"N"},
    {10089, L"North-East-Elev"},
    {10092, L"Nov"},
    {10093, L"November"},
    {10094, L"Oct"},
    {10095, L"October"},
    {10118, L"Percent (%)"},
    {10120, L"PM"},
    {10121, L"NDD\u00b0MM'SS\"E"},
    {10123, L"rd"},
    {10125, L"Rise : Run"},
    {10126, L"Run : Rise"},
    {10128, L"Saturday"},
    {10129, L"Sep"},
    {10130, L"September"},
    {10131, L"Square feet"},
    {10132, L"Square meters"},
    {10133, L"\u00b2"},
    {10134, L"st"},
    {10137, L"Sunday"},
    {10139, L"th"},
    {10140, L"Thursday"},
    {10142, L"Too large"},
    {10143, L"Tuesday"},
    {10144, L"US Survey feet"},
    {10146, L"Wednesday"},
    {10147, L"X"},
    {10148, L"X-Y-Z"},
    {10149, L"Y"},
    {10151, L"Z"},
    {10152, L"Zero at zenith"},
    {10153, L"Zero level"},
    {10158, L"1+000.000"},
    {10205, L"X-Y-Z (South Azimuth)"},
    {10218, L"Delta East:"},
    {10219, L"dE:"},
    {10220, L"Delta North:"},
    {10221, L"dN:"},
    {10222, L"Delta X:"},
    {10223, L"Delta Y:"},
    {10224, L"Delta Elev:"},
    {10225, L"dZ:"},
    {10226, L"Delta Z:"},
    {10272, L"2D"},
    {10273, L"3D"},
    {10310, L"Per mille (\u2030)"},
};

static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }));

} // namespace

CString PemrinString(UINT id)
{
  // A loaded string table (a language resource library) comes first.
  CString loaded;
  if (loaded.LoadString(id) && !loaded.IsEmpty())
    return loaded;
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const StringEntry& e, UINT key) { return e.id < key; });
  if (it == std::end(kStrings) || it->id != id)
    return CString();
  return CString(it->text);
}

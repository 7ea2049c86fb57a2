// What the generic export's tests share: a query object in metric units, saved queries in
// memory, sample records, and files read back as bytes or (the frame's) through the platform's
// XML DOM.
#pragma once

#include "nimqext/MXML.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/common/tests/XmlReadBack.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "pemrin/QuantityUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace holtremtest {

constexpr std::int64_t kT0 = 1798617600000; // 2026-12-30 08:00:00 UTC, in milliseconds
constexpr const char* kBom = "\xEF\xBB\xBF";

struct UnitsRelease {
  void operator()(CQuantityUnits* u) const { CQuantityUnits::DestroyLocalInstance(u); }
};

// Units of the tests' own: metres, easting first, percent grades, bearings in degrees, minutes
// and seconds.
inline void ApplyMetricUnits(CQuantityUnits& units)
{
  units.SetHorizontalDistance(hdist_Meters);
  units.SetVerticalDistance(vdist_Meters);
  units.SetCoords(coords_ENE);
  units.SetGrade(grade_Percent);
  units.SetBearings(bearings_DMS);
}
using UnitsPtr = std::unique_ptr<CQuantityUnits, UnitsRelease>;
inline UnitsPtr MetricUnits()
{
  UnitsPtr units(CQuantityUnits::LocalInstance());
  ApplyMetricUnits(*units);
  return units;
}

// The process-wide units in those settings while the guard lives (a plug-in loaded as a module
// formats in them); the former settings come back with the guard.
class MetricProcessUnits {
public:
  MetricProcessUnits()
      : m_units(*CQuantityUnits::Instance()), m_h(m_units.HorizontalDistance()),
        m_v(m_units.VerticalDistance()), m_c(m_units.Coords()), m_g(m_units.Grade()), m_b(m_units.Bearings())
  {
    ApplyMetricUnits(m_units);
  }
  ~MetricProcessUnits()
  {
    m_units.SetHorizontalDistance(m_h);
    m_units.SetVerticalDistance(m_v);
    m_units.SetCoords(m_c);
    m_units.SetGrade(m_g);
    m_units.SetBearings(m_b);
  }
  MetricProcessUnits(const MetricProcessUnits&) = delete;
  MetricProcessUnits& operator=(const MetricProcessUnits&) = delete;

private:
  CQuantityUnits& m_units;
  units_HorizontalDistance m_h;
  units_VerticalDistance m_v;
  units_Coords m_c;
  units_Grade m_g;
  units_Bearings m_b;
};

// The query object in those units.
class MetricQueryObject : public gen_exp::HoltremQueryObject {
public:
  ~MetricQueryObject() override { EndRun(); }
  const CQuantityUnits* Units() const override { return m_units.get(); }

private:
  UnitsPtr m_units = MetricUnits();
};

// Connected, one machine, a period, a file and one field.
inline void ReadyToExecute(gen_exp::HoltremQueryObject& o)
{
  o.m_connectionState = nimq_ext::kConnectedToSite;
  o.m_selectedMachines.resize(1);
  o.m_machineNames = {L"Dozer 1"};
  o.m_startTime = 1798617600;
  o.m_endTime = 1798648200;
  o.m_fileName = L"/tmp/export.csv";
  o.m_selectedFields = {0};
}

// A record at `time` with a roll of `rollGrade` (as a ratio), the flag words and a primary point
// (and sensor) at easting `easting`, northing 2000.25.
inline Nimbrel::cQueryResult Sample(std::int64_t time, double rollGrade, std::uint32_t status,
                                    std::uint32_t positioning, double easting)
{
  Nimbrel::cQueryResult r;
  r.time = time;
  r.roll = std::atan(rollGrade);
  r.veskFlags = status;
  r.logFlags = positioning;
  r.coordinates = {{easting, 2000.25, 100.0}};
  r.primaryIndex = 0;
  r.sensorPosition = {easting, 2000.25, 101.0};
  return r;
}

inline std::string SavedQuery(gen_exp::HoltremQueryObject& object)
{
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  EXPECT_TRUE(object.Serialise(root, false));
  nimq_frame_test::MemoryStream out;
  EXPECT_TRUE(document.Save(out, false));
  return out.bytes;
}

// Loads `xml` into `object`; the result of its Serialise (false also when the text is no XML).
inline bool LoadQuery(gen_exp::HoltremQueryObject& object, const std::string& xml)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(xml.data(), xml.size()) || !document.GetRootElement())
    return false;
  return object.Serialise(document.GetRootElement(), true);
}

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

inline std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline CString WidePath(const std::filesystem::path& path)
{
  return CString(path.wstring().c_str());
}

using plugintest::ReadXml;
using plugintest::XmlAttributes;
using plugintest::XmlReadBack;

} // namespace holtremtest

// The rows the site-database queries hand to their callers: plain values that copy deeply
// (strings and vectors) and share only the machine object a position sample points to.
// Identifiers are unsigned 32-bit numbers as the database gives them; times of samples and
// loads are milliseconds since 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CVirtualMachine;

namespace Nimbrel {

class cTarvelloServerImpl;

// A catalogue row: an id and a name. The library's queries fill the rows they read.
class cNamedRow {
public:
  std::uint32_t GetId() const { return id; }
  // The row's own zero-terminated text, valid while the row lives unchanged.
  const wchar_t* GetName() const { return name.c_str(); }

protected:
  cNamedRow() = default;
  cNamedRow(std::uint32_t rowId, std::wstring rowName) : id(rowId), name(std::move(rowName)) {}
  friend class cTarvelloServerImpl;

  std::uint32_t id = 0;
  std::wstring name;
};

class cSite : public cNamedRow {
public:
  cSite() = default;
  cSite(std::uint32_t siteId, const wchar_t* siteName) : cNamedRow(siteId, siteName) {}
  void SetId(std::uint32_t value) { id = value; }
  // Copies the text (not null).
  void SetName(const wchar_t* value) { name = value; }
};

class cMachine : public cNamedRow {
public:
  cMachine() = default;
  const wchar_t* GetType() const { return type.c_str(); }

private:
  friend class cTarvelloServerImpl;
  std::wstring type;
};

class cMaterial : public cNamedRow {
public:
  cMaterial() = default;
};
class cOperator : public cNamedRow {
public:
  cOperator() = default;
};
class cDelay : public cNamedRow {
public:
  cDelay() = default;
};
class cActivity : public cNamedRow {
public:
  cActivity() = default;
};

// Rows no operation of the library reads; they are only copied.
class cProject : public cNamedRow {
public:
  cProject(std::uint32_t projectId, std::wstring projectName) : cNamedRow(projectId, std::move(projectName))
  {
  }
};
class cSurface : public cNamedRow {
public:
  cSurface(std::uint32_t surfaceId, std::wstring surfaceName) : cNamedRow(surfaceId, std::move(surfaceName))
  {
  }
};

struct cProjectSurface {
  cProjectSurface() = default;
  cProjectSurface(std::uint32_t project, std::uint32_t surface) : projectId(project), surfaceId(surface) {}
  std::uint32_t projectId = 0;
  std::uint32_t surfaceId = 0;
};

// Grid coordinates as the machine model gives them.
struct cCoordinate {
  cCoordinate() = default;
  cCoordinate(double e, double n, double z) : easting(e), northing(n), elevation(z) {}
  double easting = 0;
  double northing = 0;
  double elevation = 0;
};

// A point of a machine: the implement it belongs to (empty for the machine itself) and its name.
struct cPointOfInterest {
  std::wstring group;
  std::wstring name;
};

// One sample of a machine's position history.
struct cQueryResult {
  std::int64_t time = 0; // signed: samples before 1970 stay representable
  std::uint32_t veskFlags = 0;
  std::uint32_t logFlags = 0;
  std::vector<cCoordinate> coordinates;
  std::vector<cPointOfInterest> pointsOfInterest;
  std::int32_t primaryIndex = 0;
  cCoordinate sensorPosition;
  double roll = 0, pitch = 0, yaw = 0, heading = 0;
  double angle1 = 0, angle2 = 0, angle3 = 0, angle4 = 0, angle5 = 0;
  bool forward = true;
  std::uint32_t activityId = 0, delayId = 0, operatorId = 0, materialId = 0;
  std::uint32_t clientId = 0;
  std::uint32_t machineId = 0;
  // The query's machine object for the client; not owned, shared by copies.
  CVirtualMachine* machine = nullptr;
  std::int64_t versionStamp = 0;
};

// One load carried by a haul machine.
struct cHaulQueryResult {
  std::int64_t loadOnTime = 0;
  std::int64_t loadOffTime = 0;
  std::vector<cCoordinate> positions;
  std::uint32_t materialId = 0;
  std::uint32_t clientId = 0;
  std::uint32_t machineId = 0;
};

} // namespace Nimbrel

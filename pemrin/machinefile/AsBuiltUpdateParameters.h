// AsBuiltUpdateParameters: the conditions under which a machine's positions contribute to the
// as-built surface of the site. A set of named configurations (names unique, compared exactly),
// one of which is selected; each configuration gives, per aspect, when a position counts:
//
//   aspect            0          1              2
//   elevation         "always"   "lower"        "higher"
//   direction         "always"   "forward"      "reverse"
//   valve control     "always"   "manual"       "automatic"
//   position quality  "fixed"    "always"       -
//   design proximity  "always"   "in_boundary"  "in_vertical"   (with a distance limit)
//
// Note that position quality 0 is "fixed": a configuration left at its defaults accepts only
// fixed-quality positions. The conversions and the list members throw std::runtime_error with
// fixed texts; the machine file's record members (CXMLMachineFile) catch them.
#pragma once

#include "platform/base/String.h"

#include <vector>

class AsBuiltUpdateParameters {
public:
  enum ElevationPredicate : int { ElevationAlways = 0, ElevationLower = 1, ElevationHigher = 2 };
  enum DirectionPredicate : int { DirectionAlways = 0, DirectionForward = 1, DirectionReverse = 2 };
  enum ValveControlPredicate : int { ValveControlAlways = 0, ValveControlManual = 1, ValveControlAutomatic = 2 };
  enum PositionQualityPredicate : int { PositionQualityFixed = 0, PositionQualityAlways = 1 };
  enum DesignProximityPredicate : int {
    DesignProximityAlways = 0,
    DesignProximityInBoundary = 1,
    DesignProximityInVertical = 2
  };

  // One named configuration.
  class Configuration {
  public:
    Configuration() = default;
    explicit Configuration(const CString& configurationName) : name(configurationName) {}
    bool operator==(const Configuration&) const = default;

    CString name = L"default";
    ElevationPredicate elevation = ElevationAlways;
    DirectionPredicate direction = DirectionAlways;
    ValveControlPredicate valveControl = ValveControlAlways;
    PositionQualityPredicate positionQuality = PositionQualityFixed;
    DesignProximityPredicate designProximity = DesignProximityAlways;
    // The distance that goes with the design-proximity condition.
    double limit = 0.0;
  };

  // No configurations; "default" selected.
  AsBuiltUpdateParameters() = default;
  bool operator==(const AsBuiltUpdateParameters&) const = default;

  // Value texts. ToString of a value outside the enumeration throws "Invalid <Name> - out of
  // range"; FromString of any other text (exact case, whole) throws "Invalid <Name> - string not
  // recognised".
  static CString ElevationPredicate_ToString(ElevationPredicate value);
  static ElevationPredicate ElevationPredicate_FromString(const CString& text);
  static CString DirectionPredicate_ToString(DirectionPredicate value);
  static DirectionPredicate DirectionPredicate_FromString(const CString& text);
  static CString ValveControlPredicate_ToString(ValveControlPredicate value);
  static ValveControlPredicate ValveControlPredicate_FromString(const CString& text);
  static CString PositionQualityPredicate_ToString(PositionQualityPredicate value);
  static PositionQualityPredicate PositionQualityPredicate_FromString(const CString& text);
  static CString DesignProximityPredicate_ToString(DesignProximityPredicate value);
  static DesignProximityPredicate DesignProximityPredicate_FromString(const CString& text);
  // Every text of each enumeration in value order joined with "|" ("always|lower|higher").
  static CString ElevationPredicate_AllTexts();
  static CString DirectionPredicate_AllTexts();
  static CString ValveControlPredicate_AllTexts();
  static CString PositionQualityPredicate_AllTexts();
  static CString DesignProximityPredicate_AllTexts();

  const std::vector<Configuration>& GetConfigurations() const { return m_configurations; }
  const CString& GetSelectedConfigurationName() const { return m_selectedConfigurationName; }

  // The configuration of `name`; throws "Configuration not found: <name>".
  const Configuration& GetConfiguration(const CString& name) const;
  // The configuration of `name`, else of `fallback`; throws "Configuration not found: <name> or
  // fallback: <fallback>".
  const Configuration& TryGetConfiguration(const CString& name, const CString& fallback) const;
  // Selects `name` when it exists and returns it. Otherwise selects "default" and returns it when
  // it exists, else throws "Select failed - configuration not found: <name> or default" (with
  // "default" left selected).
  CString SelectConfiguration(const CString& name);
  // Throws "Selected configuration not found: <selected name>".
  const Configuration& GetSelectedConfiguration() const;
  // Appends a copy; a name already present throws "Duplicate configuration: <name>" and changes
  // nothing.
  void AddConfiguration(const Configuration& configuration);
  // Removes the configuration of `name` (names are unique); nothing when there is none.
  void RemoveConfiguration(const CString& name);

private:
  const Configuration* Find(const CString& name) const;

  std::vector<Configuration> m_configurations;
  CString m_selectedConfigurationName = L"default";
};

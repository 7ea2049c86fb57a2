// Machine-file records of how a machine follows the design and what it draws: the navigation
// settings (element "Navigation", holding the followed road feature) and the polygons drawn per
// view ("PolygonDrawing", holding "Polygon2D" elements, each with its "BodyColor").
#pragma once

#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"

#include <vector>

// The navigation settings; the unset doubles hold 2e-308 (written "NULL").
struct XMLNavigation {
  NAVIGATION_MODE Mode = NAVIGATION_MODE_RUNNING_STATION;
  double TargetStation = 2.0e-308;
  bool SteeringEqualsStationing = true;
  NAVIGATION_ELEVATION_MODE ElevationMode = NAVIGATION_ELEVATION_SURFACE;
  double FeatureVOffset = 2.0e-308;
  double UserdefinedGrade = 2.0e-308;
  bool AddUserdefinedGradeToCL = true;
  double ExtendFeatureOffset = 2.0e-308;
  XMLRoadFeature Feature;
  bool operator==(const XMLNavigation&) const = default;
};

// One drawn polygon: its corners in order and its colour.
struct XMLPolygon2D {
  struct Point {
    double X = 0.0;
    double Y = 0.0;
    bool operator==(const Point&) const = default;
  };
  std::vector<Point> Points;
  XMLColor Color;
  bool operator==(const XMLPolygon2D&) const = default;
};

// The polygons of one view, found by the view number.
struct XMLPolygonDrawing {
  int View = 0;
  std::vector<XMLPolygon2D> Polygons;
  bool operator==(const XMLPolygonDrawing&) const = default;
};

// Everything of the geodesy helpers in one include: the value types, plane geometry, the
// ellipsoid and sphere functions, and the angle, unit, time and text conversions.
#pragma once

#include "zentha/Conversions.h"
#include "zentha/Ellipsoid.h"
#include "zentha/EpochTime.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"
#include "zentha/TextConversions.h"

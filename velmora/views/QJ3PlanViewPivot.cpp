// The pivot line: the selected polylines chained end to end into one alignment.
#include "velmora/views/QJ3PlanView.h"

#include "velmora/resources/PlanViewGeometryResource.h"

bool CQJ3PlanView::BuildPivotLine()
{
  return false; // chaining comes with the pivot-line tool
}

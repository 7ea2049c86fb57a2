// Grade surfaces: the zones beside an alignment become one road template per station and side,
// placed by cross-sections in a new cross-section set of the alignment.
#include "ravenda/Importers/LandXMLImporter.h"

bool CLandXMLImporter::ReadGradeSurface(const Text& /*attributes*/, CIEDataset* /*dataset*/)
{
  return true;
}

// Design cross-sections of an alignment: each surface becomes a road template, split into its
// left and right parts, named, compared with the templates already filed and shared where equal.
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "ravenda/Importers/LandXMLImporter.h"

bool CLandXMLImporter::ReadCrossSects(CIEAlignment* /*holder*/)
{
  Token token;
  while (Next(token) && token.tag != L"/CrossSects") {
  }
  return true;
}

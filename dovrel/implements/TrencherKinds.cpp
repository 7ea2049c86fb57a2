/*
 * Enters two trencher attachment kinds in AttachmentFactory, each under the name its Identifier
 * also returns. The constants' initialisers make the calls at load time, so no other code has to
 * ask for them.
 */
#include "dovrel/implements/TrencherKinds.h"

namespace {

template <class Kind> bool Register()
{
  AttachmentFactory::AddType(Kind::StaticIdentifier(),
                             [](ImplementComponent* component, CString name, CXMLMachineFile& file) -> TrencherAttachment* {
                               // The object comes from plain new, so whoever receives the pointer
                               // from the factory has to take ownership.
                               return new Kind(component, name, file);
                             });
  // The value carries no result; it gives the constants below something to be initialised with.
  return true;
}

// Both kinds are in the factory from the library's loading on.
[[maybe_unused]] const bool kStandardRegistered = Register<StandardTrencher>();
[[maybe_unused]] const bool kLevelerRegistered = Register<TerrainLeveler>();

} // namespace

StandardTrencher::StandardTrencher(ImplementComponent* component, CString name, CXMLMachineFile& file)
    : TrencherAttachment(component, name, file)
{
}

StandardTrencher::~StandardTrencher() = default;

CString StandardTrencher::Identifier() const
{
  return StaticIdentifier();
}

TerrainLeveler::TerrainLeveler(ImplementComponent* component, CString name, CXMLMachineFile& file)
    : TrencherAttachment(component, name, file)
{
}

TerrainLeveler::~TerrainLeveler() = default;

CString TerrainLeveler::Identifier() const
{
  return StaticIdentifier();
}

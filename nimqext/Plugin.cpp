// The host's parts of the plug-in and query bases.
#include "nimqext/Plugin.h"

namespace nimq_ext {

Plugin::~Plugin() = default;

Query::Query(const GUID& guid) : m_guid(guid) {}

Query::~Query() = default;

bool Query::ValidateExecuteConditions(CString& reason) const
{
  reason.Empty();
  return true;
}

void Query::OnActive() {}

} // namespace nimq_ext

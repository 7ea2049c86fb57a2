// The test program's one PostgreSQL cluster, registered once whichever test source includes this
// first; each test makes a site database of its own on it.
#pragma once

#include "testsupport/PostgresCluster.h"

#include <gtest/gtest.h>

namespace nimqtest {

inline ::testing::Environment* const g_clusterEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

inline testsupport::PostgresCluster& Cluster()
{
  return testsupport::PostgresEnvironment::Cluster();
}

} // namespace nimqtest

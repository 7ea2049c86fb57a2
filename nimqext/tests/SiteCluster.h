// The test program's one database server, registered once whichever test source includes this
// first; tests reach it through testsupport::PostgresEnvironment::Cluster().
#pragma once

#include "testsupport/PostgresCluster.h"

#include <gtest/gtest.h>

namespace nimqtest {

inline ::testing::Environment* const g_siteCluster =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

} // namespace nimqtest

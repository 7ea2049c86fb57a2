// String ids of the project plan view's life cycle, as-built layers, grid, TIN and site commands.
#pragma once

// String ids of the project plan view's tools, keys, status panes and tool commands.
#pragma once

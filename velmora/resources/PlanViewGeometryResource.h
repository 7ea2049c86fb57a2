// String ids of the project plan view's draping and the pivot line.
#pragma once

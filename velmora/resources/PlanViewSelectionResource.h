// String ids of the project plan view's selection, zoom and grid tools and cursor feedback.
#pragma once

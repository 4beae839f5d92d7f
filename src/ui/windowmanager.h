#pragma once

// Whether a window manager looks after the desktop's windows. On a bare X
// server nobody does: a maximise request is never answered, so the window
// has to take its size itself. Other platforms place their windows
// themselves and count as managed.
bool windowManagerRuns();

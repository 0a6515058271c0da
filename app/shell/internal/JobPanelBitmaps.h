#pragma once

class QImage;

namespace qx::shell {

// The job panel's pictures: the arrows of the move and rotate buttons, the zoom and fit
// buttons, each put under its bitmap id unless the program registered its own.
void RegisterJobPanelBitmaps();
// The job box's images (a single job, a job list), 24 pixels wide each on white: the
// program's bitmap of that id when it holds both, else the built-in strip.
QImage LoadJobImages(int bitmapId);

}  // namespace qx::shell

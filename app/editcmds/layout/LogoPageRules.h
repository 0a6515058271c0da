#pragma once
#include <string>

class CGraphController;
class CGraphLogoComponent;
class CGraphPropertyCommand;
class PPersistent;

// What the logo page decides without its window: the quarter turns, the factors of a size
// change, the drawn size of a database logo and the box a newly chosen logo gets, and what
// the fill button opens.

namespace qx::editcmds {

// The step of a quarter turn from a rotation (tenths of a degree): +900 (or -900), or the
// other way round by 2700 when the magnitude of the result would reach 3600.
int QuarterTurnStep(int rotationTenths, bool plus);

// The factors of a size change; with keep proportions the height follows the width, or the
// width the height when the width did not change. No minimum-size correction.
void ProportionalFactors(double newWidth, double oldWidth, double newHeight, double oldHeight, bool keep,
                         double& fx, double& fy);

// The whole millimetres a logo of the selected database draws ("Logo(" with its quoted
// name) with the parameter set of that name; false when nothing was drawn.
bool MeasureLogoMillimetres(const std::string& name, const char* parameterSetName, int& width, int& height);

// The box after a logo of w x h mm was chosen: from the left top corner (y upwards, so the
// bottom lies h below the top), at most 600 mm each way (both become 600 when either is
// larger).
void SizeLogoBox(CGraphLogoComponent& logo, int width, int height);

enum class LogoFillKind { None, Bitmap, Vector };
LogoFillKind GetLogoFillKind(const PPersistent* logo);
// Whether a vector logo may be filled: one of its shapes has its first flag set.
bool IsLogoFillAllowed(const PPersistent* logo);

// The limit of a property command of the logo page or its display dialog: the controller's
// marking rectangle while it draws an elliptic marking field, else the matrix cell edited in
// place; none otherwise.
void SetLogoCommandLimit(CGraphPropertyCommand& command, const CGraphController* controller);

}  // namespace qx::editcmds

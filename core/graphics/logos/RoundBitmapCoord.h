#pragma once

// A bitmap coordinate or count as a whole number: the value cut towards zero,
// plus 1 when the cut-off part is at least 0.5 (so negative values are only
// cut). Values beyond the int range give the nearest int limit, NaN gives 0.
int RoundBitmapCoord(double value);

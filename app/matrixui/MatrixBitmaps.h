#pragma once

// The matrix windows' pictures by resource id, drawn once and registered with the
// bitmap store (qx::appui::RegisterBitmap) unless an image is already there:
//   17563 / 17564  reference point or start corner, not chosen / chosen
//   17568 / 17569  quarter turn +90 / -90 degrees
//   17572 / 17573  keep-aspect lock closed / open
//   17586 .. 17617 the numbering of a 3 x 3 grid for cell order, line change and start
//                  corner, normal and greyed (MatrixOrderBitmap)

namespace qx::matrixui {

inline constexpr int kBitmapPoint = 17563;
inline constexpr int kBitmapPointChosen = 17564;
inline constexpr int kBitmapTurnLeft = 17568;
inline constexpr int kBitmapTurnRight = 17569;
inline constexpr int kBitmapLockClosed = 17572;
inline constexpr int kBitmapLockOpen = 17573;

void RegisterMatrixBitmaps();
// The order picture for column-wise (else row-wise) order, meander (else jump) line
// change and the start corner 1..4, normal or greyed.
int MatrixOrderBitmap(bool columnWise, bool meander, int corner, bool greyed);

}  // namespace qx::matrixui

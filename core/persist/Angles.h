#pragma once

// Sines and cosines for the drawing code.

// Sine from a table in 0.01 rad steps over the first quadrant, interpolated
// linearly between its entries (error below 2e-5), other quadrants by symmetry.
// Any angle is folded into [0, 2π) first. Exactly 0 for 0; NaN for NaN and ±inf.
double FastSin(double radians);
// FastSin(radians + π/2); exactly 1 for 0.
double FastCos(double radians);

// Sine and cosine of an angle in degrees, exact at every multiple of 90°
// (sin -90° = -1, sin 180° = 0, cos 90° = 0, cos 180° = -1, ...).
double SinDeg(double degrees);
double CosDeg(double degrees);

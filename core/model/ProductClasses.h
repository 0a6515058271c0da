#pragma once

namespace qx {

// Registers the product, head, lens, scanner, focus shifter and time classes with the
// class registry ("CProductConf", "CConveyor", "CTrigger", "CHead", "CParallelHead",
// "CLens", "CScanner", "CFocusShifter", "CInternalTime"). They also register from a
// static initialiser; calling this makes sure a program links them.
void RegisterProductClasses();

}  // namespace qx

/*
 * Raises the array templates' two run-time errors, outside the templates themselves.
 */
#include "dexvelin/internal/Array.h"

namespace qx::dexvelin {

void ThrowSubscriptOutOfRange() { throw RuntimeError(ErrorCode::SubscriptOutOfRange); }

void ThrowOutOfMemory() { throw RuntimeError(ErrorCode::OutOfMemory); }

}  // namespace qx::dexvelin

/*
 * Holds one flag in file-local storage, reached solely through this setter and getter.
 */
#include "app/ui/dbclient/MarkingField.h"

namespace qx {

namespace {

bool g_bEllipticMarkingField = false;

}  // namespace

void SetEllipticMarkingField(bool elliptic)
{
    g_bEllipticMarkingField = elliptic;
}

bool IsEllipticMarkingField()
{
    return g_bEllipticMarkingField;
}

}  // namespace qx

/*
 * Gives a logo a new UUID when built and an empty one when destroyed.
 */
#include "core/graphics/logos/PLogo.h"

PLogo::PLogo(CPerDatabase* database) : CSubject(database)
{
    SetNewUuid();
}

PLogo::~PLogo()
{
    SetUuid(std::string_view{});
}

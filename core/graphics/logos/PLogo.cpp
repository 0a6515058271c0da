#include "core/graphics/logos/PLogo.h"

#include "core/persist/Guid.h"

PLogo::PLogo(CPerDatabase* database) : CSubject(database)
{
    SetUuid(NewGuidId());
}

PLogo::~PLogo()
{
    SetUuid(std::string_view{});
}

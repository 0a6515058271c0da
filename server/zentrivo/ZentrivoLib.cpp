/*
 * Turns a row of the ZentrivoLib table into its automation names and finds rows by name:
 * ActiveList gives Zentrivo.ActiveList, Zentrivo.ActiveList.1, IActiveList and _IActiveListEvents.
 */
#include "server/zentrivo/ZentrivoLib.h"

std::string ZentrivoVersionIndependentProgId(const ZentrivoCoclass& coclass)
{
    return std::string(ZentrivoLib.progIdPrefix) + "." + std::string(coclass.name);
}

std::string ZentrivoProgId(const ZentrivoCoclass& coclass)
{
    return ZentrivoVersionIndependentProgId(coclass) + ".1";
}

std::string ZentrivoInterfaceName(const ZentrivoCoclass& coclass)
{
    return "I" + std::string(coclass.name);
}

std::string ZentrivoEventInterfaceName(const ZentrivoCoclass& coclass)
{
    return "_I" + std::string(coclass.name) + "Events";
}

// The match is exact and case-sensitive. The result points into the constant table, so the caller
// must not free it.
const ZentrivoCoclass* FindZentrivoCoclass(std::string_view name)
{
    for (const ZentrivoCoclass& coclass : ZentrivoLib.coclasses)
        if (coclass.name == name)
            return &coclass;
    return nullptr;
}

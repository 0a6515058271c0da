// Elements of stored objects: the choice by class, and the parameter-set, logo and
// font elements.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <string>

#include "app/datatree/internal/BuilderText.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/logos/PLogo.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

// Tells whether an order is stored under this name. A null database or name counts as no order, so
// the calls below need no checks of their own.
bool HasOrder(CPerDatabase* database, const char* name)
{
    return database && name && database->GetEntry("Order", name) != nullptr;
}

}  // namespace

// Tries the classes one after another and hands the object to the builder of the first that
// matches, so the order of the casts decides for an object that fits two of them. Null means no
// element: a null object, a class not listed, a template or order that is not stored, or a builder
// that failed. The caller can't tell these cases apart. A non-null result has been released by its
// builder and belongs to the caller.
xmlNodePtr CObjectNodeBuilder::CreateObjectNode(const char* name, PPersistent* object, CPerDatabase* database,
                                             bool modified)
{
    if (!object)
        return nullptr;
    // A job's element stands for its template, stored under the job's name.
    if (dynamic_cast<COrder*>(object)) {
        // The job object only selects this branch. Name and content come from the template, and
        // without a database or a name there is nothing to look up, so no element is made.
        auto* templateObject = database && name ? dynamic_cast<CTemplate*>(database->GetEntry("Template", name))
                                                : nullptr;
        return templateObject ? CreateTemplateNode(name, templateObject, database, modified) : nullptr;
    }
    // Sequences, lists and templates get an element only while an order of the same name is
    // stored. The job branch above skips that check because it was given the order itself.
    if (auto* sequence = dynamic_cast<CSequentialOrder*>(object))
        return HasOrder(database, name) ? CreateSequenceNode(name, sequence, database) : nullptr;
    if (auto* list = dynamic_cast<COrderMap*>(object))
        return HasOrder(database, name) ? CreateTemplateListNode(name, list, database) : nullptr;
    if (auto* templateObject = dynamic_cast<CTemplate*>(object))
        return HasOrder(database, name) ? CreateTemplateNode(name, templateObject, database, modified) : nullptr;
    if (auto* set = dynamic_cast<CParameterSet*>(object))
        return CreateParameterSetNode(name, set, database);
    // The last argument also writes the line setup into the builder's tree, so building this
    // element changes more than the returned node.
    if (auto* configuration = dynamic_cast<CProductConf*>(object))
        return CreateNode(name, configuration, database, true);
    if (auto* logo = dynamic_cast<PLogo*>(object))
        return CreateLogoNode(name, logo, database);
    if (auto* font = dynamic_cast<CCFont*>(object))
        return CreateFontNode(name, font, database);
    return nullptr;
}

// Builds the element with one "Index" child for each filled slot, then "ManualMode" as a sibling
// of "Indices". A failure at any step gives null for the whole set, never a partly filled element.
xmlNodePtr CObjectNodeBuilder::CreateParameterSetNode(const char* name, CParameterSet* parameterSet,
                                                   CPerDatabase* /*database*/)
{
    if (!parameterSet)
        return nullptr;
    b::OwnedElement element(W::NewNode("ParameterSet"));
    if (!element || !SetObjectAttributes(element.get(), parameterSet, name))
        return nullptr;
    xmlNodePtr indices = W::NewChild(element.get(), "Indices");
    if (!indices)
        return nullptr;
    // Slots are numbered from 1, so the loop includes the count itself.
    const int count = parameterSet->GetCount();
    for (int i = 1; i <= count; ++i) {
        PParameter* parameter = parameterSet->GetParameter(i);
        if (!parameter)
            continue;  // an empty slot: the numbers of the names keep their gaps
        xmlNodePtr index = W::NewChild(indices, "Index");
        // The name carries the slot number, not the number of elements written: with three slots
        // and the second empty, the names are Index1 and Index3.
        const std::string indexName = "Index" + b::IntText(i);
        const std::string id = b::UuidText(parameter->GetUuid());
        // Every index is written as a YAG parameter, whatever the set's laser.
        if (!index || !W::NewProp(index, "Name", indexName.c_str()) || !W::NewProp(index, "ID", id.c_str()) ||
            !W::NewProp(index, "LaserTyp", "YAG") || !W::NewProp(index, "Version", "1.0") ||
            !AddParameterValues(index, parameter))
            return nullptr;
    }
    // A set without any filled slot still gets here and is written with an empty "Indices".
    if (!b::AddText(element.get(), "ManualMode", parameterSet->GetManualMode() ? "1" : "0"))
        return nullptr;
    return element.release();
}

// Takes type and size from the concrete class of the logo, then writes them beside the identity
// attributes. The logo itself is not changed.
xmlNodePtr CObjectNodeBuilder::CreateLogoNode(const char* name, PLogo* logo, CPerDatabase* /*database*/)
{
    if (!logo)
        return nullptr;
    // These starting values remain for a logo that is neither of the two classes below: it is
    // written with an empty type and a size of 1 by 1, not refused.
    const char* type = "";
    long long width = 1;
    long long height = 1;
    if (auto* vector = dynamic_cast<CGraphObject*>(logo)) {
        type = "Vector";
        width = vector->GetWidth();
        height = vector->GetHeight();
    } else if (auto* bitmap = dynamic_cast<CScaleBitmap*>(logo)) {
        type = "Pixel";
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    b::OwnedElement element(W::NewNode("Logo"));
    // The null test on the element has to come first, because each later call in the chain uses
    // it.
    if (!element || !SetObjectAttributes(element.get(), logo, name) || !W::NewProp(element.get(), "LogoType", type) ||
        !W::NewProp(element.get(), "LogoOriginalWidth", b::IntText(width).c_str()) ||
        !W::NewProp(element.get(), "LogoOriginalHeight", b::IntText(height).c_str()))
        return nullptr;
    return element.release();
}

// Builds the font element. This can change the font passed in, since its glyphs may be loaded on
// the way.
xmlNodePtr CObjectNodeBuilder::CreateFontNode(const char* name, CCFont* font, CPerDatabase* /*database*/)
{
    if (!font)
        return nullptr;
    // A font stored without its glyphs loads them from its own file first (a font
    // that cannot does not throw here and counts as having none).
    if (!font->IsLoaded())
        font->GetElement(32);
    // Asked only after the loading step, so the answer comes from the font as it stands then.
    // Anything that is not a stroke font is written as "TTF".
    const char* type = font->IsStrokeFont() ? "FNT" : "TTF";
    b::OwnedElement element(W::NewNode("Font"));
    if (!element || !SetObjectAttributes(element.get(), font, name) || !W::NewProp(element.get(), "FontType", type) ||
        !W::NewProp(element.get(), "ConvertFactor", b::FixedText(font->GetSizeFactor(), 5).c_str()))
        return nullptr;
    return element.release();
}

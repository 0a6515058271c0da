/*
 * Shows a named logo of the database as a field value and follows changes to that logo. Setting
 * the value finds the entry and subscribes to it. A notification just marks the field as changed;
 * the swap waits for the next update in mode 1. That update replaces the item of the first glyph
 * record, fits its matrix to the old logo's box and then tells the drawing path.
 */
#include "core/graphics/fields/CDynamicLogo.h"

#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"

namespace {

CSubject* FindLogoEntry(CPerDatabase* database, const char* name)
{
    if (database == nullptr || name == nullptr)
        return nullptr;
    return dynamic_cast<CSubject*>(database->GetEntry(CDynamicLogo::kCategory, name));
}

}  // namespace

CDynamicLogo::CDynamicLogo(CPerDatabase* database) : PLogo(database) {}

CDynamicLogo::~CDynamicLogo()
{
    // Stop observing before the field's part goes: a notification must not
    // reach a half-destroyed field.
    DetachFromAll();
}

CDynamicLogo& CDynamicLogo::operator=(const CDynamicLogo& source)
{
    // Assigns the field's base alone; the observer and logo bases are not assigned here.
    PDynamic::operator=(source);
    return *this;
}

PPolygroup* CDynamicLogo::FindLogoItem(CPerDatabase* database, const char* name)
{
    if (database == nullptr || name == nullptr)
        return nullptr;
    PPersistent* entry = database->GetEntry(kCategory, name);
    if (auto* logo = dynamic_cast<CLogo*>(entry))
        return logo->GetContours();
    return dynamic_cast<PPolygroup*>(entry);
}

int CDynamicLogo::SetValue(const char* name)
{
    CSubject* logo = FindLogoEntry(PPersistent::GetDatabase(), name);
    // Looked up before any subscription is touched, so a refused name leaves the old value and its
    // logo observed.
    if (logo == nullptr)
        return 0;
    for (CSubject* watched : GetSubjects())
        if (watched != logo)
            watched->Detach(this);
    logo->Attach(this);  // once, however often the same name comes
    return PDynamic::SetValue(name);
}

bool CDynamicLogo::Update(int mode)
{
    if (mode != 1 || !IsChanged())
        return true;
    // Cleared before the checks below: a pass that finds no record or no item is not repeated
    // until the flag is set again.
    SetChanged(false);
    STLpIntVector* records = GetPaths();
    if (records == nullptr || records->Count() == 0)
        return true;
    PPath* record = records->GetPtrAt<PPath>(0);
    PPolygroup* item = FindLogoItem(PPersistent::GetDatabase(), GetValue());
    if (record == nullptr || item == nullptr)
        return true;
    PPolygroup* old = record->GetItem();
    if (item == old)
        return true;

    // A copy to work on; the record gets it back after the new item is in place.
    CTransMatrix m = *record->GetMatrix();
    const int w1 = item->GetWidth();
    const int h1 = item->GetHeight();
    // A logo without width or height has no box to fit into (or be fitted
    // into): the item is swapped and the transform kept.
    if (old != nullptr && old->GetWidth() != 0 && old->GetHeight() != 0 && w1 != 0 && h1 != 0) {
        // An old width of 200 and a new one of 100 give fx = 2. Scaling a11 and a21 together
        // stretches the logo along its own x axis, so a rotation is kept. Width and height have
        // separate factors, so the proportions may change.
        const float fx = static_cast<float>(old->GetWidth()) / static_cast<float>(w1);
        const float fy = static_cast<float>(old->GetHeight()) / static_cast<float>(h1);
        m.a11 *= fx;
        m.a21 *= fx;
        m.a12 *= fy;
        m.a22 *= fy;
        const bool oldRef = old->GetRefX() != 0 || old->GetRefY() != 0;
        const bool newRef = item->GetRefX() != 0 || item->GetRefY() != 0;
        float x = 0.0f, y = 0.0f;
        // When just one of the two logos has a reference point, the origin moves by half the new
        // box. A new logo of 100 x 60 without one, replacing a logo with one, gets the origin
        // (-50, -30).
        if (oldRef && !newRef) {
            x = static_cast<float>(-(w1 / 2));
            y = static_cast<float>(-(h1 / 2));
        } else if (newRef && !oldRef) {
            x = static_cast<float>(w1 / 2);
            y = static_cast<float>(h1 / 2);
        }
        if (oldRef != newRef) {
            // Must follow the scaling: x and y are in the new logo's units, and the scaled matrix
            // carries them to the new translation.
            m.TransformXY(x, y);
            m.tx = x;
            m.ty = y;
        }
    }
    const float aspectChange = record->SetItem(item);
    record->SetMatrix(m, true);
    if (PDrawingPath* path = GetDrawingPath())
        path->Update(0, aspectChange, this);
    return true;
}

std::unique_ptr<PDynamic> CDynamicLogo::Clone(bool /*newUuid*/) const
{
    auto clone = std::make_unique<CDynamicLogo>(PPersistent::GetDatabase());
    STLpIntVector* records = GetPaths();
    clone->SetPlacement(records ? std::make_unique<STLpIntVector>(*records) : nullptr, GetFont(), GetPlacementX(),
                        GetPlacementY());
    clone->SetLength(GetLength());
    clone->SetMaxLength(GetMaxLength());
    // Goes through the lookup above, so the clone subscribes to the logo itself. If the database
    // no longer has that logo, the clone gets no value.
    clone->SetValue(GetValue());
    clone->PDynamic::SetName(PDynamic::GetName());
    clone->SetType(GetType());
    clone->SetDrawingPath(GetDrawingPath());
    clone->SetIndex(GetIndex());
    return clone;
}

// The glyph record is left alone here, so a logo may change several times and cause one swap.
void CDynamicLogo::Update(CSubject* /*subject*/) { SetChanged(true); }

void CDynamicLogo::Store(COStream& /*os*/) {}

void CDynamicLogo::Restore(CIStream& /*is*/) {}

void CDynamicLogo::Assign(const PPersistent& /*other*/) {}

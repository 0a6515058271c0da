#pragma once
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/logos/PLogo.h"
#include "core/persist/CSubject.h"

#include <memory>

class CPerDatabase;
class PPolygroup;

// The dynamic field (kind 'L') whose value is the name of a logo of the
// database's "Logo" category. When the value, or the logo it names, changes,
// the next update before a marking puts the named logo into the field's glyph
// record, scaled into the box of the logo shown before. The field observes
// exactly the logo its value names.
//
// The logo part is never written into the database: Store and Restore write
// and read nothing, and Assign does nothing.
class CDynamicLogo : public PDynamic, public PObserver, public PLogo {
public:
    static constexpr const char* kClassName = "DynamicLogo";
    static constexpr const char* kCategory = "Logo";

    explicit CDynamicLogo(CPerDatabase* database);
    ~CDynamicLogo() override;

    // The job copy: the field's part only.
    CDynamicLogo& operator=(const CDynamicLogo& source);

    // A name the database has no logo of is refused (0) and changes nothing.
    int SetValue(const char* name) override;
    // Mode 1 with the changed flag set swaps the item of the first glyph record;
    // every other call changes nothing.
    bool Update(int mode) override;
    // Same database, a new list of the same records, font, placement, lengths,
    // value, name, kind, drawing path and index; the field's UUID stays unset.
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override;

    // The observed logo changed.
    void Update(CSubject* subject) override;

    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    void Assign(const PPersistent& other) override;

    // The graphic item a logo entry of that name places (a vector logo's
    // contours, or the entry itself when it is an item); null when none.
    static PPolygroup* FindLogoItem(CPerDatabase* database, const char* name);

    // Both bases name these; the field's are meant.
    using PDynamic::GetFontPool;
    using PDynamic::GetName;
    using PDynamic::GetUuid;
    using PDynamic::SetFontPool;
    using PDynamic::SetName;
    using PDynamic::SetUuid;
};

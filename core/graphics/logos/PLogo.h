#pragma once
#include "core/persist/CSubject.h"

// Base of everything a template places as a logo: an observed persistent
// object with a UUID of its own. Assignment (CSubject::Assign) copies the
// persistent slots and observers, never the UUID.
class PLogo : public CSubject {
public:
    explicit PLogo(CPerDatabase* database = nullptr);
    ~PLogo() override;

    const char* GetClassName() const override = 0;
};

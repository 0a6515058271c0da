#pragma once
#include "core/model/PParameter.h"

// Laser parameter of the simple laser type, and the base of the other laser
// kinds: the marking device switches vector limits and selects parameters only
// for this class and the classes derived from it.
class CSimpleParameter : public PParameter {
public:
    static constexpr const char* kClassName = "CSimpleParameter";

    explicit CSimpleParameter(CPerDatabase* database = nullptr);
    const char* GetClassName() const override { return kClassName; }

protected:
    std::unique_ptr<PParameter> NewOfSameClass() const override;
};

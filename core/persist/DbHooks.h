#pragma once
#include <vector>

class PDC;
class PPersistent;

// Small interfaces through which the database reaches classes of later layers
// (orders, templates) without depending on them.
namespace qx {

// What an entry needs to be complete elsewhere (a template its fonts and logos,
// an order its template, parameter set and product), for WriteEntryRef. An
// object without this interface needs the subjects it observes.
class IEntryNeeds {
public:
    virtual ~IEntryNeeds() = default;
    virtual std::vector<PPersistent*> GetNeededObjects() const = 0;
};

struct PrepareResult {
    bool usesProgressiveFilling = false;
    bool usesProgressiveIDMatrix = false;
};

// An order that PrepareOrders prepares against its templates, heads and product
// configurations. May throw PPersistent::Exception, which PrepareOrders ignores.
class IPreparable {
public:
    virtual ~IPreparable() = default;
    virtual PrepareResult PrepareForDatabase(PDC* device) = 0;
};

}  // namespace qx

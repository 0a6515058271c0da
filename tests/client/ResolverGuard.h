#pragma once
#include "client/engine/MSocketSupport.h"
#include "client/engine/NameLookup.h"

namespace qx::client::test {

// Puts the system's resolvers back when the test ends.
struct SystemResolvers {
    ~SystemResolvers() {
        MSocketSupport::SetHostResolver({});
        MSocketSupport::SetAddressResolver({});
    }
};

}  // namespace qx::client::test

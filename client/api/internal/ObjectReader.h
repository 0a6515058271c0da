#pragma once
#include <cstdint>
#include <string>

namespace qx::client {

// The per-object reads a full reload makes; the automation object's own members by default,
// a stand-in in tests.
class ObjectReader {
public:
    virtual ~ObjectReader() = default;
    virtual int32_t ReadParameterSet(int16_t selector, const std::string& name) = 0;
    virtual int32_t ReadConfiguration(int16_t selector, const std::string& name) = 0;
    virtual int32_t ReadTemplate(int16_t selector, const std::string& name) = 0;
};

}  // namespace qx::client

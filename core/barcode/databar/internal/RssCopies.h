#pragma once
#include "core/barcode/CBarcode.h"

#include <memory>

namespace qx::rss {

// A full copy of a DataBar symbol, generation state included, generated again
// so that the clone draws at once.
template <class T>
std::unique_ptr<CBarcode> CloneOf(const T& source)
{
    auto clone = std::make_unique<T>(source);
    clone->CopyGenerationStateFrom(source);
    clone->Generate(false);
    return clone;
}

// A new symbol of the same class with the source's settings assigned.
template <class T>
std::unique_ptr<CBarcode> CopyOf(const T& source)
{
    auto copy = std::make_unique<T>();
    copy->Assign(source);
    return copy;
}

}  // namespace qx::rss

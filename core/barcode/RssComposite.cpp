// Composite component (CC-A / CC-B). The row patterns need the codeword
// bar-space tables, which this module does not carry yet: every text is
// refused for now, so symbols are drawn without their composite.
#include "core/barcode/RssEncoders.h"

void InitCompositeTables() {}

int EncodeComposite2(std::string_view text, CompositeRows& rows)
{
    (void)text;
    (void)rows;
    return 0;
}

int EncodeComposite3(std::string_view text, CompositeRows& rows)
{
    (void)text;
    (void)rows;
    return 0;
}

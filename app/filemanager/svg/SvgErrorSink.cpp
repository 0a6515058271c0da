/*
 * Sends error text to one replaceable sink shared by the whole program, or to stderr while none is
 * set.
 */
#include "app/filemanager/svg/SvgErrorSink.h"

#include <cstdio>
#include <utility>

namespace qx::svg {

namespace {

ErrorSink& Sink()
{
    static ErrorSink sink;
    return sink;
}

}  // namespace

ErrorSink SetErrorSink(ErrorSink sink)
{
    // The caller can keep the returned sink to restore it.
    return std::exchange(Sink(), std::move(sink));
}

void WriteError(std::string_view text)
{
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace qx::svg

#include "app/ui/dbclient/internal/ParameterReferences.h"

#include <string_view>

#include "app/ui/dbclient/CDatabaseClient.h"

namespace qx::dbclient {

namespace {

constexpr std::string_view kReference = "Parameter(";

struct Reference {
    std::size_t open = 0;   // first character after "Parameter("
    std::size_t comma = 0;  // std::string::npos for one index
    std::size_t close = 0;  // the ')'
};

// Only digits, blanks and at most one ',' between the brackets, and a digit on each side
// of the ','.
bool IsReference(std::string_view inside, std::size_t& comma)
{
    comma = std::string_view::npos;
    bool digits = false;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == ',') {
            if (comma != std::string_view::npos || !digits)
                return false;
            comma = i;
            digits = false;
        } else if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return digits;
}

// The next reference at or after from; false at the end of the scan. Text after a
// "Parameter(" that is no reference is passed over.
bool NextReference(const std::string& text, std::size_t from, Reference& found)
{
    for (;;) {
        const std::size_t start = text.find(kReference, from);
        if (start == std::string::npos)
            return false;
        const std::size_t open = start + kReference.size();
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos)
            return false;
        std::size_t comma = 0;
        if (IsReference(std::string_view(text).substr(open, close - open), comma)) {
            found = {open, comma == std::string_view::npos ? std::string::npos : open + comma, close};
            return true;
        }
        from = open;
    }
}

}  // namespace

std::string ResetParameterReferenceText(std::string text)
{
    std::string reset;
    Reference reference;
    std::size_t from = 0;
    while (NextReference(text, from, reference)) {
        reset.append(text, from, reference.open - from);
        reset += '1';
        from = reference.close;
    }
    reset.append(text, from, std::string::npos);
    return reset;
}

std::string ShiftParameterReferenceText(std::string text, int offset, int shift)
{
    Reference reference;
    std::size_t from = 0;
    while (NextReference(text, from, reference)) {
        if (reference.comma == std::string::npos) {
            text = CDatabaseClient::ShiftNumberAbove(std::move(text), offset, shift, reference.open,
                                                     reference.close - reference.open);
        } else {
            text = CDatabaseClient::ShiftNumberAbove(std::move(text), offset, shift, reference.open,
                                                     reference.comma - reference.open);
            // The first index may have changed its length.
            const std::size_t comma = text.find(',', reference.open);
            const std::size_t close = text.find(')', comma);
            text = CDatabaseClient::ShiftNumberAbove(std::move(text), offset, shift, comma + 1, close - comma - 1);
        }
        from = text.find(')', reference.open) + 1;
    }
    return text;
}

}  // namespace qx::dbclient

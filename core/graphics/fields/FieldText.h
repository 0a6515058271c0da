#pragma once
#include "core/persist/ShortText.h"

#include <string_view>

// A text a field may lack (its value, default, name, font name; a date's list
// names): a short text of 8 bytes. A template holds a field for every text
// line and date, serial and prompt, most texts unset or short. The text nearly
// every date and time field holds (its value without offsets) lies once in
// the program instead of in a block per field.
class FieldText : public qx::ShortText {
public:
    FieldText() = default;
    FieldText& operator=(std::string_view text)
    {
        if (text == kDateTimeValue.View())
            SetConstant(kDateTimeValue);
        else
            qx::ShortText::operator=(text);
        return *this;
    }

private:
    static constexpr qx::ShortText::Constant kDateTimeValue{"   0   0   0   0   0   0"};
};

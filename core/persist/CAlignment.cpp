/*
 * Turns a pair of alignment numbers into short text codes.
 */
#include "core/persist/CAlignment.h"

std::string CAlignment::Format(int horizontal, int vertical)
{
    static const char* const kHorizontal[] = {"HL", "HM", "HR"};
    static const char* const kVertical[] = {",VB,", ",VM,", ",VT,"};
    std::string text;
    // Values start at 1 and the table at 0, so 2 picks "HM".
    if (horizontal >= 1 && horizontal <= 3)
        text += kHorizontal[horizontal - 1];
    if (vertical >= 1 && vertical <= 3)
        text += kVertical[vertical - 1];
    return text;
}

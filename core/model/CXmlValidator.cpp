/*
 * Finds the controller board for a laser model by searching a table grouped by board, and gives
 * the laser type for a board text. Both lookups work on constant tables and have a fallback for
 * null or unknown text.
 */
#include "core/model/CXmlValidator.h"

#include <cstring>

namespace {

constexpr char kBoard1[] = "QXB-1 Classic";
constexpr char kBoard2[] = "QXB-2 Standard";
constexpr char kBoard3[] = "QXB-3 Extended";
constexpr char kBoard4[] = "QXB-X Generic";

}  // namespace

const char* const CXmlValidator::kBoards[4] = {kBoard1, kBoard2, kBoard3, kBoard4};

// Invented model names; the grouping (5 / 25 / 5) is what matters.
const char* const CXmlValidator::kModels[kModelCount] = {
    // board 1
    "QVX-Y05", "QVX-Y10", "QVX-Y15", "QVX-Y20", "QVX-Y30",
    // board 2
    "QVX-F10", "QVX-F20", "QVX-F30", "QVX-F50", "QVX-F70",
    "QVX-F10M", "QVX-F20M", "QVX-F30M", "QVX-F50M", "QVX-F70M",
    "QVX-C10", "QVX-C20", "QVX-C30", "QVX-C50", "QVX-C80",
    "QVX-G03", "QVX-G05", "QVX-G10", "QVX-G15", "QVX-G20",
    "QVX-V05", "QVX-V10", "QVX-V20", "QVX-V30", "QVX-V50",
    // board 3
    "QVX-H20", "QVX-H30", "QVX-H50", "QVX-H100", "QVX-H200",
};

int CXmlValidator::Validate(const char*) const
{
    return 0;
}

const char* CXmlValidator::GetControllerBoard(const char* modelName)
{
    if (modelName == nullptr)
        return kBoards[3];
    // Runs on across the groups while i starts again in each, so the group sizes must add up to
    // the table length. "QVX-H20" is entry 30, after 5 + 25 others, and gives the third board.
    int model = 0;
    for (int group = 0; group < 3; ++group) {
        for (int i = 0; i < kGroupSizes[group]; ++i, ++model) {
            if (std::strcmp(modelName, kModels[model]) == 0)
                return kBoards[group];
        }
    }
    return kBoards[3];
}

int CXmlValidator::GetLaserType(const char* boardText)
{
    // Null gives the small type here, although GetControllerBoard turns a null model into the
    // fourth board, which has the large type.
    if (boardText == nullptr)
        return kSmallLaserType;
    if (std::strcmp(boardText, kBoards[0]) == 0 || std::strcmp(boardText, kBoards[1]) == 0)
        return kSmallLaserType;
    if (std::strcmp(boardText, kBoards[2]) == 0 || std::strcmp(boardText, kBoards[3]) == 0)
        return kLargeLaserType;
    return kSmallLaserType;
}

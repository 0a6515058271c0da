#pragma once

// Maps a laser model name to the controller board that drives it, and a board to
// the laser-type number that parameter sets use (10 or 255 index levels).
class CXmlValidator {
public:
    CXmlValidator() = default;
    virtual ~CXmlValidator() = default;
    CXmlValidator(const CXmlValidator&) = delete;
    CXmlValidator& operator=(const CXmlValidator&) = delete;

    // Always 0: there is nothing to check yet.
    virtual int Validate(const char* argument) const;

    // One of the four board constants below (the pointer itself, so callers may
    // compare by identity). Exact, case-sensitive match of the whole name against
    // the model table; any other name, none included, gives the fourth board.
    static const char* GetControllerBoard(const char* modelName);

    // 10 for the first and second board, 255 for the third and fourth, 10 for any
    // other text. Compared by text, so a copy of a board text works too.
    static int GetLaserType(const char* boardText);

    // The four board texts, in board order 1..4 (index 0..3).
    static const char* const kBoards[4];
    static constexpr int kBoardCount = 4;

    // The model table, first group (board 1) first.
    static constexpr int kModelCount = 35;
    static const char* const kModels[kModelCount];
    // Models per board: 5, 25, 5; board 4 has none.
    static constexpr int kGroupSizes[3] = {5, 25, 5};

    // Laser types.
    static constexpr int kSmallLaserType = 10;
    static constexpr int kLargeLaserType = 255;
};

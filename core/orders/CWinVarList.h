#pragma once
#include "core/orders/CVarList.h"

#include <memory>
#include <semaphore>
#include <vector>

class CTextString;

// The variable list of the PC program: its block is the text object
// "Dynamics" of the category "Config", and a binary semaphore serialises
// Store and Restore. Storing does not count as a change of the database: its
// time stamp is put back afterwards.
class CWinVarList : public CVarList {
public:
    static constexpr const char* kCategory = "Config";
    static constexpr const char* kEntry = "Dynamics";

    CWinVarList();
    ~CWinVarList() override;

    // Reads the block of "Config"/"Dynamics" under the semaphore.
    bool Restore() override;
    // A new text of exactly the block size (without the zero byte and ':' of
    // CVarList) replaces "Config"/"Dynamics"; the result of the writing.
    // False without a database.
    bool Store(CSysFontPool* pool = nullptr) override;
    // Takes the block of the new database's "Config"/"Dynamics" when that is
    // a text (else no block); nothing for the same database.
    void SetDatabase(CPerDatabase* database) override;

private:
    std::binary_semaphore m_Semaphore{1};
    // Texts replaced after a failed writing: fields past the failure may still
    // hold slots in them, so they live as long as the list.
    std::vector<std::unique_ptr<CTextString>> m_Retired;
};

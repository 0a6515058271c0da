#pragma once
#include "core/persist/CPerDatabase.h"

// The concrete database; a temporary one may live on the stack.
class Database : public CPerDatabase {
public:
    Database();
    ~Database() override;

    // The process-wide database, created empty on first use.
    static Database& GetDefault();
    // False empties every category; true makes this a new, empty database
    // (content, counters, version text, folder, the registered variable list and
    // font pool). For the default database this stands for "delete it so that the
    // next GetDefault makes a new one": it is reset in place, so references that
    // other parts of the program hold stay valid. The class registry is never
    // touched.
    void Clear(bool reset) override;
    // Clear on the default database.
    static void ClearDefault(bool reset);
};

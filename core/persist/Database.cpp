#include "core/persist/Database.h"

#include <mutex>

namespace {

std::mutex& DefaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

Database::Database() = default;

Database::~Database() = default;

Database& Database::GetDefault()
{
    // Never destroyed: objects of other static lifetimes may still use it at exit.
    static Database* const instance = new Database;
    return *instance;
}

void Database::Clear(bool reset)
{
    if (reset)
        ResetAll();
    else
        CPerDatabase::Clear(false);
}

void Database::ClearDefault(bool reset)
{
    std::lock_guard<std::mutex> lock(DefaultMutex());
    GetDefault().Clear(reset);
}

/*
 * Maps class names to factory functions for the whole process, so that an object can be made from
 * its class name. Registration, lookup and listing hold the registry's mutex just for their work
 * on the map; CreateRegistered gets the factory through FindClass and runs it after that lock is
 * released.
 */
#include "core/persist/PPersistent.h"

#include <map>
#include <mutex>

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, PPersistent::Factory, std::less<>> classes;
};

// Made on first use, so registration from any static initialiser finds it, and
// never destroyed: class names handed out stay valid, and no database can
// empty it.
ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

}  // namespace

const char* PPersistent::RegisterClass(const char* name, Factory factory)
{
    if (!name)
        return nullptr;
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    // The first registration of a name wins: a later one with another factory changes nothing and
    // gets the same name pointer back.
    auto it = registry.classes.try_emplace(name, factory).first;
    return it->first.c_str();
}

PPersistent::Factory PPersistent::FindClass(std::string_view name)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    auto it = registry.classes.find(name);
    return it == registry.classes.end() ? nullptr : it->second;
}

std::unique_ptr<PPersistent> PPersistent::CreateRegistered(std::string_view name, CPerDatabase* database)
{
    Factory factory = FindClass(name);
    if (!factory)
        return nullptr;
    // With the mutex free here, a factory may itself register or look up classes without deadlock.
    std::unique_ptr<PPersistent> object = factory(database);
    if (object)
        object->SetDatabase(database);
    return object;
}

std::vector<std::string> PPersistent::GetRegisteredClasses()
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    std::vector<std::string> names;
    for (const auto& entry : registry.classes)
        names.push_back(entry.first);
    return names;
}

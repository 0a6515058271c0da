#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The classes an archive may create by name. Archives can come from outside (the
// clipboard, files), so only a class registered here is ever created from one.

namespace qx::platform {

class BinArchive;

// A class whose objects go through BinArchive::WriteObject / ReadObject.
class ArchiveObject {
public:
    ArchiveObject() = default;
    // A copy is another object: no archive refers to it.
    ArchiveObject(const ArchiveObject&) noexcept {}
    ArchiveObject& operator=(const ArchiveObject&) noexcept { return *this; }
    virtual ~ArchiveObject();
    // The registered name; written once per archive, read back to pick the class.
    virtual std::string_view GetArchiveClassName() const = 0;
    virtual void Serialize(BinArchive& archive) = 0;

private:
    friend class BinArchive;
    // The loading archive this object was taken from while that archive lives: it is told
    // when the object goes, so a later back-reference cannot reach a dead object.
    BinArchive* m_pTakenFrom = nullptr;
};

class ClassFactory {
public:
    using Creator = std::function<std::unique_ptr<ArchiveObject>()>;
    struct ClassInfo {
        std::string name;
        std::uint16_t schema = 0;
        // Versionable: any schema is read (Serialize asks GetObjectSchema); otherwise
        // only the registered one.
        bool versionable = false;
        Creator create;
    };

    // Names are 1 to 63 bytes; false for another name or one already registered.
    bool Register(std::string name, std::uint16_t schema, Creator create, bool versionable = false);
    template <class T>
    bool Register(std::string name, std::uint16_t schema, bool versionable = false)
    {
        return Register(std::move(name), schema, [] { return std::unique_ptr<ArchiveObject>(new T()); },
                        versionable);
    }

    const ClassInfo* Find(std::string_view name) const;

    // The process-wide factory archives use unless given another.
    static ClassFactory& Global();

    static constexpr std::size_t kMaxNameLength = 63;

private:
    std::map<std::string, ClassInfo, std::less<>> m_classes;
};

}  // namespace qx::platform

#pragma once
#include <memory>
#include <string_view>
#include <vector>

class CKeyValueFile;

// A list of the marking system's component description files (lasers "*.las", lens
// objectives "*.obj", scanners "*.hd"), each read as a key-value file; the lists of the
// configuration dialogs derive from it and fill it. It owns its files.
class CComps {
public:
    CComps();
    CComps(const CComps&) = delete;
    CComps& operator=(const CComps&) = delete;
    // Deletes every component file.
    virtual ~CComps();

    // Takes the file over, after the others.
    void Add(std::unique_ptr<CKeyValueFile> file);
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // The file at the index; null outside.
    CKeyValueFile* GetAt(int index) const;

    // The first file whose "NAME" value equals the name exactly; null when none does.
    CKeyValueFile* Find(std::string_view name) const;

private:
    std::vector<std::unique_ptr<CKeyValueFile>> m_files;
};

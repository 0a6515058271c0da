#pragma once
#include <QLineEdit>
#include <QWidget>
#include <string>

#include "platform/sys/MemoryProfile.h"
#include "tests/support/TestSupport.h"

// Support for the tests of the small dialogs: the program's data root (and so its
// temporary folder) in a fresh folder, the application profile the dialogs read, typing.

namespace qx::test {

// The data root in a fresh folder for the test's life; the default again afterwards.
class ScopedDataRoot {
public:
    ScopedDataRoot();
    ~ScopedDataRoot();
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

    // A file in the test's own folder (outside the data root).
    std::string File(const std::string& name) const { return m_files.file(name); }
    // The program's temporary folder.
    std::string Temp() const;

private:
    TempDir m_root;
    TempDir m_files;
};

// The application profile the dialogs read, in memory, with "Unit"/"Unit" set.
class ScopedUnit {
public:
    explicit ScopedUnit(int unit);
    ~ScopedUnit();
    ScopedUnit(const ScopedUnit&) = delete;
    ScopedUnit& operator=(const ScopedUnit&) = delete;

private:
    qx::platform::MemoryProfile m_profile;
};

// Replaces the edit's text by typing (the edit's typed flag is set as by a user).
void TypeInto(QLineEdit& edit, const char* text);

// The control's text as UTF-8 (labels, buttons, group boxes, edits).
std::string TextOf(const QWidget* control);

}  // namespace qx::test

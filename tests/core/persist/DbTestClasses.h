#pragma once
// Small persistent classes that stand in for fonts, logos and orders in the
// database tests.
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CSubject.h"
#include "core/persist/DbHooks.h"
#include "core/persist/OwnFiles.h"
#include "core/persist/PPersistent.h"

#include <string>

namespace qx::test {

// A subject with a text body; with the own-file flag it reads "<name>.fn.gz"
// (or ".lgo.gz") through the own-file helper, as fonts and logos do.
class TestAsset : public CSubject {
public:
    TestAsset(CPerDatabase* db, qx::OwnFileKind kind) : CSubject(db), m_kind(kind) { ++s_alive; }
    ~TestAsset() override { --s_alive; }

    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    void Assign(const PPersistent& other) override;

    std::string m_body;
    qx::OwnFileKind m_kind;
    static int s_alive;

private:
    void RestoreBody(CIStream& is);
};

class TestFont : public TestAsset {
public:
    static const char* const kClassName;
    explicit TestFont(CPerDatabase* db = nullptr) : TestAsset(db, qx::OwnFileKind::Font) {}
    const char* GetClassName() const override { return kClassName; }
};

class TestLogo : public TestAsset {
public:
    static const char* const kClassName;
    explicit TestLogo(CPerDatabase* db = nullptr) : TestAsset(db, qx::OwnFileKind::Logo) {}
    const char* GetClassName() const override { return kClassName; }
};

// An order: watches subjects, knows a template name, can be prepared.
class TestOrder : public PPersistent, public PObserver, public qx::IPreparable {
public:
    static const char* const kClassName;
    explicit TestOrder(CPerDatabase* db = nullptr) : PPersistent(db) {}

    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool SetAttribute(std::string_view name, const char* text) override;
    void Update(CSubject*) override { ++m_updates; }
    qx::PrepareResult PrepareForDatabase(PDC*) override;

    std::string m_template;
    int m_updates = 0;
    int m_prepared = 0;
    bool m_throwOnPrepare = false;
    qx::PrepareResult m_result;
};

// An entry whose Store throws when asked to (a failing record writer).
class TestThrowing : public PPersistent {
public:
    static const char* const kClassName;
    explicit TestThrowing(CPerDatabase* db = nullptr) : PPersistent(db) {}
    const char* GetClassName() const override { return kClassName; }
    void Store(COStream& os) override;
    bool m_throw = true;
};

}  // namespace qx::test

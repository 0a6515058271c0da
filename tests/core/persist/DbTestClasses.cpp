/*
 * Supplies small persistent classes for the tests, registered by name so that they can be created
 * from a class name. Each override handles its own fields first and then calls the base class, so
 * Store and Restore have to keep the same order. Switches on the objects make them throw or return
 * a preset result.
 */
#include "tests/core/persist/DbTestClasses.h"

#include "core/persist/internal/RecordText.h"

namespace qx::test {

namespace {
template <class T>
std::unique_ptr<PPersistent> Make(CPerDatabase* db)
{
    return std::make_unique<T>(db);
}
}  // namespace

int TestAsset::s_alive = 0;
// Registration happens during static initialisation, as a side effect of setting the class name.
const char* const TestFont::kClassName = PPersistent::RegisterClass("TestFont", &Make<TestFont>);
const char* const TestLogo::kClassName = PPersistent::RegisterClass("TestLogo", &Make<TestLogo>);
const char* const TestOrder::kClassName = PPersistent::RegisterClass("TestOrder", &Make<TestOrder>);
const char* const TestThrowing::kClassName = PPersistent::RegisterClass("TestThrowing", &Make<TestThrowing>);

void TestAsset::Store(COStream& os)
{
    if (!IsWriteNothing())
        qx::WriteLengthText(os, m_body);
    PPersistent::Store(os);
}

void TestAsset::RestoreBody(CIStream& is)
{
    // Read into a local first, so a failed read leaves the old body in place.
    std::string body;
    if (!qx::ReadLengthText(is, body))
        return;
    m_body = body;
    PPersistent::Restore(is);
}

void TestAsset::Restore(CIStream& is)
{
    if (!IsOwnFile()) {
        RestoreBody(is);
        return;
    }
    std::string bytes;
    // A missing file gets its own error code; a refused and an unreadable one share another.
    switch (qx::ReadOwnFile(*this, m_kind, bytes)) {
    case qx::OwnFileRead::Ok:
        break;
    case qx::OwnFileRead::Missing:
        throw Exception(Exception::kOwnFileMissing, GetClassName());
    case qx::OwnFileRead::Refused:
    case qx::OwnFileRead::Unreadable:
        throw Exception(Exception::kNoNameOrUnreadable, GetClassName());
    }
    CIStream own(bytes);
    // Both flags are set before the body is read, since the trailer now comes from the file's own
    // bytes.
    SetOwnFile(false);
    SetTrailerInStream(true);
    RestoreBody(own);
    // A failure of this local stream would not show in the caller's stream, so it is thrown.
    if (own.fail())
        throw Exception(Exception::kUnrecognisedBody, GetClassName());
}

void TestAsset::Assign(const PPersistent& other)
{
    CSubject::Assign(other);
    // A source of another class passes on only its base part.
    if (auto* source = dynamic_cast<const TestAsset*>(&other))
        m_body = source->m_body;
}

void TestOrder::Store(COStream& os)
{
    qx::WriteLengthText(os, m_template);
    PPersistent::Store(os);
}

void TestOrder::Restore(CIStream& is)
{
    if (qx::ReadLengthText(is, m_template))
        PPersistent::Restore(is);
}

bool TestOrder::SetAttribute(std::string_view name, const char* text)
{
    if (name == "Template") {
        m_template = text ? text : "";
        return true;
    }
    return PPersistent::SetAttribute(name, text);
}

qx::PrepareResult TestOrder::PrepareForDatabase(PDC*)
{
    // Throws before counting, so m_prepared counts completed preparations only.
    if (m_throwOnPrepare)
        throw Exception(Exception::kUnrecognisedBody, kClassName);
    ++m_prepared;
    return m_result;
}

void TestThrowing::Store(COStream& os)
{
    if (m_throw)
        throw Exception(Exception::kNoNameOrUnreadable, kClassName);
    PPersistent::Store(os);
}

}  // namespace qx::test

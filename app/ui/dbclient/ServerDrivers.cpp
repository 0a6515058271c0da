/*
 * Translates typed C++ calls into automation calls on the server's objects. A method that carries
 * text widens it first and gives up before the call if that fails, then packs the arguments into
 * Variants and calls by member identifier through CallBool, CallLong or InvokeHelper. Output texts
 * come back through Variant::Ref into locals and reach the caller's string only after success.
 * Interface pointers also go over by reference in places, and GetEntryW and GetEntries put a
 * replaced one back into the driver they were given.
 */
#include "app/ui/dbclient/ServerDrivers.h"

#include "core/persist/TextHelpers.h"
#include "server/connection/IActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "server/variablecontrol/CActiveVariableControl.h"

namespace qx::dbclient {

// Widens byte by byte without decoding, so it suits ASCII words only. The step through unsigned
// char keeps a byte such as 0xE9 at 0x00E9 where plain char is signed; direct widening would give
// 0xFFE9.
std::u16string AsciiText(std::string_view ascii)
{
    std::u16string wide;
    wide.reserve(ascii.size());
    for (const char c : ascii)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

bool ToWide(std::string_view utf8, std::u16string& out)
{
    out = Utf8ToCStringW(utf8);
    // An empty result counts as failure only if the input had bytes. An empty input therefore
    // succeeds, which is why callers that must refuse empty names test for them separately.
    return !out.empty() || utf8.empty();
}

namespace {

Variant Flag(bool value)
{
    return Variant::FromBool(value);
}

}  // namespace

// --- database object ------------------------------------------------------------------

bool DbObjectDriver::CreateDbObject(std::string_view className)
{
    return CallBool(IActiveDbObject::CreateDbObject, {Variant(AsciiText(className))});
}

bool DbObjectDriver::GetPropertyW(std::string_view property, std::string& value)
{
    value.clear();
    std::u16string answer;
    if (!CallBool(IActiveDbObject::GetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&answer)}))
        return false;
    value = CStringWToUtf8(answer);
    return true;
}

bool DbObjectDriver::SetPropertyW(std::string_view property, const std::string& value)
{
    std::u16string wide;
    if (!ToWide(value, wide))
        return false;
    return CallBool(IActiveDbObject::SetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&wide)});
}

bool DbObjectDriver::SetPropertyFromPtr(std::string_view property, const std::string& bytes)
{
    std::u16string name = AsciiText(property);
    // The server reads a text up to its zero byte, so the buffer carries one.
    std::string buffer = bytes;
    // For "abc" the buffer holds 4 bytes while the count passed below is 3, so the terminator is
    // present but not counted.
    buffer.push_back('\0');
    return CallBool(IActiveDbObject::SetPropertyFromPtr,
                    {Variant::Ref(&name), Variant(ByteBuffer{buffer.data(), buffer.size()}),
                     Variant(static_cast<int32_t>(bytes.size()))});
}

bool DbObjectDriver::GetPropertyToPtr(std::string_view property, std::string& value)
{
    value.clear();
    const std::u16string name = AsciiText(property);
    // The size first, then the bytes into a buffer of that size; a value that changed
    // in between gives another count, and the call fails.
    const int32_t size = CallLong(IActiveDbObject::GetPropertyToPtr,
                                  {Variant(name), Variant(ByteBuffer{}), Variant(int32_t{0})}, -1);
    // An empty property is a success with an empty value; a negative size, including the -1 handed
    // to CallLong, is a failure.
    if (size <= 0)
        return size == 0;
    value.resize(static_cast<std::size_t>(size));
    // The second answer must equal the first exactly: if 12 bytes were announced, only 12 passes.
    if (CallLong(IActiveDbObject::GetPropertyToPtr,
                 {Variant(name), Variant(ByteBuffer{value.data(), value.size()}), Variant(size)}, -1) == size)
        return true;
    // The buffer may already be partly written, so it is emptied to keep a failed read from
    // looking like a value.
    value.clear();
    return false;
}

// --- list -------------------------------------------------------------------------------

bool ListDriver::StepFirst()
{
    return CallBool(IActiveList::StepFirst);
}

bool ListDriver::Next()
{
    return CallBool(IActiveList::Next);
}

int ListDriver::GetCount()
{
    return CallLong(IActiveList::GetCount);
}

bool ListDriver::GetPropertyW(std::string_view property, std::string& value)
{
    value.clear();
    std::u16string answer;
    if (!CallBool(IActiveList::GetPropertyW, {Variant(AsciiText(property)), Variant::Ref(&answer)}))
        return false;
    value = CStringWToUtf8(answer);
    return true;
}

// Asks the object itself for an interface through its GetDispatch member, unlike the driver's
// inherited GetDispatch, which gives the pointer the driver holds.
DispatchPtr ListDriver::FetchDispatch()
{
    Variant result;
    if (!InvokeHelper(IActiveList::GetDispatch, {}, &result))
        return {};
    return result.GetDispatch();
}

// --- database control ---------------------------------------------------------------------

bool DatabaseControlDriver::EraseEntryW(std::string_view category, const std::string& name)
{
    // The control erases the whole category for an empty name; the client never means that.
    std::u16string wide;
    if (name.empty() || !ToWide(name, wide))
        return false;
    return CallBool(IActiveDatabaseControl::EraseEntryW, {Variant(AsciiText(category)), Variant::Ref(&wide)});
}

bool DatabaseControlDriver::GetObjectsDependOnW(std::string_view category, const std::string& name,
                                                ListDriver& list)
{
    std::u16string wide;
    if (!ToWide(name, wide))
        return false;
    // The call gets a reference to this local copy, so it cannot swap the pointer inside the list
    // driver.
    DispatchPtr target = list.GetDispatch();
    return CallBool(IActiveDatabaseControl::GetObjectsDependOnW,
                    {Variant(AsciiText(category)), Variant::Ref(&wide), Variant::Ref(&target)});
}

bool DatabaseControlDriver::InsertDbObjectW(DbObjectDriver& object, std::string_view category,
                                            const std::string& name)
{
    // An empty name would put the object in place of the whole category.
    std::u16string wide;
    if (name.empty() || !ToWide(name, wide))
        return false;
    // The three flags are, in order, overwrite, local only and blocking.
    return CallBool(IActiveDatabaseControl::InsertDbObjectW,
                    {Variant(object.GetDispatch()), Variant(AsciiText(category)), Variant::Ref(&wide), Flag(true),
                     Flag(false), Flag(true)});
}

bool DatabaseControlDriver::GetEntryW(std::string_view category, const std::string& name, DbObjectDriver& object)
{
    // An empty name would hand out the whole category.
    std::u16string wide;
    if (name.empty() || !ToWide(name, wide))
        return false;
    // Starts from the driver's present object and serves as both input and output of the call.
    DispatchPtr target = object.GetDispatch();
    const bool found = CallBool(IActiveDatabaseControl::GetEntryW,
                                {Variant(AsciiText(category)), Variant::Ref(&wide), Flag(true), Variant::Ref(&target)});
    // The control may hand back another object; the driver holds what came back.
    if (target != object.GetDispatch())
        object.AttachDispatch(target);
    // The attachment above does not depend on this result: after a false answer the driver may
    // still hold a different object than before.
    return found;
}

bool DatabaseControlDriver::GetEntries(std::string_view category, ListDriver& list)
{
    DispatchPtr target = list.GetDispatch();
    const bool filled =
        CallBool(IActiveDatabaseControl::GetEntries, {Variant(AsciiText(category)), Variant::Ref(&target)});
    // As in GetEntryW, a replaced list is taken over whether or not the call reported success, so
    // callers should step through the driver and not an interface fetched earlier.
    if (target != list.GetDispatch())
        list.AttachDispatch(target);
    return filled;
}

bool DatabaseControlDriver::RenameW(std::string_view category, const std::string& oldName,
                                    const std::string& newName)
{
    std::u16string oldWide, newWide;
    // Both names are checked and converted before the call, so a bad new name leaves the entry
    // untouched.
    if (oldName.empty() || newName.empty() || !ToWide(oldName, oldWide) || !ToWide(newName, newWide))
        return false;
    return CallBool(IActiveDatabaseControl::RenameW,
                    {Variant(AsciiText(category)), Variant::Ref(&oldWide), Variant::Ref(&newWide)});
}

// --- connection control -----------------------------------------------------------------------

bool ConnectionControlDriver::SendAndWaitForAnswerW(std::string_view command, std::string& answer)
{
    answer.clear();
    std::u16string wide, reply;
    if (!ToWide(command, wide))
        return false;
    int32_t length = 0;
    if (!CallBool(IActiveConnectionControl::SendAndWaitForAnswerW,
                  {Variant(wide), Variant::Ref(&reply), Variant::Ref(&length)}))
        return false;
    // The reported length only ever shortens the reply: with 10 units and a length of 6 the first
    // 6 remain, while a negative length or one of 10 or more leaves all 10. Growing the text
    // instead would pad it with zero characters.
    if (length >= 0 && static_cast<std::size_t>(length) < reply.size())
        reply.resize(static_cast<std::size_t>(length));
    answer = CStringWToUtf8(reply);
    return true;
}

// Yields the kind of interface that VariableControlDriver::SetConnection takes.
DispatchPtr ConnectionControlDriver::FetchDispatch()
{
    Variant result;
    if (!InvokeHelper(IActiveConnectionControl::GetDispatch, {}, &result))
        return {};
    return result.GetDispatch();
}

// --- variable control -----------------------------------------------------------------------------

bool VariableControlDriver::SetConnection(const DispatchPtr& connectionControl)
{
    return CallBool(IActiveVariableControl::SetConnection, {Variant(connectionControl)});
}

// The list is a by-value parameter, so the reference passed on points at this method's copy. The
// caller's pointer stays as it was, and the variables are read through the list object it refers
// to.
bool VariableControlDriver::GetListW(const std::string& job, DispatchPtr list)
{
    std::u16string wide;
    if (!ToWide(job, wide))
        return false;
    return CallBool(IActiveVariableControl::GetListW, {Variant::Ref(&wide), Variant::Ref(&list)});
}

bool VariableControlDriver::SetValueW(const std::string& job, const std::string& name, const std::string& value)
{
    std::u16string wideJob, wideName, wideValue;
    // All three texts convert before anything is sent, so one invalid text means no write. Empty
    // texts pass, which lets a variable be set to an empty value.
    if (!ToWide(job, wideJob) || !ToWide(name, wideName) || !ToWide(value, wideValue))
        return false;
    return CallBool(IActiveVariableControl::SetValueW,
                    {Variant::Ref(&wideJob), Variant::Ref(&wideName), Variant::Ref(&wideValue)});
}

bool VariableControlDriver::SetValueListW(const std::string& job, DispatchPtr list)
{
    std::u16string wide;
    if (!ToWide(job, wide))
        return false;
    // The list is input here and goes over by value, whereas GetListW passes it by reference.
    return CallBool(IActiveVariableControl::SetValueListW, {Variant::Ref(&wide), Variant(list)});
}

}  // namespace qx::dbclient

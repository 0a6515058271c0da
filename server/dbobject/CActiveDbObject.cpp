/*
 * Translates numbered automation calls into calls on a CDbObjectHolder. Invoke hands the call to a
 * static table, whose handler converts UTF-16 text to UTF-8, calls the holder and wraps the
 * outcome in a Variant. The holder is made with the object and carries the state from one call to
 * the next, so a host first creates or receives an object and then reads, changes, stores or
 * restores it. Byte buffers come from the caller and are checked against their capacity before
 * use.
 */
#include "server/dbobject/CActiveDbObject.h"

#include <climits>
#include <string>
#include <string_view>

#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchTable.h"
#include "server/dbobject/CActiveList.h"
#include "server/zentrivo/ZentrivoModule.h"

using qx::Args;
using qx::VarKind;
using qx::Variant;

namespace {

Variant Flag(bool value)
{
    return Variant::FromBool(value);
}

// The caller's buffer and the length it claims; a length the buffer cannot hold
// is refused.
bool Buffer(const Args& args, std::size_t bufferArg, int32_t length, char*& data)
{
    // data is set even when the buffer is refused, so callers may use it only after a true result.
    const qx::ByteBuffer buffer = args.Bytes(bufferArg);
    data = buffer.data;
    // The sign is tested before the cast: as std::size_t a length of -1 would be the largest
    // number there is.
    return length > 0 && data && static_cast<std::size_t>(length) <= buffer.capacity;
}

// The table is built on the first call and shared by all objects. Its handlers capture nothing and
// get their object as self.
const qx::DispatchTable<CActiveDbObject>& Table()
{
    using Self = CActiveDbObject;
    // A row holds the ID, the name, the argument kinds, the result kind and the handler. An
    // argument marked true is passed by reference and must be fetched with Out, even where the
    // handler only reads it.
    static const qx::DispatchTable<Self> table{
        {IActiveDbObject::CreateDbObject, "CreateDbObject", {{VarKind::BStr}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetHolder()->CreateDbObject(CStringWToUtf8(args.BStr(0))));
         }},
        {IActiveDbObject::GetDispatch, "GetDispatch", {}, VarKind::Dispatch, [](Self& self, const Args&) { return Variant(qx::DispatchPtr(&self)); }},
        {IActiveDbObject::ImportW, "ImportW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetHolder()->Import(CStringWToUtf8(args.BStr(0)),
                                                  CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
        {IActiveDbObject::ExportW, "ExportW", {{VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetHolder()->Export(CStringWToUtf8(args.Out<std::u16string>(0))));
         }},
        {IActiveDbObject::GetPropertyW, "GetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             std::string value;
             const bool found = self.GetHolder()->GetProperty(CStringWToUtf8(args.BStr(0)), value);
             // A missing property empties the caller's string, so text from before the call is not
             // mistaken for an answer.
             args.Out<std::u16string>(1) = found ? Utf8ToCStringW(value) : std::u16string();
             return Flag(found);
         }},
        {IActiveDbObject::SetPropertyW, "SetPropertyW", {{VarKind::BStr}, {VarKind::BStr, true}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             return Flag(self.GetHolder()->SetProperty(CStringWToUtf8(args.BStr(0)),
                                                       CStringWToUtf8(args.Out<std::u16string>(1))));
         }},
        {IActiveDbObject::Store, "Store", {{VarKind::Long}, {VarKind::Bytes}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             char* data = nullptr;
             // The check stands first, so the holder is not called with a refused buffer.
             return Flag(Buffer(args, 1, args.Long(0), data) &&
                         self.GetHolder()->Store(data, static_cast<std::size_t>(args.Long(0))));
         }},
        {IActiveDbObject::Restore, "Restore", {{VarKind::Long}, {VarKind::Bytes}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             char* data = nullptr;
             return Flag(Buffer(args, 1, args.Long(0), data) &&
                         self.GetHolder()->Restore(data, static_cast<std::size_t>(args.Long(0))));
         }},
        {IActiveDbObject::GetStoreSize, "GetStoreSize", {}, VarKind::Long,
         [](Self& self, const Args&) {
             const std::size_t size = self.GetHolder()->GetStoreSize();
             // A size that does not fit the 32-bit result is reported as 0, the same answer as for
             // a missing object or a failed count.
             return Variant(static_cast<int32_t>(size > INT32_MAX ? 0 : size));
         }},
        {IActiveDbObject::SetPropertyFromPtr, "SetPropertyFromPtr", {{VarKind::BStr, true}, {VarKind::Bytes}, {VarKind::Long}}, VarKind::Bool,
         [](Self& self, const Args& args) {
             const qx::ByteBuffer buffer = args.Bytes(1);
             const int32_t length = args.Long(2);
             // The buffer's own capacity bounds what is read, whatever length says.
             std::size_t usable = buffer.capacity;
             // For a glyph the smaller of length and capacity counts: with a capacity of 100, a
             // length of 40 gives 40, while 500 or -1 gives 100.
             if (length >= 0 && static_cast<std::size_t>(length) < usable)
                 usable = static_cast<std::size_t>(length);
             const std::string name = CStringWToUtf8(args.Out<std::u16string>(0));
             if (name.rfind("Glyph:", 0) != 0)
                 usable = buffer.capacity;  // a text up to its NUL, length unused
             return Flag(self.GetHolder()->SetPropertyFromBuffer(name, buffer.data, usable));
         }},
        {IActiveDbObject::GetPropertyToPtr, "GetPropertyToPtr", {{VarKind::BStr}, {VarKind::Bytes}, {VarKind::Long}}, VarKind::Long,
         [](Self& self, const Args& args) {
             // A template's text of tens of megabytes goes over as it is stored: as UTF-16 it
             // was held twice more (the answer and its UTF-8 again) beside the stored text.
             std::string scratch;
             std::string_view value;
             // -1 also stands for a value whose size the 32-bit result cannot express, so a result
             // of 0 or more is a real byte count.
             if (!self.GetHolder()->GetPropertyView(CStringWToUtf8(args.BStr(0)), scratch, value) ||
                 value.size() > static_cast<std::size_t>(INT32_MAX))
                 return Variant(static_cast<int32_t>(-1));
             const qx::ByteBuffer buffer = args.Bytes(1);
             const int32_t length = args.Long(2);
             // The value is copied whole or not at all, and no NUL is added. A value of 10 bytes
             // with a length of 8 leaves the buffer untouched and returns 10, so the caller can
             // come back with a larger one.
             if (buffer.data && length >= 0 && value.size() <= static_cast<std::size_t>(length) &&
                 value.size() <= buffer.capacity)
                 value.copy(buffer.data, value.size());
             return Variant(static_cast<int32_t>(value.size()));
         }},
    };
    return table;
}

}  // namespace

const qx::Guid& CActiveDbObject::GetInterfaceId()
{
    static const qx::Guid iid = qx::Guid::FromText("{3CD17A33-BFEB-4F80-8CAD-5CF61F3B59DC}");
    return iid;
}

// The holder exists from here on, which is why the handlers use GetHolder() without a null test.
CActiveDbObject::CActiveDbObject() : Dispatch(&ZentrivoModule()), m_pHolder(std::make_unique<CDbObjectHolder>()) {}

qx::HRESULT CActiveDbObject::Invoke(qx::DispId id, uint16_t flags, std::span<Variant> args, Variant* result)
{
    // The result goes into a local first, because the caller may pass no result pointer while the
    // outcome of Restore is still needed below.
    Variant value;
    qx::HRESULT hr = Table().Invoke(*this, id, flags, args, &value);
    // Restore tells a false result by its code too.
    if (hr == qx::S_OK && id == IActiveDbObject::Restore && !value.GetBool())
        hr = qx::S_FALSE;
    if (result)
        *result = std::move(value);
    return hr;
}

bool CActiveDbObject::HasInterface(const qx::Guid& iid) const
{
    return iid == GetInterfaceId();
}

// Each factory call makes a new object, with its own holder or list; nothing is shared between
// them.
void RegisterDbObjectControls()
{
    SetZentrivoFactory("ActiveDbObject", [] { return qx::DispatchPtr(new CActiveDbObject); });
    SetZentrivoFactory("ActiveList", [] { return qx::DispatchPtr(new CActiveList); });
}

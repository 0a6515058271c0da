#pragma once
#include <string>
#include <string_view>

#include "platform/automation/DispatchDriver.h"

// The windowed program's drivers of the automation server's objects: each holds one
// object and calls its members by dispatch identifier with the argument kinds of the
// server's interface. Texts are UTF-8 on this side: category, class and property names
// are the program's ASCII words and go over as they are; names and values are converted
// to UTF-16 at each call and answers back to UTF-8. A name or value that is not valid
// UTF-8 is refused before any call (false), so that it can never reach the server as an
// empty name. Without an object a call does nothing and reports failure; a call the
// object refuses throws qx::DispatchException (not caught here).

namespace qx::dbclient {

// "Zentrivo.ActiveDbObject.1": one database object.
class DbObjectDriver : public DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveDbObject.1";

    DbObjectDriver() = default;
    // Creates the object (a failed creation leaves the driver empty).
    explicit DbObjectDriver(std::string_view progId) : DispatchDriver(progId) {}

    bool CreateDbObject(std::string_view className);
    // value is emptied first and holds the answer on true.
    bool GetPropertyW(std::string_view property, std::string& value);
    bool SetPropertyW(std::string_view property, const std::string& value);
    // Hands the bytes over as they are (template texts), with their count.
    bool SetPropertyFromPtr(std::string_view property, const std::string& bytes);
    // The property's bytes as they are (a template's text), without a UTF-16 copy; value
    // is emptied first and holds them on true.
    bool GetPropertyToPtr(std::string_view property, std::string& value);
};

// "Zentrivo.ActiveList.1": a cursor over the property maps a control filled in.
class ListDriver : public DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveList.1";

    ListDriver() = default;
    explicit ListDriver(std::string_view progId) : DispatchDriver(progId) {}

    // True when the list is not empty (the cursor on its first map).
    bool StepFirst();
    // True when the cursor moved on to another map.
    bool Next();
    // The number of maps; 0 without an object.
    int GetCount();
    // value is emptied first and holds the answer on true.
    bool GetPropertyW(std::string_view property, std::string& value);
    // The list's own automation interface (its member GetDispatch); none without an object.
    DispatchPtr FetchDispatch();
};

// The hosted database control of a side.
class DatabaseControlDriver : public DispatchDriver {
public:
    // An empty name (the whole category to the control) is refused before the call.
    bool EraseEntryW(std::string_view category, const std::string& name);
    bool GetObjectsDependOnW(std::string_view category, const std::string& name, ListDriver& list);
    // Stores the object under (category, name): overwrite, not local only, blocking. An empty
    // name (the category's own place) is refused before the call.
    bool InsertDbObjectW(DbObjectDriver& object, std::string_view category, const std::string& name);
    // Fills the object with the entry, blocking; an empty name (the category) is refused.
    bool GetEntryW(std::string_view category, const std::string& name, DbObjectDriver& object);
    bool GetEntries(std::string_view category, ListDriver& list);
    // Empty names are refused before the call.
    bool RenameW(std::string_view category, const std::string& oldName, const std::string& newName);
};

// The hosted connection control of a side.
class ConnectionControlDriver : public DispatchDriver {
public:
    // The controller's answer to a command; answer emptied first.
    bool SendAndWaitForAnswerW(std::string_view command, std::string& answer);
    // The control's own automation interface (its member GetDispatch), a new reference;
    // none without an object.
    DispatchPtr FetchDispatch();
};

// "Zentrivo.ActiveVariableControl.1": the variables of the jobs of a connection.
class VariableControlDriver : public DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveVariableControl.1";

    VariableControlDriver() = default;
    explicit VariableControlDriver(std::string_view progId) : DispatchDriver(progId) {}

    // Binds the control to the connection of a connection control's interface.
    bool SetConnection(const DispatchPtr& connectionControl);
    // Fills the list behind the interface (a list's FetchDispatch) with the job's
    // variables ("Type", "Value", "Name").
    bool GetListW(const std::string& job, DispatchPtr list);
    bool SetValueW(const std::string& job, const std::string& name, const std::string& value);
    // Writes the values of the list behind the interface (maps "Type", "Name", "Value").
    bool SetValueListW(const std::string& job, DispatchPtr list);
};

// The program's ASCII word as the automation layer takes it.
std::u16string AsciiText(std::string_view ascii);
// UTF-8 to UTF-16; false for a text that is not valid UTF-8 (out then empty).
bool ToWide(std::string_view utf8, std::u16string& out);

}  // namespace qx::dbclient

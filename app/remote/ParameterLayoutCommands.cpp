// The handlers of the parameter-set, product-configuration, layout, layer, job-data and
// graphics commands: each reads and checks its arguments, calls one operation of the
// session's executor and sends one reply. A refused argument reaches no operation.
#include <cmath>
#include <cstdint>
#include <string>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remote/ILayoutCommands.h"
#include "app/remote/IParameterSetCommands.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "platform/sys/Utf16.h"

namespace {
namespace parameter_layout {

using Executor = CQuorvantixCommands;
using qx::remote::IJobDataCommands;
using qx::remote::ILayoutCommands;
using qx::remote::IParameterSetCommands;
using Sender = int (InterfaceProtocolV1::*)(std::string_view);

// The layout editor's limits in layout units (1/10000 mm).
constexpr std::int32_t kLayoutWidth = 22500000;
// Width and height are full extents: SetCompSize compares with them directly, while
// SetCompPosition uses half of each on either side of zero.
constexpr std::int32_t kLayoutHeight = 15000000;
// The highest level SetIndexLevelForLayer accepts. The lowest, 1, is given where that command is
// registered.
constexpr int kMaxIndexLevel = 1024;
// Stands for 360.0 in the request, since SetCompRotation multiplies the angle by ten. It limits
// both directions of rotation.
constexpr int kMaxRotationTenths = 3600;

// Turns an operation's result into the single reply of the request. RunSession counts the replies
// of each command: none makes it send kUndefinedError, and more than one is logged. A handler must
// therefore end on exactly one path through Reply, Refuse, ReplyText or a direct send, and must
// send nothing before it.
bool Reply(InterfaceProtocolV1& connection, int result)
{
    if (result == Executor::qxcOk) {
        connection.SendAck();
        return true;
    }
    connection.SendError(result);
    return false;
}

// Always returns false, so a handler can send the error and leave in one statement. The handlers
// do this before they touch the executor, which is what keeps a refused argument away from the
// operations.
bool Refuse(InterfaceProtocolV1& connection, int code)
{
    connection.SendError(code);
    return false;
}

// The out-text of a successful operation in its reply, else "Error".
bool ReplyText(InterfaceProtocolV1& connection, int result, Sender send, const std::string& text)
{
    // The callers run the operation and name its out-text in the same argument list, where the
    // order of evaluation is not fixed. This works because text is a reference: it is read only
    // here, after the operation has filled it. Taken by value, it could be copied while still
    // empty.
    if (result != Executor::qxcOk)
        return Refuse(connection, result);
    (connection.*send)(text);
    return true;
}

// Reads every field into the given strings; false at the first missing one.
template <typename... Fields>
bool Read(CommandV1& command, Fields&... fields)
{
    // The fold runs from left to right and stops at the first failure. Fields read before that
    // stay filled and the cursor stays where it got to, so a failed Read cannot simply be repeated
    // with fewer fields.
    return (command.NextField(fields) && ...);
}

// The session's executor's topics.
IParameterSetCommands& Sets(InterfaceProtocolV1& connection)
{
    // The pointer is used without a test because RunSession throws for a null m_pExecutor before
    // it reads the first command. A handler called from anywhere else would need the same
    // guarantee.
    return connection.GetExecutor()->ParameterSets();
}
ILayoutCommands& Layout(InterfaceProtocolV1& connection) { return connection.GetExecutor()->Layout(); }
IJobDataCommands& JobData(InterfaceProtocolV1& connection) { return connection.GetExecutor()->JobData(); }

// --- parameter sets and product configurations -------------------------------------------------

bool SetParameterSet(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, set;
    if (!Read(command, name, set))
        return Refuse(connection, Executor::qxcCommandError);
    // The operation is an argument of Reply, so it has finished before anything is sent: an ACK
    // tells the client that the operation returned qxcOk, not merely that the request was
    // understood.
    return Reply(connection, Sets(connection).SetParameterSet(name, set));
}

bool GetParameterSet(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, set;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Sets(connection).GetParameterSet(name, set), &InterfaceProtocolV1::SendParameterSet,
                     set);
}

bool CreateParameterSet(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, source;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    // The source is optional. A request with the name alone uses "Paper", so a missing second
    // field is no error here, unlike in SetParameterSet.
    if (!command.NextField(source))
        source = "Paper";
    return Reply(connection, Sets(connection).CreateParameterSet(name, source));
}

bool EditParameterSet(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, index, parameter, value;
    if (!Read(command, name, index, parameter, value))
        return Refuse(connection, Executor::qxcCommandError);
    // Only the index is converted; the parameter and its value go on as text. The value is a
    // single field and ends at the next ':', so a value that contains one would arrive cut short.
    return Reply(connection, Sets(connection).EditParameterSet(name, CommandV1::ToInt(index), parameter, value));
}

bool GetParameterValue(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, index, parameter, value;
    if (!Read(command, name, index, parameter))
        return Refuse(connection, Executor::qxcCommandError);
    // The index is handed over as text here, while EditParameterSet converts it with ToInt. Keep
    // the two apart when changing either signature.
    return ReplyText(connection, Sets(connection).GetParameterValue(name, index, parameter, value),
                     &InterfaceProtocolV1::SendParameterValue, value);
}

bool GetParameterSetValues(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Sets(connection).GetParameterSetValues(name, text),
                     &InterfaceProtocolV1::SendParameterSetValues, text);
}

bool AddIndexLevel(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, source;
    if (!Read(command, name, source))
        return Refuse(connection, Executor::qxcCommandError);
    // Both fields are required: the second one is a number, not a name as in CreateParameterSet,
    // and it has no default.
    return Reply(connection, Sets(connection).AddIndexLevel(name, CommandV1::ToInt(source)));
}

bool DeleteIndexLevel(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Sets(connection).DeleteIndexLevel(name));
}

bool GetNumberIndexLevels(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    // The number comes back as text, so it takes the same path through ReplyText as the names and
    // values do.
    return ReplyText(connection, Sets(connection).GetNumberIndexLevels(name, text), &InterfaceProtocolV1::SendIndexLevels,
                     text);
}

bool CreateProductConfiguration(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Sets(connection).CreateProductConfiguration(name));
}

bool EditProductConfiguration(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, parameter, value;
    if (!Read(command, name, parameter, value))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Sets(connection).EditProductConfiguration(name, parameter, value));
}

bool SetProductConfiguration(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, configuration;
    if (!Read(command, name, configuration))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Sets(connection).SetProductConfiguration(name, configuration));
}

bool GetProductConfiguration(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, configuration;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Sets(connection).GetProductConfiguration(name, configuration),
                     &InterfaceProtocolV1::SendProductConfiguration, configuration);
}

bool GetProductConfigurationValue(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, parameter, value;
    if (!Read(command, name, parameter))
        return Refuse(connection, Executor::qxcCommandError);
    // The parameter is required here, while GetProductConfiguration asks with the name alone. The
    // two also reply through different senders, so the client can tell a configuration from one of
    // its values.
    return ReplyText(connection, Sets(connection).GetProductConfigurationValue(name, parameter, value),
                     &InterfaceProtocolV1::SendProductConfigurationValue, value);
}

// --- layout and components ---------------------------------------------------------------------

// The editor may be unable to centre: the client still gets ACK. Fewer than two fields
// answer 2 rather than leaving the client to its time-out.
bool CenterXY(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string x, y;
    if (!Read(command, x, y))
        return Refuse(connection, Executor::qxcCommandError);
    // The coordinates are read as reals and narrowed to float, while SetCompPosition takes whole
    // layout units.
    Layout(connection).CenterXY(static_cast<float>(CommandV1::ToReal(x)), static_cast<float>(CommandV1::ToReal(y)));
    return Reply(connection, Executor::qxcOk);
}

// The operation is a template argument, not a run-time one, so each instantiation is a plain
// function with the signature of a handler and can be registered directly. It suits operations
// without parameters; fields the client sends along are not read.
template <int (ILayoutCommands::*Operation)()>
bool Call(CommandV1&, InterfaceProtocolV1& connection)
{
    return Reply(connection, (Layout(connection).*Operation)());
}

bool SetCompPosition(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string xText, yText;
    if (!Read(command, xText, yText))
        return Refuse(connection, Executor::qxcCommandError);
    const int x = CommandV1::ToInt(xText);
    const int y = CommandV1::ToInt(yText);
    // The limits themselves are allowed: x may run from -11250000 to 11250000 and y from -7500000
    // to 7500000. One unit further answers qxcObjectPositionError, which tells the client that the
    // fields were there but the place was not acceptable.
    if (x < -kLayoutWidth / 2 || x > kLayoutWidth / 2 || y < -kLayoutHeight / 2 || y > kLayoutHeight / 2)
        return Refuse(connection, Executor::qxcObjectPositionError);
    return Reply(connection, Layout(connection).SetCompPosition(x, y));
}

bool SetCompRotation(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string angle;
    if (!Read(command, angle))
        return Refuse(connection, Executor::qxcCommandError);
    // Tested as a real first: "nan" and huge values never reach the integer.
    const double tenths = std::trunc(CommandV1::ToReal(angle) * 10.0);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too. Digits beyond the tenth are cut off before the test: 45.67 becomes 456, and
    // 360.05 becomes 3600 and still passes, while 360.1 becomes 3601 and is refused.
    if (!(tenths >= -kMaxRotationTenths && tenths <= kMaxRotationTenths))
        return Refuse(connection, Executor::qxcObjectRotationError);
    return Reply(connection, Layout(connection).SetCompRotation(static_cast<std::int32_t>(tenths)));
}

bool SetCompSize(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string widthText, heightText;
    if (!Read(command, widthText, heightText))
        return Refuse(connection, Executor::qxcCommandError);
    const int width = CommandV1::ToInt(widthText);
    const int height = CommandV1::ToInt(heightText);
    // The maximum itself passes: 22500000 by 15000000 is accepted, and a width of 22500001 is
    // refused with qxcObjectSizeError before the layout is called.
    if (width > kLayoutWidth || height > kLayoutHeight)
        return Refuse(connection, Executor::qxcObjectSizeError);
    return Reply(connection, Layout(connection).SetCompSize(width, height));
}

bool GetCompProps(CommandV1&, InterfaceProtocolV1& connection)
{
    // Five numbers do not fit ReplyText, which carries one text, so this handler sends its reply
    // itself. The values go out only after qxcOk; on any other result the client gets the error
    // code and none of them.
    std::int32_t left = 0, top = 0, width = 0, height = 0, rotation = 0;
    const int result = Layout(connection).GetCompProps(left, top, width, height, rotation);
    if (result != Executor::qxcOk)
        return Refuse(connection, result);
    connection.SendCompProps(left, top, width, height, rotation);
    return true;
}

// --- layers --------------------------------------------------------------------------------------

bool GetLayerNames(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    // The order matters: CheckObjectName must see a name that was really read. A missing name and
    // an unacceptable one give the same answer, qxcCommandError.
    if (!Read(command, name) || !CommandV1::CheckObjectName(name, false))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetLayerNames(name, text), &InterfaceProtocolV1::SendLayerNames,
                     text);
}

bool GetLayers(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!Read(command, name))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetLayers(name, text), &InterfaceProtocolV1::SendLayers, text);
}

// Template (lenient name check), layer and a third field.
bool ReadLayerFields(CommandV1& command, std::string& name, std::string& layer, std::string& value)
{
    // The template name is checked before the other two fields are read. The layer and the value
    // come back unchecked, so the caller has to judge the value: LayerNumber by its range,
    // LayerSwitch by comparing it with "0".
    return Read(command, name) && CommandV1::CheckObjectName(name, false) && Read(command, layer, value);
}

// Shared by the commands that set one number on a layer. The bounds are inclusive run-time
// parameters, so an instantiation lacks the signature of a handler and is wrapped in a lambda
// where it is registered. A number out of range is answered with qxcCommandError, just like a
// missing field, so the client cannot tell the two apart.
template <int (ILayoutCommands::*Operation)(const std::string&, const std::string&, int)>
bool LayerNumber(CommandV1& command, InterfaceProtocolV1& connection, int low, int high)
{
    std::string name, layer, text;
    if (!ReadLayerFields(command, name, layer, text))
        return Refuse(connection, Executor::qxcCommandError);
    const int value = CommandV1::ToInt(text);
    if (value < low || value > high)
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, (Layout(connection).*Operation)(name, layer, value));
}

// Shared by the on/off commands of a layer. It needs no bounds and so, unlike LayerNumber, has the
// signature of a handler itself.
template <int (ILayoutCommands::*Operation)(const std::string&, const std::string&, bool)>
bool LayerSwitch(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer, value;
    if (!ReadLayerFields(command, name, layer, value))
        return Refuse(connection, Executor::qxcCommandError);
    // Only the exact text "0" switches off. Any other field switches on, including "00" and
    // "false".
    return Reply(connection, (Layout(connection).*Operation)(name, layer, value != "0"));
}

// A layer name the template text and the replies can carry: the lenient check, and no
// double quote (the layers dialog refuses it as well) or ':' (it would split a reply).
bool IsLayerName(const std::string& name)
{
    return CommandV1::CheckObjectName(name, false) && name.find_first_of("\":") == std::string::npos;
}

// Template (lenient check) and layer name (must exist: any text the next field holds).
bool ReadTemplateAndLayer(CommandV1& command, std::string& name, std::string& layer)
{
    // The layer name is only required to be non-empty, because it is meant to match an existing
    // layer. The stricter IsLayerName is for names about to be given, and callers add it
    // themselves.
    return Read(command, name) && CommandV1::CheckObjectName(name, false) && Read(command, layer) && !layer.empty();
}

bool CreateLayer(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer;
    // The new layer's name is tested on top of the common reading, since from now on it has to
    // survive in replies that are split at ':'.
    if (!ReadTemplateAndLayer(command, name, layer) || !IsLayerName(layer))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Layout(connection).CreateLayer(name, layer));
}

bool DeleteLayer(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer;
    if (!ReadTemplateAndLayer(command, name, layer))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Layout(connection).DeleteLayer(name, layer));
}

bool RenameLayer(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer, newName;
    // Only the new name goes through IsLayerName. The old one is taken as it stands, so a layer
    // whose present name holds a double quote can still be renamed to an acceptable one.
    if (!ReadTemplateAndLayer(command, name, layer) || !Read(command, newName) || !IsLayerName(newName))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Layout(connection).RenameLayer(name, layer, newName));
}

bool GetLayerAttributes(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer, text;
    if (!ReadTemplateAndLayer(command, name, layer))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetLayerAttributes(name, layer, text),
                     &InterfaceProtocolV1::SendLayerAttributes, text);
}

// Template, layer, then "key:value" pairs of the settings to change (at least one).
bool SetLayerAttributes(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer;
    if (!ReadTemplateAndLayer(command, name, layer))
        return Refuse(connection, Executor::qxcCommandError);
    // The pairs contain ':' themselves, so they are taken as the raw rest of the request and not
    // field by field. This has to follow ReadTemplateAndLayer, which moves the cursor past the two
    // names.
    const std::string pairs(command.RawTail());
    if (pairs.empty())
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Layout(connection).SetLayerAttributes(name, layer, pairs));
}

bool GetNumberOfLayers(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, text;
    if (!Read(command, name) || !CommandV1::CheckObjectName(name, false))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetNumberOfLayers(name, text), &InterfaceProtocolV1::SendNumberOfLayers,
                     text);
}

bool GetLayerByVisibleSequence(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, place, text;
    if (!Read(command, name, place) || !CommandV1::CheckObjectName(name, false))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetLayerByVisibleSequence(name, CommandV1::ToInt(place), text),
                     &InterfaceProtocolV1::SendLayerName, text);
}

// The script field: "1" the start script, "2" the end script.
bool ReadScript(CommandV1& command, int& script)
{
    std::string field;
    // The field is compared as text, so "01" is refused although it has the value 1. On failure
    // script keeps the caller's value, and the callers refuse the request without using it.
    if (!command.NextField(field) || (field != "1" && field != "2"))
        return false;
    script = field == "1" ? 1 : 2;
    return true;
}

bool GetLayerScriptCode(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer, text;
    int script = 0;
    if (!ReadTemplateAndLayer(command, name, layer) || !ReadScript(command, script))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, Layout(connection).GetLayerScriptCode(name, layer, script, text),
                     &InterfaceProtocolV1::SendLayerScriptCode, text);
}

// The script is the rest of the request: it may hold ':'.
bool SetLayerScriptCode(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string name, layer;
    int script = 0;
    // A script is template text: UTF-8 only (a Latin-1 byte went into the job as it came).
    if (!ReadTemplateAndLayer(command, name, layer) || !ReadScript(command, script) ||
        !qx::platform::IsValidUtf8(command.RawTail()))
        return Refuse(connection, Executor::qxcCommandError);
    // The tail is taken a second time here, so the check above and this copy rely on RawTail
    // leaving the cursor in place. Template, layer and script number must all have been read by
    // then, or they would become part of the script.
    return Reply(connection,
                 Layout(connection).SetLayerScriptCode(name, layer, script, std::string(command.RawTail())));
}

bool SaveMode(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string mode;
    bool flag = false;
    // The flag is only the output that ToFlag needs: the call serves as a check of the text, and
    // SaveMode then receives the text itself.
    if (!Read(command, mode) || !CommandV1::ToFlag(mode, flag))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, Layout(connection).SaveMode(mode));
}

// --- job data, marking times and graphics ----------------------------------------------------------

bool SetDate(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string variable, unit, amount;
    // The code comes from the parser and goes to the client unchanged, so a missing field and an
    // amount out of range can give different errors. Other handlers answer qxcCommandError for any
    // field they cannot read.
    if (const int rc = command.ParseDateOffset(variable, unit, amount); rc != 0)
        return Refuse(connection, rc);
    return Reply(connection, JobData(connection).SetDate(variable, unit, amount));
}

bool SetTime(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string variable, unit, amount;
    // Differs from SetDate only in the table of units behind the parser: "days" is unknown here,
    // and "hours" is unknown there.
    if (const int rc = command.ParseTimeOffset(variable, unit, amount); rc != 0)
        return Refuse(connection, rc);
    return Reply(connection, JobData(connection).SetTime(variable, unit, amount));
}

bool SetSerial(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string variable, value;
    if (const int rc = command.ParseSerial(variable, value); rc != 0)
        return Refuse(connection, rc);
    // The value goes on as the client wrote it, not as the number it was tested with, so leading
    // zeros as in "0042" are kept.
    return Reply(connection, JobData(connection).SetSerial(variable, value));
}

bool SetExternText(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string variable, text;
    if (const int rc = command.ParseExternText(variable, text); rc != 0)
        return Refuse(connection, rc);
    // The text may contain ':', since the parser takes everything behind the variable as one
    // piece. A variable without any text has already been refused at this point.
    return Reply(connection, JobData(connection).SetExternText(variable, text));
}

bool SetVarList(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, job, list;
    if (const int rc = command.ParseVarList(side, job, list); rc != 0)
        return Refuse(connection, rc);
    // The list is the one ParseVarList rebuilt, not the raw request: runs of ':' are reduced to
    // one, and the length of each prompt text is written anew.
    return Reply(connection, JobData(connection).SetVarList(side, job, list));
}

bool ReadSide(CommandV1& command, bool allowActual, std::string& side)
{
    // The parsed side is dropped, as the operations take the side as text. ToSide is called for
    // its verdict alone, and allowActual decides which texts it lets through.
    CommandV1::Side parsed = CommandV1::kOnline;
    return command.NextField(side) && CommandV1::ToSide(side, allowActual, parsed);
}

bool GetVarList(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, job, list;
    // Passes false for allowActual, while SetMarkableMatrixCells and GetGraphics pass true: this
    // query is stricter about the side.
    if (!ReadSide(command, false, side) || !Read(command, job))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, JobData(connection).GetVarList(side, job, list), &InterfaceProtocolV1::SendVarList,
                     list);
}

bool SetMarkableMatrixCells(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, job, flags;
    if (!ReadSide(command, true, side) || !Read(command, job, flags))
        return Refuse(connection, Executor::qxcCommandError);
    return Reply(connection, JobData(connection).SetMarkableMatrixCells(side, job, flags));
}

bool GetGraphics(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string side, job;
    if (!ReadSide(command, true, side) || !Read(command, job))
        return Refuse(connection, Executor::qxcCommandError);
    std::string fields[4];
    int area[4] = {};
    // The area is all or nothing. Four fields such as 10:20:300:400 fill it, while with three or
    // fewer it stays at four zeros and the fields that were read are ignored. It is optional, so a
    // short request is not refused.
    if (Read(command, fields[0], fields[1], fields[2], fields[3])) {
        for (int i = 0; i < 4; ++i)
            area[i] = CommandV1::ToInt(fields[i]);
    }
    std::string flags, svg;
    // The flags come after the area, so they can be given only together with all four numbers: a
    // single extra field behind the job would be taken as the first number. Clearing gives the
    // operation an empty text when no flags were sent.
    if (!command.NextField(flags))
        flags.clear();
    return ReplyText(connection,
                     JobData(connection).GetGraphics(side, job, svg, area[0], area[1], area[2], area[3], flags),
                     &InterfaceProtocolV1::SendGraphics, svg);
}

bool SetTemplateAdjust(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string job, x, y, angle;
    if (!Read(command, job, x, y, angle))
        return Refuse(connection, Executor::qxcCommandError);
    // All four fields are required, and the three numbers are whole ones; the angle is not scaled
    // by ten here as it is in SetCompRotation.
    return Reply(connection, JobData(connection).SetTemplateAdjust(job, CommandV1::ToInt(x), CommandV1::ToInt(y),
                                                               CommandV1::ToInt(angle)));
}

bool GetTemplateAdjust(CommandV1& command, InterfaceProtocolV1& connection)
{
    std::string job, text;
    if (!Read(command, job))
        return Refuse(connection, Executor::qxcCommandError);
    return ReplyText(connection, JobData(connection).GetTemplateAdjust(job, text),
                     &InterfaceProtocolV1::SendTemplateAdjust, text);
}

bool GetMarkingTimeLaser(CommandV1&, InterfaceProtocolV1& connection)
{
    std::string text;
    // Takes no fields, so the result of the operation alone decides between the text and an error.
    return ReplyText(connection, JobData(connection).GetMarkingTimeLaser(text),
                     &InterfaceProtocolV1::SendMarkingTimeLaser, text);
}

bool GetMarkingTimeCalc(CommandV1&, InterfaceProtocolV1& connection)
{
    std::string text;
    return ReplyText(connection, JobData(connection).GetMarkingTimeCalc(text),
                     &InterfaceProtocolV1::SendMarkingTimeCalc, text);
}

}  // namespace parameter_layout
}  // namespace

// The handlers have internal linkage, so this function is what makes them reachable from outside.
// A new handler needs a line here, and the string is the name it is registered under: renaming a
// function leaves the protocol alone, changing a string does not.
void RegisterParameterLayoutCommands()
{
    using namespace parameter_layout;
    CommandV1::RegisterHandler("SetParameterSet", SetParameterSet);
    CommandV1::RegisterHandler("GetParameterSet", GetParameterSet);
    CommandV1::RegisterHandler("CreateParameterSet", CreateParameterSet);
    CommandV1::RegisterHandler("EditParameterSet", EditParameterSet);
    CommandV1::RegisterHandler("GetParameterValue", GetParameterValue);
    CommandV1::RegisterHandler("GetParameterSetValues", GetParameterSetValues);
    CommandV1::RegisterHandler("AddIndexLevel", AddIndexLevel);
    CommandV1::RegisterHandler("DeleteIndexLevel", DeleteIndexLevel);
    CommandV1::RegisterHandler("GetNumberIndexLevels", GetNumberIndexLevels);
    CommandV1::RegisterHandler("CreateProductConfiguration", CreateProductConfiguration);
    CommandV1::RegisterHandler("EditProductConfiguration", EditProductConfiguration);
    CommandV1::RegisterHandler("SetProductConfiguration", SetProductConfiguration);
    CommandV1::RegisterHandler("GetProductConfiguration", GetProductConfiguration);
    CommandV1::RegisterHandler("GetProductConfigurationValue", GetProductConfigurationValue);

    CommandV1::RegisterHandler("CenterXY", CenterXY);
    // The three grouping commands need no handler of their own, as Call supplies reading nothing,
    // calling and replying.
    CommandV1::RegisterHandler("GroupSelectedComps", Call<&ILayoutCommands::GroupSelectedComps>);
    CommandV1::RegisterHandler("GroupAllComps", Call<&ILayoutCommands::GroupAllComps>);
    CommandV1::RegisterHandler("UnGroupComps", Call<&ILayoutCommands::UnGroupComps>);
    CommandV1::RegisterHandler("SetCompPosition", SetCompPosition);
    CommandV1::RegisterHandler("SetCompRotation", SetCompRotation);
    CommandV1::RegisterHandler("SetCompSize", SetCompSize);
    CommandV1::RegisterHandler("GetCompProps", GetCompProps);
    CommandV1::RegisterHandler("GetLayerNames", GetLayerNames);
    CommandV1::RegisterHandler("GetLayers", GetLayers);
    // The lambda captures nothing and only adds the bounds. With INT32_MAX as the upper one, just
    // negative numbers are refused, so 0 is a valid repeat count.
    CommandV1::RegisterHandler("SetLayerRepeat", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return LayerNumber<&ILayoutCommands::SetLayerRepeat>(command, connection, 0, INT32_MAX);
    });
    CommandV1::RegisterHandler("SetLayerDelay", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return LayerNumber<&ILayoutCommands::SetLayerDelay>(command, connection, 0, INT32_MAX);
    });
    // Levels count from 1 here, so 0 is refused, unlike in the two commands above; 1024 is the
    // last one accepted.
    CommandV1::RegisterHandler("SetIndexLevelForLayer", [](CommandV1& command, InterfaceProtocolV1& connection) {
        return LayerNumber<&ILayoutCommands::SetIndexLevelForLayer>(command, connection, 1, kMaxIndexLevel);
    });
    CommandV1::RegisterHandler("SetLayerLocked", LayerSwitch<&ILayoutCommands::SetLayerLocked>);
    CommandV1::RegisterHandler("SetLayerPrint", LayerSwitch<&ILayoutCommands::SetLayerPrint>);
    CommandV1::RegisterHandler("SaveMode", SaveMode);
    CommandV1::RegisterHandler("CreateLayer", CreateLayer);
    CommandV1::RegisterHandler("DeleteLayer", DeleteLayer);
    CommandV1::RegisterHandler("RenameLayer", RenameLayer);
    CommandV1::RegisterHandler("GetLayerAttributes", GetLayerAttributes);
    CommandV1::RegisterHandler("SetLayerAttributes", SetLayerAttributes);
    CommandV1::RegisterHandler("GetNumberOfLayers", GetNumberOfLayers);
    CommandV1::RegisterHandler("GetLayerByVisibleSequence", GetLayerByVisibleSequence);
    CommandV1::RegisterHandler("GetLayerScriptCode", GetLayerScriptCode);
    CommandV1::RegisterHandler("SetLayerScriptCode", SetLayerScriptCode);

    CommandV1::RegisterHandler("SetDate", SetDate);
    CommandV1::RegisterHandler("SetTime", SetTime);
    CommandV1::RegisterHandler("SetSerial", SetSerial);
    CommandV1::RegisterHandler("SetExternText", SetExternText);
    CommandV1::RegisterHandler("SetVarList", SetVarList);
    CommandV1::RegisterHandler("GetVarList", GetVarList);
    CommandV1::RegisterHandler("SetMarkableMatrixCells", SetMarkableMatrixCells);
    CommandV1::RegisterHandler("GetGraphics", GetGraphics);
    CommandV1::RegisterHandler("SetTemplateAdjust", SetTemplateAdjust);
    CommandV1::RegisterHandler("GetTemplateAdjust", GetTemplateAdjust);
    CommandV1::RegisterHandler("GetMarkingTimeLaser", GetMarkingTimeLaser);
    CommandV1::RegisterHandler("GetMarkingTimeCalc", GetMarkingTimeCalc);
}

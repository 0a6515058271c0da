#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class InterfaceProtocolV1;

// One received message as a command name and an argument text, the table of the
// 103 remote commands and the rules by which handlers read their arguments.
// The command keeps the message's bytes; the argument text and raw tails are views
// into them, valid until the next Parse, SplitCommand or Clear. A request of tens of
// megabytes thus reaches its handler without a copy.
// Handlers are registered by name for the whole process; a command of the table
// without a registered handler answers "Error" 1.
class CommandV1 {
public:
    using Handler = std::function<bool(CommandV1& command, InterfaceProtocolV1& connection)>;

    static constexpr int kUndefinedError = 1;  // qxcUndefinedError
    static constexpr int kMissingArgument = 2;
    static constexpr int kMalformed = 11;
    static constexpr int kRefused = 12;
    static constexpr std::size_t kMaxObjectNameLength = 29;
    // Database sides.
    enum Side { kOnline = 0, kOffline = 1, kActual = 2 };

    CommandV1();
    CommandV1(const CommandV1&) = delete;
    CommandV1& operator=(const CommandV1&) = delete;
    virtual ~CommandV1();

    // 0, or 11 for a malformed message (the whole buffer, length prefix included).
    // The bytes are copied.
    int Parse(const char* data, std::size_t count);
    // The same for a received message, which the command takes over (no copy).
    int Parse(std::vector<char>&& message);
    static bool HasTerminator(const char* data, std::size_t count);
    // Parse without the terminator test; the bytes are copied.
    int SplitCommand(const char* data, std::size_t count);
    // Drops the message, so that a large one is not held after its handler.
    void Clear();
    // The handler's result; unknown names answer "Error" 11 and give false. A handler
    // that throws answers "Error" 1 and gives false: the session goes on.
    bool Execute(InterfaceProtocolV1& connection);
    void BuildCommandTable();

    // The 103 names in table order.
    static const std::vector<const char*>& CommandNames();
    // Registers the handler of a table command for every table built later; false
    // for a name the table does not have. Null removes it.
    static bool RegisterHandler(std::string_view name, Handler handler);

    const std::string& GetCommand() const { return m_strCommand; }
    // Everything behind the name's ':', the final ':' included.
    std::string_view GetArguments() const { return m_Arguments; }

    // --- arguments: a cursor over the argument text -----------------------------------
    static constexpr std::size_t kNoField = std::string::npos;
    void ResetCursor() { m_Cursor = 0; }
    std::size_t GetCursor() const { return m_Cursor; }
    // Skips ':' at the cursor; false (cursor kNoField) when nothing is left, else the
    // field up to the next ':' and the cursor behind it.
    bool NextField(std::string& field);
    // From the cursor (or `from`) to before the final ':'; empty when none. A view
    // into the message: copy what must outlive the next Parse.
    std::string_view RawTail() const { return RawTail(m_Cursor); }
    std::string_view RawTail(std::size_t from) const;

    // atoi in the C locale, saturated at the 32-bit limits.
    static int ToInt(std::string_view text);
    // atof in the C locale; 0 for no number.
    static double ToReal(std::string_view text);
    // Exactly "0" or "1".
    static bool ToFlag(std::string_view text, bool& flag);
    // "online", "offline" and, when allowed, "actual".
    static bool ToSide(std::string_view text, bool allowActual, Side& side);
    // Not empty, at most 29 bytes, well-formed UTF-8, and when strict none of | " < > / \ : ? *.
    static bool CheckObjectName(std::string_view name, bool strict);
    // True when a regular file opens for reading (a folder, pipe or device does not count).
    static bool FileExists(const char* path);
    // Whether the name has a handler: registered, or the handshake's own "Version" and
    // "GetVersion" (the placeholder is not one).
    static bool HasHandler(std::string_view name);

    // --- job-data arguments: 0 when they pass, else the reply code ------------------------
    // At most 10 characters whose value, as a 32-bit float, lies in 0..1e10.
    static int CheckNumberText(std::string_view text);
    // Valid UTF-8 of 1..512 UTF-16 units without a line feed.
    static int CheckDisplayText(std::string_view text);
    // "days" -999..999, "months" -12..240, "years" -20..20; another unit 2, a range 16.
    static int CheckDateOffset(std::string_view unit, std::string_view offset);
    // "sec", "min", "hours": -99..999.
    static int CheckTimeOffset(std::string_view unit, std::string_view offset);
    // Variable, unit and offset from the cursor, then their check.
    int ParseDateOffset(std::string& variable, std::string& unit, std::string& offset);
    int ParseTimeOffset(std::string& variable, std::string& unit, std::string& offset);
    // Variable and value from the cursor, then CheckNumberText.
    int ParseSerial(std::string& variable, std::string& value);
    // Variable from the cursor, the rest of the text, then CheckDisplayText.
    int ParseExternText(std::string& variable, std::string& text);
    // Side, template and the entries from the cursor; the entries rebuilt without empty
    // fields (a prompt's length and raw text kept whole), then CheckVarList.
    int ParseVarList(std::string& side, std::string& templateName, std::string& list);
    // The entry list as ParseVarList rebuilds it.
    static int CheckVarList(std::string_view list);

    // --- database, template and import commands ------------------------------------------
    // The folder whose "comps" holds the component files (the program's start folder).
    static void SetWorkingDirectory(std::string folder);
    static std::string GetWorkingDirectory();
    // Looks the names up as "NAME" of comps/*.las, *.hd and *.obj: 45 laser, else 44 head,
    // else 43 lens not found, else 0.
    static int CheckComponentNames(const std::string& laser, const std::string& head, const std::string& lens);
    // The file line by line, each line (CR LF or LF) followed by a line feed; false when
    // it cannot be read, is no regular file or holds more than maxBytes.
    static bool ReadTextFile(const std::string& path, std::string& text, std::size_t maxBytes);
    // Splits ImportAi's tail (file, optionally ':' and a density): 0, or 16 for a density
    // outside 1200..10000; density -1 when none was sent.
    static int SplitImportAiTail(std::string_view tail, std::string& file, int& density);

    struct CreateTemplateArgs {
        std::string name, parameterSet, configuration;
        int overwrite = 0;
    };
    struct ImageImportArgs {
        std::string name, mode, intensity, file;
    };
    struct FontImportArgs {
        std::string name, file, style, glyphSet;
    };
    // Read the arguments from the cursor: 0, or the reply's error code. The image file is
    // only taken here; its test is the caller's (fileOk).
    int ParseCreateTemplate(CreateTemplateArgs& args);
    int ParseImageImport(ImageImportArgs& args, const std::function<bool(std::string&)>& fileOk);
    int ParseFontImport(FontImportArgs& args);
    bool SetOrAddTemplateText(InterfaceProtocolV1& connection, int append);
    bool DeleteDbObject(InterfaceProtocolV1& connection, const char* category);
    bool DoImportMCL(InterfaceProtocolV1& connection);

    // The protocol-level handlers.
    bool Version(InterfaceProtocolV1& connection);
    bool GetVersion(InterfaceProtocolV1& connection);
    // "XML": the document to the executor, the reply to the sender, the document as
    // received to every other client (registered by RegisterWindowLaserCommands).
    bool XML(InterfaceProtocolV1& connection);

private:
    // Splits the kept message into name and argument text.
    int SplitKept();

    std::string m_strCommand;
    std::vector<char> m_Message;
    std::string_view m_Arguments;  // into m_Message
    std::unordered_map<std::string, Handler> m_CommandMap;
    std::size_t m_Cursor = 0;
};

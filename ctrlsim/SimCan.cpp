// The CAN gateway on port 2244.
#include "ctrlsim/SimText.h"
#include "ctrlsim/internal/SimLoop.h"

namespace qx::sim {

// Handles the CAN frames that have arrived one by one; an incomplete frame stays in conn.in until
// Read appends more.
void CtrlSim::Impl::ProcessCan(Conn& conn)
{
    while (!conn.in.empty() && !conn.closing) {
        const FrameCut cut = CutCanFrame(conn.in, settings.maxFrame);
        if (cut.kind == FrameCut::Kind::Incomplete)
            return;
        if (cut.kind == FrameCut::Kind::Error) {
            Fail(conn, cut.error);
            return;
        }
        // Copied out, because the erase below shifts conn.in while HandleCan still needs the text.
        const std::string payload(cut.message);
        RecordIn(conn, std::string_view(conn.in).substr(0, cut.used));
        conn.in.erase(0, cut.used);
        HandleCan(conn, payload);
    }
}

void CtrlSim::Impl::HandleCan(Conn& conn, std::string_view payload)
{
    FieldReader f(payload);
    const auto type = f.NextNumber();
    if (!type) {
        Fail(conn, "CAN frame without a type");
        return;
    }
    // CAN answers go out without replyDelay and unsplit, unlike the framed replies to commands.
    const auto reply = [&](const std::string& text) { Queue(conn, MakeFrame(text), std::chrono::milliseconds(0), false); };
    if (*type == 6) {
        // No password in the code: without a configured one every log-in fails.
        if (!settings.canPassword.empty() && f.Rest() == settings.canPassword) {
            conn.canLoggedIn = true;
            reply("6:valid");
        } else {
            rec.Add("can", conn.number, SimRecord::Dir::Error, "log-in refused");
            Queue(conn, MakeFrame("6:invalid"), std::chrono::milliseconds(0), false, true);
        }
        return;
    }
    // Any other request before a successful log-in fails the connection; after it, a wrong length
    // only gets a reply with 0.
    if (!conn.canLoggedIn) {
        Fail(conn, "CAN request before the log-in");
        return;
    }
    switch (*type) {
    case 5: {  // raw telegram: the bus echoes it
        const auto length = f.NextNumber();
        // The length must match the rest exactly: "5:3:abc" is echoed unchanged, "5:4:abc" gets
        // "5:0:".
        if (!length || *length < 0 || f.Rest().size() != static_cast<std::size_t>(*length)) {
            reply("5:0:");
            return;
        }
        reply("5:" + NumberText(*length) + ":" + std::string(f.Rest()));
        return;
    }
    case 3: {  // SDO write
        const auto node = f.NextNumber(), index = f.NextNumber(), sub = f.NextNumber(), size = f.NextNumber();
        if (!size || *size < 0 || f.Rest().size() != static_cast<std::size_t>(*size)) {
            reply("3:0:");
            return;
        }
        // sdo belongs to the simulator and not to the connection, so other CAN clients can read
        // the value too; a second write replaces it.
        sdo[{*node, *index, *sub}] = std::string(f.Rest());
        reply("3:1:");
        return;
    }
    case 4: {  // SDO read
        const auto node = f.NextNumber(), index = f.NextNumber(), sub = f.NextNumber();
        const auto size = ReadUnsigned(f.Rest());
        const auto it = node && index && sub ? sdo.find({*node, *index, *sub}) : sdo.end();
        // The size asked for must equal the stored one: a value written with 4 bytes and read with
        // 2 gets "4:0:", as does one never written.
        if (!size || it == sdo.end() || it->second.size() != *size) {
            reply("4:0:");
            return;
        }
        reply("4:1:" + it->second);
        return;
    }
    case 2: {  // PDO send
        const auto id = f.NextNumber(), length = f.NextNumber();
        // Only the form is checked here; the data is not kept.
        const bool ok = id && length && *length >= 0 && f.Rest().size() == static_cast<std::size_t>(*length);
        reply(ok ? "2:1:" : "2:0:");
        return;
    }
    default:
        reply(NumberText(*type) + ":0:");
        return;
    }
}

}  // namespace qx::sim

/*
 * Takes a run from its command line to its return code: it opens the logs, parses the arguments
 * into members and passes control to the SVG or MCL conversion. The logs are opened in a pass of
 * their own, so that errors found while parsing already reach the HTML log. Message and Row write
 * to a console stream and to that log side by side; Fail builds on them, closes the log and
 * returns the code for the caller to pass up. Help and the version entry leave early through
 * kDone, which Run turns into success.
 */
#include "tools/converter/Vecturn.h"

#include "tools/common/ToolCommon.h"

#include <cerrno>
#include <cstring>
#include <utility>

using qx::tools::EscapeXml;

namespace {

// One table serves the lookup of -fi and -fo and the help. A null help text keeps an entry out of
// the help, but its name is still accepted.
struct FormatEntry {
    const char* name;
    int code;
    const char* help;
};

// In the order the help lists them; DXF is known but not offered.
constexpr FormatEntry kFormats[] = {
    {"AI", Vecturn::kAI, "Adobe Illustrator"},
    {"PS", Vecturn::kPS, "PostScript (Level 2)"},
    {"EPS", Vecturn::kEPS, "Encapsulated PostScript"},
    {"PDF", Vecturn::kPDF, "Adobe Portable Document Format"},
    {"SVG", Vecturn::kSVG, "Scalable Vector Graphics"},
    {"HPGL", Vecturn::kHPGL, "Hewlett Packard Graphics Language"},
    {"MCL", Vecturn::kMCL, "Drevka Laser Graphics"},
    {"DXF", Vecturn::kDXF, nullptr},
};

// The match is exact, case included: "SVG" is found, while "svg" gives kNone, which Parse reports
// as unknown.
int FormatCode(const std::string& name)
{
    for (const FormatEntry& f : kFormats)
        if (name == f.name)
            return f.code;
    return Vecturn::kNone;
}

// Everything up to and including the last '/', '\' or ':'.
std::string FolderPart(const std::string& path)
{
    size_t p = path.find_last_of("/\\:");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string Reason(int error)
{
    return " Reason: errno=" + std::to_string(error) + " (" + std::strerror(error) + ")";
}

// A null stream is skipped, so callers can write to the HTML log without asking whether it is
// open.
void Put(std::FILE* f, const std::string& text)
{
    if (f)
        std::fwrite(text.data(), 1, text.size(), f);
}

}  // namespace

// The three streams stay the caller's and must outlive this object.
Vecturn::Vecturn(std::FILE* in, std::FILE* out, std::FILE* err)
    : m_pStdIn(in), m_pStdOut(out), m_pStdErr(err)
{
}

// Closes what an early return left open. The comparisons keep the caller's own streams open when
// "-" made them the input or output.
Vecturn::~Vecturn()
{
    for (std::FILE* f : {m_pHtmlLog, m_pSvgLog})
        if (f)
            std::fclose(f);
    if (m_pIn && m_pIn != m_pStdIn)
        std::fclose(m_pIn);
    if (m_pOut && m_pOut != m_pStdOut)
        std::fclose(m_pOut);
}

int Vecturn::Run(const std::vector<std::string>& args)
{
    m_start = std::chrono::steady_clock::now();
    // Kept whole, program name included, for Fail to show after a command line error.
    for (const std::string& a : args)
        m_sCommandLine += a + " ";

    // "--help" as console programs know it: the help on the standard output, nothing else done.
    if (args.size() == 2 && args[1] == "--help") {
        // In mode 0, which still holds because nothing is parsed yet, Row writes to m_pStdErr.
        // Swapping the two streams sends the help to the standard output; the second swap restores
        // them.
        std::swap(m_pStdErr, m_pStdOut);
        Help();
        std::swap(m_pStdErr, m_pStdOut);
        return kOk;
    }

    // The logs go beside the output named by the first "-o".
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "-o")
            continue;
        // No log is open at this point, so this failure shows on the console alone.
        if (i + 1 >= args.size())
            return Fail(kNoOutputFile, "No output file specified.", 0, true);
        // "-" becomes an empty path with no folder part, which puts the logs into the current
        // directory.
        int rc = OpenLogs(args[i + 1] == "-" ? std::string() : args[i + 1]);
        if (rc != kOk)
            return rc;
        break;
    }

    int rc = Parse(args);
    // kDone is positive while the failure codes are negative, so the three outcomes of Parse
    // cannot be mixed up.
    if (rc == kDone)  // help or version entry
        return kOk;
    if (rc != kOk)
        return rc;

    switch (m_nInputFormat) {
    case kSVG:
        rc = WrapSvg();
        break;
    case kMCL:
        rc = ConvertMcl();
        break;
    default:
        rc = kOk;
        break;
    }
    if (rc != kOk)
        return rc;
    // A log that cannot be closed makes an otherwise good run return kLogFailed.
    return CloseHtmlLog();
}

// Reads the options from left to right into the members; a repeated option overwrites the earlier
// one. Help and the version entry return at once, so what follows them is not read and the checks
// for required options are skipped.
int Vecturn::Parse(const std::vector<std::string>& args)
{
    const size_t n = args.size();
    // Moves the caller's index onto the value, so that the loop goes on behind it. The next
    // argument is taken whatever it looks like: "-i -o" makes "-o" the input name. False means
    // that the line has ended.
    auto value = [&](size_t& i, std::string& out) {
        if (i + 1 >= n)
            return false;
        out = args[++i];
        return true;
    };
    // Fails when the value is missing, not when it is no number: "2x" gives 2 and "abc" gives 0.
    auto number = [&](size_t& i, double& out) {
        std::string text;
        if (!value(i, text))
            return false;
        out = qx::tools::LeadingNumber(text);
        return true;
    };
    for (size_t i = 1; i < n; ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "-help" || a == "-?") {
            Help();
            return CloseHtmlLog() == kOk ? kDone : kLogFailed;
        } else if (a == "-v") {
            m_bVerbose = true;
        } else if (a == "-Version") {
            int error = qx::tools::AppendVersionEntry(kName, kVersion);
            if (error != 0)
                return Fail(kVersionFileFailed, Reason(error));
            return CloseHtmlLog() == kOk ? kDone : kLogFailed;
        } else if (a == "-a") {
            m_bFlat = true;
        } else if (a == "-fo") {
            if (!value(i, v))
                return Fail(kNoOutputFormat, "No output format specified.", 0, true);
            m_nOutputFormat = FormatCode(v);
            if (m_nOutputFormat == kNone)
                return Fail(kUnknownOutputFormat, "Unknown output format specified.", 0, true);
        } else if (a == "-fi") {
            if (!value(i, v))
                return Fail(kNoInputFormat, "No input format specified.", 0, true);
            m_nInputFormat = FormatCode(v);
            if (m_nInputFormat == kNone)
                return Fail(kUnknownInputFormat, "Unknown input format specified.", 0, true);
        } else if (a == "-m") {
            if (!value(i, v))
                return Fail(kNoMode, "Missing mode parameter.", 0, true);
            // Takes effect at once: an error found further along the line is already reported in
            // the new mode.
            if (v == "EXE")
                m_nMode = 0;
            else if (v == "CGI")
                m_nMode = 1;
            else
                return Fail(kUnknownMode, "Unknown mode specified.", 0, true);
            m_bModeGiven = true;
        } else if (a == "-sx" || a == "-sy" || a == "-tx" || a == "-ty") {
            double& target = a == "-sx" ? m_dScaleX : a == "-sy" ? m_dScaleY : a == "-tx" ? m_dOffsetX : m_dOffsetY;
            // The empty message makes Fail print nothing; the log is closed and the code returned.
            if (!number(i, target))
                return Fail(kMissingValue, std::string());
        } else if (a == "-i") {
            if (!value(i, m_sInput))
                return Fail(kNoInputFile, "No \xC3\xADnput file specified.", 0, true);
            m_bInputGiven = true;
        } else if (a == "-o") {
            if (!value(i, v))
                return Fail(kNoOutputFile, "No output file specified.", 0, true);
            // For the output "-" is stored as an empty name, while the input keeps its "-"; the
            // conversion tests each in its own form.
            m_sOutput = v == "-" ? std::string() : v;
            m_bOutputGiven = true;
        } else {
            Put(m_pStdOut, a + "\n");
            return Fail(kUnknownParameter, "Unknown command line parameter.", 0, true);
        }
    }
    // The order decides which code is returned when several options are missing: with none given
    // at all it is kNoOutputFormat.
    if (m_nOutputFormat == kNone)
        return Fail(kNoOutputFormat, "No output format specified.", 0, true);
    if (m_nInputFormat == kNone)
        return Fail(kNoInputFormat, "No input format specified.", 0, true);
    if (!m_bModeGiven)
        return Fail(kNoMode, "Missing mode parameter.", 0, true);
    if (!m_bInputGiven)
        return Fail(kNoInputFile, "No \xC3\xADnput file specified.", 0, true);
    if (!m_bOutputGiven)
        return Fail(kNoOutputFile, "No output file specified.", 0, true);
    return kOk;
}

int Vecturn::OpenLogs(const std::string& outputPath)
{
    // "out/logo.ai" gives "out/Vecturn.htm" and "out/Vecturn.svg". Logs of an earlier run in that
    // folder are overwritten.
    const std::string folder = FolderPart(outputPath);
    const std::string html = folder + "Vecturn.htm";
    const std::string svg = folder + "Vecturn.svg";
    m_pHtmlLog = std::fopen(html.c_str(), "w");
    if (!m_pHtmlLog) {
        // errno is copied first, as building the message and writing it may change it.
        int e = errno;
        Put(m_pStdErr, "Vecturn: Can't open html log file '" + html + "' errno=" + std::to_string(e) +
                           " errstrg=" + std::strerror(e) + "\n...terminating execution...\n");
        return kLogFailed;
    }
    m_pSvgLog = std::fopen(svg.c_str(), "w");
    if (!m_pSvgLog) {
        int e = errno;
        Put(m_pStdErr, "Vecturn: Can't open svg log file '" + svg + "' errno=" + std::to_string(e) +
                           " errstrg=" + std::strerror(e) + "\n...terminating execution...\n");
        // Leaves both logs open or neither. The pointer is cleared so that the destructor does not
        // close the file a second time.
        std::fclose(m_pHtmlLog);
        m_pHtmlLog = nullptr;
        return kLogFailed;
    }
    // The page is left open for the messages and rows to come; CloseHtmlLog writes its end. It
    // shows the SVG log by its bare name, so the two files must stay in one folder.
    Put(m_pHtmlLog,
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<html lang=\"en\">\n<head>\n"
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\">\n"
        "<title>Vecturn</title>\n</head>\n"
        "<body style=\"font-family: Helvetica,Arial,sans-serif; color: rgb(0, 0, 0); "
        "background-color: #DDDDDD;\">\n"
        "<h1>Vecturn</h1>\n"
        "<div style=\"text-align: center;\"><object type=\"image/svg+xml\" data=\"Vecturn.svg\" "
        "width=\"400\" height=\"400\" name=\"ConvertVector_Log\"></object></div>\n");
    return kOk;
}

void Vecturn::Message(const std::string& text)
{
    // In CGI mode the text goes to the HTML log alone. The test for empty must come first, since
    // back() needs at least one character.
    if (m_nMode == 0) {
        Put(m_pStdErr, text);
        if (text.empty() || text.back() != '\n')
            Put(m_pStdErr, "\n");
    }
    Put(m_pHtmlLog, "<p><font face=\"Arial\" size=\"1\">" + EscapeXml(text) + "</font></p>\n");
}

void Vecturn::Row(const std::string& key, const std::string& value)
{
    if (m_nMode == 1) {
        // While the command line is being parsed no output is open yet, so the rows then go to the
        // standard output.
        Put(m_pOut ? m_pOut : m_pStdOut,
            "<tr><td>" + EscapeXml(key) + "</td><td>" + EscapeXml(value) + "</td></tr>\n");
    } else {
        // Short keys are padded to 20 characters so that the colons line up; a longer key pushes
        // its value to the right.
        std::string line = key;
        if (line.size() < 20)
            line.append(20 - line.size(), ' ');
        line += " : ";
        for (size_t p = 0; p < value.size() || p == 0; p += 55) {
            if (p > 0)
                line.append(25, ' ');
            line += value.substr(p, 55);
            if (value.empty())
                break;
        }
        Put(m_pStdErr, line + "\n");
    }
    // Each row is a table of its own, so the log holds no open table if the run stops after it.
    Put(m_pHtmlLog, "<table><tr><td>" + EscapeXml(key) + "</td><td>" + EscapeXml(value) +
                        "</td></tr></table>\n");
}

void Vecturn::Help()
{
    Row(kName, std::string("Version: ") + kVersion + ", Date: " + kDate + ", Author: " +
                   std::string(qx::tools::kAuthorText));
    Row("SYNTAX:", "Vecturn [-Version] [-v] [-a] -m <mode> -fi <format> -fo <format> -i <input file> "
                   "-o <output file>");
    static const char* const kRows[][2] = {
        {"-Version", "Appends version information into './temp/versions.xml' and stops execution."},
        {"-v", "Optional. Generates verbose processing information"},
        {"-m <mode>", "System operates in either command line mode <mode>=EXEor in http mode <mode>=CGI"},
        {"-a", "Flat mode. All graphical objects including text will be flatened to priomitives like "
               "lines and polylines"},
        {"-fi <format>", "System can read various input formats. See description of input and output "
                         "formats below"},
        {"-fo <format>", "System can generate various output formats. See description of input and "
                         "output formats below"},
        {"-sx <factor>", "Scales SVG output in x dimension by factor."},
        {"-sy <factor>", "Scales SVG output in y dimension by factor."},
        {"-tx <offset>", "Translates SVG output in x direction by offset."},
        {"-ty <offset>", "Translates SVG output in y direction by offset."},
        {"-i <input file>", "Specifies the vector input file. Use '-' as input file specification for "
                            "pipe/filter mode"},
        {"-o <output file>", "Specifies the output vector file. Use '-' as output file specification "
                             "for pipe/filter mode"},
        {"", ""},
        {"Formats:", ""},
    };
    // Going through Row puts the help into the HTML log too, if one is open, and lets the mode
    // choose the layout.
    for (const auto& r : kRows)
        Row(r[0], r[1]);
    for (const FormatEntry& f : kFormats)
        if (f.help)
            Row(f.name, f.help);
}

// A nonzero error adds the errno text on a second line; commandLine adds the arguments and the
// full help. The code is handed back unchanged, so that callers can write "return Fail(...)".
int Vecturn::Fail(int code, const std::string& message, int error, bool commandLine)
{
    if (!message.empty())
        Message(error ? message + "\n" + Reason(error) : message);
    if (commandLine) {
        Message("Command line: " + m_sCommandLine);
        Help();
    }
    // The result is dropped: the code of the first failure matters more than trouble with the log.
    CloseHtmlLog();
    return code;
}

int Vecturn::CloseHtmlLog()
{
    // With no log there is nothing to do, which also makes a second call harmless.
    if (!m_pHtmlLog)
        return kOk;
    Put(m_pHtmlLog, "</body>\n</html>\n");
    std::FILE* f = m_pHtmlLog;
    // Cleared before fclose, because the stream may not be used again even when closing fails; the
    // destructor then finds nothing to close.
    m_pHtmlLog = nullptr;
    if (std::fclose(f) != 0) {
        int e = errno;
        Put(m_pStdErr, "Vecturn: Can't close html log file errno=" + std::to_string(e) + " errstrg=" +
                           std::strerror(e) + "\n...terminating execution...\n");
        return kLogFailed;
    }
    return kOk;
}

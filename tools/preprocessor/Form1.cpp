/*
 * Drives one conversion run from the command line to the exit status. Run loads the XML
 * parameters, which may replace program paths in m_Setup, reads the mode from the option words,
 * takes the last two arguments as input and output, deletes earlier output and hands over to one
 * path chosen by the input name. The paths return nothing: they start programs through RunAndWait,
 * and the file named in m_sResult decides the status. The order matters, since the shared-name
 * test must come before the deletion and the parameters before the first program start.
 */
#include "tools/preprocessor/Form1.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/CXmlLibWrapper.h"
#include "core/persist/MessageSink.h"
#include "core/persist/PathHelpers.h"
#include "platform/sys/XdgFolders.h"
#include "tools/common/ToolCommon.h"
#include "tools/preprocessor/internal/TextTools.h"
#include "tools/preprocessor/ProcessRunner.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using qx::tools::internal::OutputBase;
using qx::tools::internal::Trim;

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The text from `from` up to the next blank; false when no blank follows.
bool WordAt(const std::string& text, size_t from, std::string& word, size_t& blank)
{
    if (from > text.size())
        return false;
    blank = text.find(' ', from);
    if (blank == std::string::npos)
        return false;
    word = text.substr(from, blank - from);
    return true;
}

}  // namespace

EposculpSetup EposculpSetup::ForInstallation(const std::string& toolDir)
{
    EposculpSetup s;
    s.logPath = qx::platform::XdgFolder("XDG_STATE_HOME", ".local/state") + "/quorvantix/Eposculp.log";
    s.parameterFiles = {qx::GetDataRoot() + "/ImportParameter.xml", toolDir + "/../ImportParameter.xml"};
    s.setupAi = toolDir + "/setup.ai";
    s.vecturn = toolDir + "/Vecturn";
    return s;
}

Form1::Form1(EposculpSetup setup, IProcessRunner& runner) : m_Setup(std::move(setup)), m_Runner(runner)
{
    m_start = std::chrono::steady_clock::now();
    m_Log.Open(m_Setup.logPath);
}

Form1::~Form1()
{
    CXmlLibWrapper::FreeDoc(m_pParameters);
}

double Form1::Seconds(std::chrono::steady_clock::time_point since) const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Closes the log, so it has to be the last logging step of a run: lines written afterwards are
// dropped.
void Form1::Stop()
{
    m_Log.Line("Eposculp ended (total execution time: " + LogNumber(Seconds(m_start)) + " seconds)");
    m_Log.Close();
}

bool Form1::LoadParameters()
{
    std::string path;
    for (const std::string& p : m_Setup.parameterFiles)
        if (Exists(p)) {
            path = p;
            break;
        }
    // With no candidate present the last one is kept, so that the message below can name a path.
    if (path.empty() && !m_Setup.parameterFiles.empty())
        path = m_Setup.parameterFiles.back();
    if (Exists(path) && access(path.c_str(), R_OK) != 0) {
        // Saved at once, because building the message may itself change errno.
        const int e = errno;
        m_Log.Line("Open XML Import Parameter File failed: \rError: " + std::to_string(e) + " (" +
                   std::strerror(e) + ")\rFilename: " + path);
        return false;
    }
    int line = 0;
    m_pParameters = Exists(path) ? CXmlLibWrapper::ParseFile(path.c_str(), &line) : nullptr;
    if (!m_pParameters) {
        std::string reason = Exists(path) ? "error in line " + std::to_string(line) : "file not found";
        std::string text = "XML parameter file (" + path + "): parser error: " + reason;
        qx::ShowMessage(text, qx::kMsgOk | qx::kMsgIconError);
        m_Log.Line(text);
        return false;
    }
    // Program paths may be set in the file; only absolute ones are taken.
    struct { const char* name; std::string* target; } programs[] = {
        {"gs", &m_Setup.gs}, {"identify", &m_Setup.identify}, {"convert", &m_Setup.convert},
        {"potrace", &m_Setup.potrace}, {"dxf2svg", &m_Setup.dxfConverter}};
    for (auto& p : programs) {
        std::string xpath = std::string("ImportParameter/programs/") + p.name;
        xmlNodePtr node = Select(xpath.c_str());
        if (!node)
            continue;
        qx::XmlText text(CXmlLibWrapper::GetContent(node));
        std::string value = text ? text.get() : "";
        // A missing element keeps the default path silently; an empty or relative one keeps it too
        // but leaves a log line.
        if (!value.empty() && value[0] == '/')
            *p.target = value;
        else
            m_Log.Line(std::string("Program path for ") + p.name + " ignored (not absolute): " + value);
    }
    return true;
}

xmlNodePtr Form1::Select(const char* xpath)
{
    // Relative expressions start at the document node, as the parameter paths are written.
    int code = 0;
    // libxml2 lays out a document with the same leading fields as a node, which is what makes this
    // cast work. The result code is dropped, so callers go by the pointer alone.
    return CXmlLibWrapper::SelectNode(m_pParameters, xpath, code, reinterpret_cast<xmlNodePtr>(m_pParameters));
}

// The element's presence is itself a switch: one without children gives true and adds nothing.
// Pairs are appended, so a caller that reuses its vector must clear it first.
bool Form1::NodeOptions(const char* xpath, std::vector<std::pair<std::string, std::string>>& out)
{
    xmlNodePtr node = Select(xpath);
    if (!node)
        return false;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        qx::XmlText text(CXmlLibWrapper::GetContent(c));
        out.emplace_back(reinterpret_cast<const char*>(c->name), text ? text.get() : "");
    }
    return true;
}

int Form1::RunAndWait(const std::vector<std::string>& argv, const std::string& stdoutFile,
                      const std::string& stderrFile)
{
    std::string line;
    for (const std::string& a : argv)
        line += (line.empty() ? "\"" : " \"") + a + "\"";
    if (!stdoutFile.empty())
        line += " > \"" + stdoutFile + "\"";
    if (!stderrFile.empty())
        line += " 2> \"" + stderrFile + "\"";
    // The quoted line is for the log only; the runner receives the vector and the two redirection
    // names themselves.
    m_Log.Line("Batch file command: " + line);
    int rc = m_Runner.Run(argv, stdoutFile, stderrFile);
    if (rc != 0)
        m_Log.Line("Program ended with status " + std::to_string(rc));
    return rc;
}

bool Form1::Copy(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        m_Log.Line("Copy '" + from + "' to '" + to + "' failed: " + ec.message());
    return !ec;
}

// Searches an upper-case copy for the option words, so letter case does not matter. The mode tests
// run in a fixed order and a later one wins: with both PLOT-AI and PLAIN-AI given the mode is
// PLAIN-AI and the threshold is not read.
bool Form1::ReadOptions(const std::string& text)
{
    const std::string t = qx::UpperAscii(text);
    size_t p;
    if (t.find("-F PLOT-AI") != std::string::npos) {
        m_nMode = kPlotAi;
        m_Log.Line("Operation Mode: PLOT-AI");
    }
    if (t.find("-F PLAIN-AI") != std::string::npos) {
        m_nMode = kPlainAi;
        m_Log.Line("Operation Mode: PLAIN-AI");
    }
    if (m_nMode == kPlotAi && (p = t.find("-THRESHOLD")) != std::string::npos) {
        std::string word;
        size_t blank;
        double v = 0;
        // "-THRESHOLD" has 10 characters and a blank follows, hence 11. "-THRESHOLD 50 " gives the
        // word 50 and the stored fraction 0.5.
        if (!WordAt(t, p + 11, word, blank)) {
            m_Log.Line("ERROR: commandline error: can't parse threshold value");
            return false;
        }
        if (!qx::tools::ParseNumber(word, v)) {
            m_Log.Line("ERROR: Non-\xC2\xB4numeric threshold value specified");
            return false;
        }
        m_dThreshold = v / 100;
        m_Log.Line("Threshold: " + LogNumber(m_dThreshold));
    }
    if ((p = t.find("-F PIXELTRACE")) != std::string::npos) {
        m_nMode = kPixelTrace;
        const size_t q = p + 14;
        std::string word;
        size_t blank;
        // The size or dpi option has to follow the mode directly. Run ends the text with a blank,
        // so q is at most its length, a position that compare still accepts; beyond it compare
        // would throw.
        if (t.compare(q, 5, "-SIZE") == 0) {
            m_nSizeKind = 0;
            // In "-F PIXELTRACE -SIZE 100 50 " p is 0 and q is 14, so the width is read from 20;
            // its blank is at 23 and the height is read from 24.
            if (!WordAt(t, q + 6, word, blank)) {
                m_Log.Line("ERROR: commandline error: can't size width value");
                return false;
            }
            if (!qx::tools::ParseNumber(word, m_dTargetWidth)) {
                m_Log.Line("ERROR: Non-\xC2\xB4numeric size width value specified");
                return false;
            }
            if (!WordAt(t, blank + 1, word, blank)) {
                m_Log.Line("ERROR: commandline error: can't size height value");
                return false;
            }
            if (!qx::tools::ParseNumber(word, m_dTargetHeight)) {
                m_Log.Line("ERROR: Non-\xC2\xB4numeric size height value specified");
                return false;
            }
            m_Log.Line("Operation Mode: PIXELTRACE (target size: " + LogNumber(m_dTargetWidth) + " x " +
                       LogNumber(m_dTargetHeight) + " mm)");
        } else if (t.compare(q, 4, "-DPI") == 0) {
            m_nSizeKind = 2;
            if (!WordAt(t, q + 5, word, blank)) {
                m_Log.Line("ERROR: commandline error: can't parse dpi value");
                return false;
            }
            if (!qx::tools::ParseNumber(word, m_dResolution)) {
                m_Log.Line("ERROR: Non-\xC2\xB4numeric dpi value specified");
                return false;
            }
            m_Log.Line("Operation Mode: PIXELTRACE (image resolution: " + LogNumber(m_dResolution) + "dpi)");
        } else {
            m_Log.Line("ERROR: neither -size nor -dpi specified");
            return false;
        }
    }
    if (m_nMode == kNoMode) {
        m_Log.Line("ERROR: No Operation Mode Specified");
        return false;
    }
    return true;
}

namespace {
// Names of the intermediate files beside the output (the output name plus these).
const char* const kIntermediates[] = {"0", ".bmp", ".mcl", "1", "2", "3", "4", ".ai", ".dxf", ".dwg",
                                      // also gone, so that no earlier run's result passes for ours
                                      ".geo", ".cpy", ".tsvg"};

// The two paths name one file (or will, once created).
bool SameFile(const std::string& a, const std::string& b)
{
    // equivalent compares the files behind the names, so links to the input are found too. It
    // needs existing files; for a name still to be created the resolved paths are compared.
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}
}  // namespace

// CleanUp and the conversion steps delete or overwrite these names, so an input among them would
// be lost before it is read. The names on the output's base are the ones DxfPath uses.
bool Form1::RefuseSharedNames()
{
    std::vector<std::string> names = {m_sOutput};
    for (const char* s : kIntermediates)
        names.push_back(m_sOutput + s);
    const std::string base = OutputBase(m_sOutput);
    for (const char* s : {".dxf", ".dwg", ".tsvg", ".svg"})
        names.push_back(base + s);
    for (const std::string& n : names)
        if (SameFile(m_sInput, n)) {
            m_Log.Line("ERROR: the input file is also the file " + n + " of this run; nothing converted");
            return true;
        }
    return false;
}

void Form1::CleanUp()
{
    unlink(m_sOutput.c_str());
    for (const char* s : kIntermediates)
        unlink((m_sOutput + s).c_str());
}

int Form1::Run(const std::vector<std::string>& args)
{
    if (!LoadParameters()) {
        Stop();
        return 1;
    }
    std::string received;
    // Only the log gets these quotes, around the last two arguments: with five entries in args,
    // those at 3 and 4.
    for (size_t i = 1; i < args.size(); ++i)
        received += (i > 1 ? " " : "") + (args.size() >= 3 && i + 2 >= args.size() ? "\"" + args[i] + "\"" : args[i]);
    m_Log.Line("Incoming Command Line: " + received);
    // Tested before the options, which would end with a missing mode. The parameter file has been
    // loaded by now, so even this request fails without it.
    if (args.size() == 2 && qx::UpperAscii(args[1]) == "-VERSION") {
        qx::tools::AppendVersionEntry(kName, kVersion);  // skipped silently when it fails
        m_Log.Close();
        return 0;
    }

    // Options are the words before the two names; the names keep their case.
    const size_t names = args.size() >= 3 ? 2 : 0;
    std::string options;
    // The blank after the last word is needed too: WordAt accepts a word only when a blank follows
    // it.
    for (size_t i = 1; i + names < args.size(); ++i)
        options += args[i] + " ";
    // A mode is required for every input, even though DxfPath and MclPath do not look at it.
    if (!ReadOptions(options)) {
        Stop();
        return 1;
    }
    if (names == 0) {
        m_Log.Line("ERROR: no input and output file specified");
        Stop();
        return 1;
    }
    m_sInput = args[args.size() - 2];
    m_sOutput = args[args.size() - 1];
    m_Log.Line("Output File: " + m_sOutput);
    m_Log.Line("Input File: " + m_sInput);
    if (RefuseSharedNames()) {
        Stop();
        return 1;
    }
    CleanUp();

    // Only the last three characters count, without a dot: "plan.dxf" gives DXF, "photo.jpeg"
    // gives PEG and goes to RasterPath. A shorter name is taken whole.
    const std::string letters = qx::UpperAscii(m_sInput.size() >= 3 ? m_sInput.substr(m_sInput.size() - 3) : m_sInput);
    m_sResult = m_sOutput;
    if (letters == "DXF" || letters == "DWG") {
        m_sResult = OutputBase(m_sOutput) + ".svg";
        DxfPath(letters);
    } else if (letters == "MCL") {
        MclPath();
    } else {
        RasterPath(letters);
    }
    Stop();
    return Exists(m_sResult) ? 0 : 1;
}

void Form1::MclPath()
{
    const std::string mcl = m_sOutput + ".mcl";
    // Without the copy no program is started; the output was deleted before, so Run ends with
    // status 1.
    if (!Copy(m_sInput, mcl))
        return;
    RunAndWait({m_Setup.vecturn, "-m", "EXE", "-fi", "MCL", "-fo", "AI", "-i", mcl, "-o", m_sOutput});
}

// "640 480 PNG" gives 640, 480 and "PNG"; with two numbers alone the format becomes empty and the
// result is still true. On false the format is untouched, but the width may already have been set.
bool ParseGeometryLine(const std::string& line, double& width, double& height, std::string& format)
{
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    const std::string t = trim(line);
    size_t p1 = t.find(' ');
    if (p1 == std::string::npos)
        return false;
    size_t p2 = t.find(' ', p1 + 1);
    std::string w = t.substr(0, p1);
    std::string h = t.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
    if (!qx::tools::ParseNumber(w, width) || !qx::tools::ParseNumber(trim(h), height))
        return false;
    format = p2 == std::string::npos ? std::string() : trim(t.substr(p2 + 1));
    return true;
}

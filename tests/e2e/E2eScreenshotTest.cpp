// The windows as a user sees them: the main program beside the simulator and Jobrix connected
// to it, both on a real X display (ctest starts this program under xvfb-run), found with
// xwininfo and grabbed with ImageMagick's import. The pictures stay in e2e-artefacts/ to be
// looked at; the test checks that each window is there and drawn.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/process/Process.h"
#include "tests/e2e/E2eStack.h"

namespace qx::test {
namespace {

struct Rgb {
    unsigned char r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

std::optional<Picture> ReadPng(const std::string& path)
{
    const std::string bytes = ReadAll(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// A top-level window of the display: a direct child of the root in `xwininfo -root -tree`.
struct TopWindow {
    std::string id;
    std::string name;
};

// The root's children are the lines one level below its "N children:" line; a line reads
// `0x400007 "Name": ("res" "Class")  800x600+0+0  +0+0`, or `(has no name)` for none.
std::vector<TopWindow> TopLevelWindows(const std::string& tree)
{
    std::vector<TopWindow> windows;
    std::istringstream lines(tree);
    std::size_t indent = std::string::npos;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        if (indent == std::string::npos) {
            if (line.find(" children:") != std::string::npos || line.find(" child:") != std::string::npos)
                indent = first;
            continue;
        }
        if (first != indent || line.compare(first, 2, "0x") != 0)
            continue;
        TopWindow window;
        const std::size_t idEnd = line.find(' ', first);
        window.id = line.substr(first, idEnd - first);
        if (idEnd != std::string::npos && line.compare(idEnd, 2, " \"") == 0) {
            const std::size_t nameEnd = line.find("\": ", idEnd + 2);
            if (nameEnd != std::string::npos)
                window.name = line.substr(idEnd + 2, nameEnd - idEnd - 2);
        }
        windows.push_back(window);
    }
    return windows;
}

class E2eScreenshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display (ctest runs this program under xvfb-run)";
        for (const char* tool : {"xwininfo", "import"})
            if (platform::FindInPath(tool).empty())
                GTEST_SKIP() << tool << " is missing (packages x11-utils, imagemagick)";
    }

    // A tool's standard output; nullopt when it did not end with 0 within 10 s.
    std::optional<std::string> Run(E2eStack& stack, const std::vector<std::string>& argv)
    {
        platform::StartOptions options;
        options.stdoutFile = stack.Home() + "/tool.stdout";
        options.stderrFile = stack.Home() + "/tool.stderr";
        const platform::RunResult result = platform::RunAndWait(argv, options, 10s);
        if (!result.started || result.timedOut || result.exitCode != 0)
            return std::nullopt;
        return ReadAll(options.stdoutFile);
    }

    // Waits at most 30 s for a mapped top-level window whose name begins with name (is name,
    // when exact); its id, or empty. seen gets the last window tree.
    std::string WaitForWindow(E2eStack& stack, const std::string& name, bool exact, std::string& seen)
    {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> tree = Run(stack, {"xwininfo", "-root", "-tree"});
            seen = tree.value_or("");
            for (const TopWindow& w : TopLevelWindows(seen)) {
                if (exact ? w.name != name : w.name.compare(0, name.size(), name) != 0)
                    continue;
                const std::optional<std::string> info = Run(stack, {"xwininfo", "-id", w.id});
                if (info && info->find("Map State: IsViewable") != std::string::npos)
                    return w.id;
            }
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    // Grabs the window into file until the picture passes the check (the first grab may come
    // before the first paint), at most 10 s; the last picture read.
    template <typename Check>
    std::optional<Picture> Grab(E2eStack& stack, const std::string& id, const std::string& file, Check drawn)
    {
        std::optional<Picture> picture;
        const auto until = std::chrono::steady_clock::now() + 10s;
        do {
            if (Run(stack, {"import", "-window", id, file}))
                picture = ReadPng(file);
            if (picture && drawn(*picture))
                break;
            std::this_thread::sleep_for(300ms);
        } while (std::chrono::steady_clock::now() < until);
        return picture;
    }
};

TEST_F(E2eScreenshot, TheMainWindowAndJobrixShowOnTheDisplay)
{
    E2eStack::Options onDisplay;
    onDisplay.platform.clear();
    E2eStack stack(onDisplay);
    std::string error;
    ASSERT_TRUE(stack.Prepare(error) && stack.StartMain(error)) << error;
    const std::string folder = E2eStack::ArtefactFolder("E2eScreenshot");

    // The main window first: import takes what the screen shows in the window's place, and
    // there is no window manager to keep Jobrix's window off it.
    std::string tree;
    const std::string mainId = WaitForWindow(stack, "Quorvantix", false, tree);
    EXPECT_FALSE(mainId.empty()) << "no window named Quorvantix… within 30 s:\n" << tree;
    if (!mainId.empty()) {
        const auto manyColours = [](const Picture& p) {
            std::set<Rgb> colours(p.pixels.begin(), p.pixels.end());
            return colours.size() > 1;
        };
        const std::optional<Picture> main = Grab(stack, mainId, folder + "/Quorvantix.png", manyColours);
        ASSERT_TRUE(main) << "import gave no picture of the main window";
        EXPECT_TRUE(manyColours(*main)) << "the main window's picture is one colour";
    }

    // Jobrix connects to the main program's server as it starts; it keeps that session.
    ScopedEnv port("QX_REMOTE_PORT", stack.PortText());
    platform::StartOptions options;
    options.workingDirectory = stack.Work();
    options.stdoutFile = folder + "/Jobrix.stdout";
    options.stderrFile = folder + "/Jobrix.stderr";
    std::unique_ptr<platform::Process> jobrix = platform::Process::Start({BinFolder() + "/Jobrix"}, options, &error);
    ASSERT_TRUE(jobrix) << error;
    const std::string jobrixId = WaitForWindow(stack, "Jobrix V1.2.12", true, tree);
    EXPECT_FALSE(jobrixId.empty()) << "no window named \"Jobrix V1.2.12\" within 30 s:\n"
                                   << tree << "\nJobrix stderr:\n"
                                   << ReadAll(options.stderrFile);
    WriteAll(folder + "/xwininfo-tree.txt", tree);
    if (!jobrixId.empty()) {
        const auto blueHeader = [](const Picture& p) {
            std::size_t blue = 0;
            for (const Rgb& c : p.pixels)
                blue += c.r == 0 && c.g == 0 && c.b == 255 ? 1 : 0;
            return blue >= 100;
        };
        const std::optional<Picture> picture = Grab(stack, jobrixId, folder + "/Jobrix.png", blueHeader);
        ASSERT_TRUE(picture) << "import gave no picture of Jobrix";
        EXPECT_TRUE(blueHeader(*picture)) << "Jobrix's picture has no blue (0,0,255) header cells";
    }

    // Jobrix ends on SIGTERM; the main program's stderr joins the artefacts. Neither answered
    // a question by itself but the first start's database chooser.
    ::kill(jobrix->GetPid(), SIGTERM);
    int code = 0;
    EXPECT_EQ(jobrix->Wait(10s, &code), platform::Process::WaitResult::Exited) << "Jobrix did not end on SIGTERM";
    EXPECT_EQ(ReadAll(options.stderrFile).find("unattended:"), std::string::npos) << ReadAll(options.stderrFile);
    for (const std::string& line : stack.UnexpectedUnattended(0, {"file chooser \"\": \"name \\\"\\\""}))
        ADD_FAILURE() << "the main program answered a question by itself: " << line;
    EXPECT_TRUE(stack.StopMain()) << "the main program did not end on SIGTERM within 5 s";
    stack.KeepArtefacts("E2eScreenshot");
    std::cerr << "pictures in " << folder << "\n";
}

// The first start without a database asks for a database file in a modal chooser. SIGTERM
// (run.sh's stop, a shutdown) ends the program all the same, with nobody there to answer.
TEST_F(E2eScreenshot, SigtermEndsTheMainProgramWhileItAsksForADatabase)
{
    E2eStack::Options onDisplay;
    onDisplay.platform.clear();
    E2eStack stack(onDisplay);
    ScopedEnv attended("QX_UNATTENDED", std::nullopt);
    std::string error;
    ASSERT_TRUE(stack.Prepare(error) && stack.StartMain(error)) << error;
    std::string tree;
    // Qt's own dialog in the program's language (German): "Öffnen", not Qt's "Open".
    const std::string chooser = WaitForWindow(stack, "Öffnen", true, tree);
    ASSERT_FALSE(chooser.empty()) << "no database chooser (\"Öffnen\") within 30 s:\n" << tree;
    const std::string folder = E2eStack::ArtefactFolder("E2eScreenshot");
    Grab(stack, chooser, folder + "/DatabaseChooser.png", [](const Picture&) { return true; });
    EXPECT_TRUE(stack.StopMain()) << "the main program did not end on SIGTERM within 5 s";
}

}  // namespace
}  // namespace qx::test

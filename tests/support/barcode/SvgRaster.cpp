/*
 * Turns SVG text or files into grey images by running rsvg-convert as a child process and decoding
 * the PNG it prints. Exported drawings first get a new root tag, so that viewBox, margins and
 * pixel size decide the image size, and then take the same path as a ready file by way of a
 * temporary one. Each step hands back an empty optional on failure; the reason is set by the
 * rendering functions, since the process runner and the PNG decoder report none.
 */
#include "tests/support/barcode/SvgRaster.h"

#include "tests/support/TestSupport.h"

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

extern char** environ;

namespace qx::test {

namespace {

// to_chars ignores the locale, so the decimal separator is a point, as SVG attributes need; 90
// becomes "90.000000".
std::string Number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// The root start tag replaced by one that shows the device's viewBox (device units,
// 1/10000 mm) with the margins around it at the pixel size.
std::optional<std::string> Renderable(const std::string& svg, double umPerPixel, double marginX, double marginY,
                                      std::string& error)
{
    const std::size_t root = svg.find("<svg");
    const std::size_t rootEnd = root == std::string::npos ? root : svg.find('>', root);
    if (rootEnd == std::string::npos) {
        error = "no root element";
        return std::nullopt;
    }
    // Without this check an empty drawing would come back as a plain white image instead of an
    // error.
    if (svg.find("<polyline", rootEnd) == std::string::npos) {
        error = "nothing drawn";
        return std::nullopt;
    }
    constexpr std::string_view kViewBox = "viewBox=\"";
    const std::size_t box = svg.find(kViewBox, root);
    // A viewBox found beyond the end of the root tag belongs to some inner element and counts as
    // missing.
    const std::size_t boxEnd = box == std::string::npos || box > rootEnd ? std::string::npos : svg.find('"', box + kViewBox.size());
    if (boxEnd == std::string::npos) {
        error = "no viewBox";
        return std::nullopt;
    }
    double v[4] = {};
    const char* p = svg.data() + box + kViewBox.size();
    const char* end = svg.data() + boxEnd;
    // Only spaces are skipped between the four numbers, so a comma-separated viewBox ends as
    // unreadable.
    for (double& value : v) {
        while (p < end && *p == ' ')
            ++p;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc()) {
            error = "unreadable viewBox";
            return std::nullopt;
        }
        p = result.ptr;
    }
    constexpr double kUnitsPerMm = 10000.0;
    const double padX = marginX * kUnitsPerMm;
    const double padY = marginY * kUnitsPerMm;
    const double x = v[0] - padX;
    const double y = v[1] - padY;
    const double w = v[2] + 2.0 * padX;
    const double h = v[3] + 2.0 * padY;
    // One device unit is 0.1 µm. At 10 µm per pixel a pixel spans 100 units, so a box 100000 units
    // wide with 2 mm margins grows to 140000 units and 1400 pixels; a partial pixel is rounded up.
    const double unitsPerPixel = umPerPixel * 10.0;
    std::string out = svg.substr(0, root);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(std::ceil(w / unitsPerPixel)) +
           "\" height=\"" + Number(std::ceil(h / unitsPerPixel)) + "\" viewBox=\"" + Number(x) + " " + Number(y) +
           " " + Number(w) + " " + Number(h) + "\" stroke-linecap=\"round\">";
    return out + svg.substr(rootEnd + 1);
}

std::optional<GreyImage> DecodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    // libpng converts whatever the file holds to one grey byte per pixel, and the row stride of 0
    // below means rows without padding.
    image.format = PNG_FORMAT_GRAY;
    GreyImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace

// argv must hold at least the program name, because args[0] is what gets started.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the copy that dup2 makes on its standard
    // output stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    if (rc == 0) {
        char buffer[65536];
        // The pipe is drained before waitpid: a child with more output than the pipe holds would
        // block in write and never exit.
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    if (rc != 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output of a child that was killed or exited with a non-zero status is dropped, even if some
    // of it was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::optional<GreyImage> RenderExportSvg(const std::string& svg, double umPerPixel, double marginX,
                                         double marginY, std::string& error)
{
    const std::optional<std::string> text = Renderable(svg, umPerPixel, marginX, marginY, error);
    if (!text)
        return std::nullopt;
    // Declared in this scope so that it outlives the render in the return statement, which reads
    // the file.
    TempDir dir;
    const std::string file = dir.file("drawing.svg");
    WriteAll(file, *text);
    return RenderSvgFile(file, error);
}

std::optional<GreyImage> RenderSvgFile(const std::string& path, std::string& error, double dpi)
{
    std::vector<std::string> argv = {"rsvg-convert", "-b", "white", "-f", "png"};
    if (dpi > 0.0)
        argv.insert(argv.end(), {"--dpi-x", Number(dpi), "--dpi-y", Number(dpi)});
    argv.push_back(path);
    const std::optional<std::string> png = RunForOutput(argv);
    if (!png) {
        error = "rsvg-convert did not run (Debian package librsvg2-bin)";
        return std::nullopt;
    }
    std::optional<GreyImage> image = DecodePng(*png);
    if (!image)
        error = "rsvg-convert's image cannot be read";
    return image;
}

}  // namespace qx::test

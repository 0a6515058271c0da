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

std::string Number(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The box of everything drawn, in root units (millimetres).
struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool Empty() const { return x1 < x0; }
};

// The points of one polyline (whole numbers in pairs up to the closing quote)
// scaled by `scale` into the box.
bool AddPoints(std::string_view text, double scale, Box& box)
{
    std::vector<long long> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\n'))
            ++p;
        if (p == end)
            break;
        long long v = 0;
        const auto result = std::from_chars(p, end, v);
        if (result.ec != std::errc())
            return false;
        values.push_back(v);
        p = result.ptr;
    }
    if (values.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < values.size(); i += 2)
        box.Add(static_cast<double>(values[i]) * scale, static_cast<double>(values[i + 1]) * scale);
    return true;
}

// The root start tag replaced by one that shows everything drawn with a margin
// at the pixel size, with round line ends, and every polyline's stroke width
// divided by the scale of its transform.
std::optional<std::string> Renderable(const std::string& svg, double umPerPixel, double marginX, double marginY,
                                      std::string& error)
{
    const std::size_t root = svg.find("<svg");
    const std::size_t rootEnd = root == std::string::npos ? root : svg.find('>', root);
    if (rootEnd == std::string::npos) {
        error = "no root element";
        return std::nullopt;
    }

    constexpr std::string_view kScale = "transform=\"scale(";
    constexpr std::string_view kWidth = "stroke-width=\"";
    constexpr std::string_view kPoints = "points=\"";
    std::string body;
    Box box;
    double widest = 0.0;
    std::size_t at = rootEnd + 1;
    for (;;) {
        const std::size_t scale = svg.find(kScale, at);
        if (scale == std::string::npos)
            break;
        const std::size_t scaleValue = scale + kScale.size();
        const std::size_t comma = svg.find(',', scaleValue);
        const std::size_t stroke = svg.find(kWidth, scaleValue);
        const std::size_t strokeValue = stroke == std::string::npos ? stroke : stroke + kWidth.size();
        const std::size_t strokeEnd = strokeValue == std::string::npos ? strokeValue : svg.find('"', strokeValue);
        if (comma == std::string::npos || strokeEnd == std::string::npos) {
            error = "a polyline without scale or stroke width";
            return std::nullopt;
        }
        const auto s = ParseNumber(std::string_view(svg).substr(scaleValue, comma - scaleValue));
        const auto w = ParseNumber(std::string_view(svg).substr(strokeValue, strokeEnd - strokeValue));
        if (!s || !w || !(*s > 0.0)) {
            error = "unreadable scale or stroke width";
            return std::nullopt;
        }
        const std::size_t points = svg.find(kPoints, strokeEnd);
        const std::size_t pointsValue = points == std::string::npos ? points : points + kPoints.size();
        const std::size_t pointsEnd = pointsValue == std::string::npos ? pointsValue : svg.find('"', pointsValue);
        if (pointsEnd == std::string::npos ||
            !AddPoints(std::string_view(svg).substr(pointsValue, pointsEnd - pointsValue), *s, box)) {
            error = "unreadable points";
            return std::nullopt;
        }
        widest = std::max(widest, *w);
        body.append(svg, at, strokeValue - at);
        body += Number(*w / *s);
        at = strokeEnd;
    }
    body.append(svg, at, std::string::npos);
    if (box.Empty()) {
        error = "nothing drawn";
        return std::nullopt;
    }

    const double padX = marginX + widest / 2.0;
    const double padY = marginY + widest / 2.0;
    const double x = box.x0 - padX;
    const double y = box.y0 - padY;
    const double w = box.x1 - box.x0 + 2.0 * padX;
    const double h = box.y1 - box.y0 + 2.0 * padY;
    std::string out = svg.substr(0, root);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(std::ceil(w * 1000.0 / umPerPixel)) +
           "\" height=\"" + Number(std::ceil(h * 1000.0 / umPerPixel)) + "\" viewBox=\"" + Number(x) + " " +
           Number(y) + " " + Number(w) + " " + Number(h) + "\" stroke-linecap=\"round\">";
    return out + body;
}

std::optional<GreyImage> DecodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    GreyImage out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv)
{
    int fds[2];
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
    TempDir dir;
    const std::string file = dir.file("drawing.svg");
    WriteAll(file, *text);
    return RenderSvgFile(file, error);
}

std::optional<GreyImage> RenderSvgFile(const std::string& path, std::string& error)
{
    const std::optional<std::string> png = RunForOutput({"rsvg-convert", "-b", "white", "-f", "png", path});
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

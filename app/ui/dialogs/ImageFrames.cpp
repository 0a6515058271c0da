#include "app/ui/dialogs/ImageFrames.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/persist/AsciiChars.h"
#include "core/persist/PathHelpers.h"
#include "platform/image/Image.h"
#include "platform/process/Process.h"
#include "platform/sys/BoundedFile.h"
#include "uikit/QtText.h"

namespace qx::appui {
namespace {

constexpr std::chrono::seconds kConvertTimeout{60};
// What Qt may take for one picture: a frame at the pixel cap in 32-bit colour.
constexpr int kAllocationLimitMiB = static_cast<int>(qx::platform::kMaxImagePixels * 4 >> 20);
// No picture file under the cap comes near this size.
constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{qx::platform::kMaxImagePixels} * 4 + (1u << 20);

struct ImageMagickFormat {
    const char* extension;
    const char* coder;
};

// What the old image library read and Qt may lack; the coder is named explicitly, so
// that nothing in a file name selects another one.
constexpr ImageMagickFormat kImageMagickFormats[] = {
    {"pcx", "PCX"}, {"wmf", "WMF"}, {"emf", "EMF"}, {"tga", "TGA"}, {"wbmp", "WBMP"},
    {"ico", "ICO"}, {"tif", "TIFF"}, {"tiff", "TIFF"},
};

const char* CoderOf(std::string_view extension)
{
    for (const ImageMagickFormat& format : kImageMagickFormats)
        if (extension == format.extension)
            return format.coder;
    return nullptr;
}

std::string LowerExtension(const std::string& path)
{
    return qx::LowerAscii(qx::ui::ToUtf8(QFileInfo(qx::ui::ToQString(path)).suffix()));
}

// A frame in 32-bit RGB, transparent parts on white (they are not marked).
QImage OnWhite(const QImage& frame)
{
    if (!frame.hasAlphaChannel())
        return frame.convertToFormat(QImage::Format_RGB32);
    QImage opaque(frame.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, frame);
    return opaque;
}

bool WithinCap(QSize size, std::int64_t budget)
{
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    return size.width() > 0 && size.height() > 0 && pixels <= qx::platform::kMaxImagePixels && pixels <= budget;
}

enum class Outcome { Failed, Done, Stopped };

// Reads the reader's frames into the sink; `given` counts across readers (the frames of
// an ImageMagick conversion), `budget` the pixels still allowed.
Outcome ReadFrames(QImageReader& reader, const FrameSink& sink, int& given, std::int64_t& budget)
{
    for (bool first = true;; first = false) {
        if (!first && !reader.canRead())
            return Outcome::Done;
        if (given >= kMaxFrames)
            return Outcome::Failed;
        // The header's size, before any pixel memory is taken.
        const QSize announced = reader.size();
        if (announced.isValid() && !WithinCap(announced, budget))
            return Outcome::Failed;
        QImage frame;
        if (!reader.read(&frame))
            return first ? Outcome::Failed : Outcome::Done;
        if (!WithinCap(frame.size(), budget))
            return Outcome::Failed;
        budget -= std::int64_t{frame.width()} * frame.height();
        if (!sink(given++, OnWhite(frame)))
            return Outcome::Stopped;
        if (!reader.supportsAnimation() && !(reader.imageCount() > 1 && reader.jumpToNextImage()))
            return Outcome::Done;
    }
}

int Result(Outcome outcome, int given)
{
    return outcome == Outcome::Failed ? 0 : given;
}

// Converts the file with ImageMagick into PNG frames of a folder of the temporary folder
// and reads them; the folder is emptied again afterwards.
int ReadThroughImageMagick(const std::string& path, const char* coder, const FrameSink& sink)
{
    const std::string program = qx::platform::FindInPath("convert");
    std::string temp;
    if (program.empty() || !GetTempDirectory(temp))
        return 0;
    const std::string folder = temp + "/imageconvert";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    DeleteDirectoryContents(folder);
    // A copy under a fixed name: nothing of the user's file name reaches ImageMagick.
    const std::string source = folder + "/source";
    if (!std::filesystem::copy_file(path, source, std::filesystem::copy_options::overwrite_existing, error))
        return 0;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), std::begin(kImageMagickLimits), std::end(kImageMagickLimits));
    argv.insert(argv.end(), {std::string(coder) + ":" + source, "+adjoin", "PNG32:" + folder + "/frame-%d.png"});
    const qx::platform::RunResult run = qx::platform::RunAndWait(argv, kConvertTimeout);
    int given = 0;
    if (run.started && !run.timedOut && run.exitCode == 0) {
        std::int64_t budget = qx::platform::kMaxImagePixels;
        for (int i = 0;; ++i) {
            const QString file = qx::ui::ToQString(folder + "/frame-" + std::to_string(i) + ".png");
            if (!QFileInfo::exists(file))
                break;
            QImageReader reader(file, "png");
            reader.setAllocationLimit(kAllocationLimitMiB);
            const Outcome outcome = ReadFrames(reader, sink, given, budget);
            if (outcome == Outcome::Failed)
                given = 0;
            if (outcome != Outcome::Done)
                break;
        }
    }
    DeleteDirectoryContents(folder);
    return given;
}

}  // namespace

int DecodeImageFrames(std::span<const std::uint8_t> bytes, std::string_view format, const FrameSink& sink)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray(format.data(), qsizetype(format.size())));
    reader.setAllocationLimit(kAllocationLimitMiB);
    reader.setDecideFormatFromContent(format.empty());
    int given = 0;
    std::int64_t budget = qx::platform::kMaxImagePixels;
    const Outcome outcome = ReadFrames(reader, sink, given, budget);
    return Result(outcome, given);
}

int ReadImageFrames(const std::string& path, std::string_view format, const FrameSink& sink)
{
    // Only a regular file of a size a picture under the cap can have, opened without
    // blocking; Qt reads that very file through the descriptor.
    qx::BoundedFile file(path, kMaxPictureFileBytes);
    QFile device;
    if (!file.IsOpen() || !device.open(file.Release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return 0;
    QImageReader reader(&device, QByteArray(format.data(), qsizetype(format.size())));
    reader.setAllocationLimit(kAllocationLimitMiB);
    reader.setDecideFormatFromContent(format.empty());
    if (format.empty() && !reader.canRead()) {
        const char* coder = CoderOf(LowerExtension(path));
        return coder && QFileInfo(qx::ui::ToQString(path)).isFile() ? ReadThroughImageMagick(path, coder, sink) : 0;
    }
    int given = 0;
    std::int64_t budget = qx::platform::kMaxImagePixels;
    const Outcome outcome = ReadFrames(reader, sink, given, budget);
    return Result(outcome, given);
}

QImage ReadImageFile(const std::string& path)
{
    QImage first;
    ReadImageFrames(path, {}, [&](int, const QImage& frame) {
        first = frame;
        return false;
    });
    return first;
}

bool KnownToImageMagick(std::string_view extension)
{
    return CoderOf(extension) != nullptr;
}

bool SaveBmpFile(const QImage& frame, const std::string& path)
{
    return !frame.isNull() && frame.convertToFormat(QImage::Format_RGB888).save(qx::ui::ToQString(path), "BMP");
}

}  // namespace qx::appui

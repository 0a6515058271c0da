// Picture files come from users: any bytes give capped frames or none, through the GIF
// reader and through the readers the content chooses.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ui/dialogs/ImageFrames.h"
#include "platform/image/Image.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The image readers are plugins, found through the application object.
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const char* format : {"gif", ""}) {
        std::int64_t pixels = 0;
        const int frames = qx::appui::DecodeImageFrames({data, size}, format, [&](int, const QImage& frame) {
            if (frame.isNull() || frame.format() != QImage::Format_RGB32)
                std::abort();
            pixels += std::int64_t{frame.width()} * frame.height();
            return true;
        });
        if (frames < 0 || frames > qx::appui::kMaxFrames || pixels > qx::platform::kMaxImagePixels)
            std::abort();
    }
    return 0;
}

// The main window's icon read by the ICO plug-in alone gives what the image reader gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "app/mainwindow/WindowIcon.h"
#include "tests/support/TestSupport.h"

namespace {

// The assertions need a void function and leave only this helper: after a failed write the calling
// test still goes on. The file is closed as the helper returns, so the readers find all its bytes.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ProgramIcon()
{
    // A file that cannot be opened comes back as an empty array, which the size check at the start
    // of the test turns into a failure.
    QFile file(QString::fromStdString(qx::test::SourcePath("jobrix/ui/quorvantix.ico")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray PngBytes()
{
    QImage image(20, 12, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(WindowIconTest, GivesTheSizesAndImagesTheImageReaderGives)
{
    const QByteArray icon = ProgramIcon();
    ASSERT_GT(icon.size(), 1000);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"the program's icon", icon},
        {"an icon cut short", icon.left(icon.size() / 2)},
        {"an icon's header alone", icon.left(6)},
        {"a PNG named .ico", PngBytes()},
        {"text", "not an icon\n"},
        {"an empty file", ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reuses this name. Opening for writing empties the file first, so no bytes of a
        // longer case before it remain.
        const QString path = dir.filePath("quorvantix.ico");
        WriteFile(path, c.bytes);
        const QIcon expected(path);
        const QIcon read = qx::mainwindow::IconFromIcoFile(path);
        const QList<QSize> sizes = expected.availableSizes();
        // The size lists must match before images are compared. An input that yields no sizes
        // skips the loop, so there the equal lists are the whole check.
        ASSERT_EQ(read.availableSizes(), sizes);
        for (const QSize& size : sizes)
            EXPECT_EQ(read.pixmap(size).toImage(), expected.pixmap(size).toImage()) << size.width();
    }
    // The program's own icon has several sizes: the comparison above looked at real images.
    EXPECT_GT(qx::mainwindow::IconFromIcoFile(QString::fromStdString(qx::test::SourcePath("jobrix/ui/quorvantix.ico")))
                  .availableSizes()
                  .size(),
              1);
}

TEST(WindowIconTest, MissingFileGivesANullIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(qx::mainwindow::IconFromIcoFile(dir.filePath("absent.ico")).isNull());
    // A directory exists but cannot be read as an icon file, so this is a different failure from
    // the absent path above.
    EXPECT_TRUE(qx::mainwindow::IconFromIcoFile(dir.path()).isNull());
}

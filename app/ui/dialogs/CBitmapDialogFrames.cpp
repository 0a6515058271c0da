// Loading pictures and the frames of a GIF file.
#include <QCheckBox>
#include <QScrollBar>
#include <QSlider>
#include <filesystem>

#include "app/ui/dialogs/CBitmapDialog.h"
#include "app/ui/dialogs/ImageFrames.h"
#include "core/graphics/logos/SECScaleBitmap.h"
#include "core/persist/PathHelpers.h"
#include "platform/image/Image.h"

// Pictures go through LoadPicture into m_pImage, while the choices made for each frame live in
// m_pFrames. LoadImageFrames splits a GIF into BMP files in the temporary folder and allocates the
// records, and a later frame change reloads its picture from those files. The scroll bar and the
// check box hold the state of the frame on show, so a frame change must save them to the old
// record before the new one is loaded into them. Until LoadImageFrames has succeeded once there
// are no records, and saving or loading a frame's state does nothing.
bool CBitmapDialog::LoadPicture(const std::string& path, bool jpeg)
{
    // The old picture goes and the path is stored before reading, so a failed load leaves no
    // picture but the new file name.
    m_pImage.reset();
    m_strFile = path;
    qx::platform::RgbImage image;
    if (!qx::platform::LoadImageFile(path, jpeg ? qx::platform::ImageFormat::Jpeg : qx::platform::ImageFormat::Bmp,
                                     image))
        return false;
    m_pImage = std::make_unique<SECScaleBitmap>(std::move(image));
    return true;
}

bool CBitmapDialog::LoadDib(const std::string& path)
{
    return LoadPicture(path, false);
}

bool CBitmapDialog::LoadJpeg(const std::string& path)
{
    return LoadPicture(path, true);
}

void CBitmapDialog::GetFrameFileName(std::string& out, int frame) const
{
    std::string temp;
    GetTempDirectory(temp);
    out = temp + (m_nFrames < 2 ? std::string("/_0.bmp") : "/_" + std::to_string(frame) + ".bmp");
}

bool CBitmapDialog::LoadImageFrames(std::string& path)
{
    std::string temp;
    if (!GetTempDirectory(temp) || !EnsureDirectoryExists(temp))
        return false;
    DeleteDirectoryContents(temp);
    // Frame i goes to "_<i>.bmp", which is "_0.bmp" for a single frame as well.
    bool written = true;
    // The count includes a frame the sink rejected: a write failing at index 2 still returns 3, so
    // only `written` reveals it.
    const int frames = qx::appui::ReadImageFrames(path, "gif", [&](int index, const QImage& frame) {
        written = qx::appui::SaveBmpFile(frame, temp + "/_" + std::to_string(index) + ".bmp");
        return written;
    });
    if (frames <= 0 || !written)
        return false;
    // GetFrameFileName chooses the name by m_nFrames, so the count is set before it is called.
    m_nFrames = frames;
    m_pFrames = std::make_unique<Frame[]>(std::size_t(frames));
    m_pFrames[0].nInsert = 1;
    m_nFrame = m_nPrevFrame = 0;
    m_bMultiFrame = true;
    GetFrameFileName(path, 0);
    return LoadDib(path);
}

void CBitmapDialog::SaveFrameState(int frame)
{
    if (!m_pFrames || frame < 0 || frame >= m_nFrames)
        return;
    UpdateData(true);
    const QCheckBox* insert = Item<QCheckBox>(IDC_THIS_FRAME);
    Frame& record = m_pFrames[std::size_t(frame)];
    record.nThreshold = GetScrollPos();
    // A hidden check box counts as checked.
    record.nInsert = insert->isChecked() || insert->isHidden() ? 1 : 0;
}

void CBitmapDialog::LoadFrameState(int frame)
{
    if (!m_pFrames || frame < 0 || frame >= m_nFrames)
        return;
    const Frame& record = m_pFrames[std::size_t(frame)];
    SetScrollPos(record.nThreshold);
    Item<QCheckBox>(IDC_THIS_FRAME)->setChecked(record.nInsert != 0);
    UpdateData(false);
}

void CBitmapDialog::OnFrameChanged()
{
    m_nFrame = Item<QSlider>(IDC_FRAME_SLIDER)->value();
    SetDlgItemText(IDC_FRAME_NUMBER, std::to_string(m_nFrame + 1));
    std::string file;
    GetFrameFileName(file, m_nFrame);
    LoadDib(file);
    RedrawPreviews();
    // The bar still shows the previous frame's threshold here, so this must precede
    // LoadFrameState. The redraw requested above is only queued and paints after both.
    SaveFrameState(m_nPrevFrame);
    LoadFrameState(m_nFrame);
    m_nPrevFrame = m_nFrame;
}

void CBitmapDialog::OnToggleFrame()
{
    if (m_pFrames && m_nFrame >= 0 && m_nFrame < m_nFrames)
        m_pFrames[std::size_t(m_nFrame)].nInsert ^= 1;
    // With the flag cleared, the next OnToggleAll marks every frame.
    m_bAllFrames = 0;
    UpdateFrameChecks();
}

void CBitmapDialog::OnToggleAll()
{
    const int insert = m_bAllFrames ? 0 : 1;
    for (int i = 0; m_pFrames && i < m_nFrames; ++i)
        m_pFrames[std::size_t(i)].nInsert = insert;
    m_bAllFrames = insert;
    UpdateFrameChecks();
}

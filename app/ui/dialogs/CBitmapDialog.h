#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;
class CScaleBitmap;
class SECScaleBitmap;
namespace qx::ui {
class ScaleLayout;
}

// Prepares a raster picture for import as a logo. Left the picture, right the 1-bit
// bitmap the threshold of the intensity scroll bar makes of it, drawn as the marking
// device draws it. Filter "Standard" imports that bitmap (the caller reads the threshold,
// per frame for pictures with several frames); "Pixeltrace" traces the picture into
// outlines through the import converter at the size given in millimetres or inches (the
// profile's "Unit"/"Unit": 0 mm, 1 inch), or through a resolution in dots per inch.
//
// The caller loads a picture (LoadDib, LoadJpeg, LoadImageFrames; a failed load returns
// false and the caller shows its message), runs the dialog and reads the result after OK.
// Numbers are shown and read in the C locale's form. The size fields keep 3 decimals: the
// "%.4f" texts the linkage writes lose their fourth decimal to the fields' repair.
class CBitmapDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11602;
    static constexpr int IDC_INFO = 11126;
    static constexpr int IDC_IMAGE = 11127;
    static constexpr int IDC_BITMAP = 11128;
    static constexpr int IDC_INTENSITY = 11129;
    static constexpr int IDC_INTENSITY_LABEL = 11130;
    static constexpr int IDC_FILTER = 11131;
    static constexpr int IDC_FILTER_LABEL = 11132;
    static constexpr int IDC_SIZE_X = 11133;
    static constexpr int IDC_SIZE_Y = 11134;
    static constexpr int IDC_DPI = 11135;
    static constexpr int IDC_X_LABEL = 11136;
    static constexpr int IDC_Y_LABEL = 11137;
    static constexpr int IDC_THIS_FRAME = 11139;
    static constexpr int IDC_ALL_FRAMES = 11140;
    static constexpr int IDC_FRAME_SLIDER = 11141;
    static constexpr int IDC_FRAME_NUMBER = 11142;
    static constexpr int IDC_DPI_LABEL = 11823;
    static constexpr int IDC_UNIT_X = 11824;
    static constexpr int IDC_UNIT_Y = 11825;

    // Filter items.
    static constexpr int kPixeltrace = 0;
    static constexpr int kStandard = 1;

    // What the caller imports of each frame after OK.
    struct Frame {
        int nInsert = 0;  // 1: import this frame
        int nThreshold = 127;
    };

    // database: the client whose local copy the converted bitmap and its preview use.
    explicit CBitmapDialog(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CBitmapDialog() override;

    // Loads a BMP file; the path becomes the dialog's file. False when it cannot be read
    // or its picture is refused (larger than the pictures' cap).
    bool LoadDib(const std::string& path);
    // Loads a JPEG file the same way.
    bool LoadJpeg(const std::string& path);
    // Splits a GIF file into frames: empties the temporary folder, writes each frame there
    // as a BMP file (GetFrameFileName), frame 0 marked for import, threshold 127 for each,
    // and loads frame 0, whose path replaces `path`. False when the file is no GIF the
    // reader takes, or a frame cannot be written.
    bool LoadImageFrames(std::string& path);
    // "<temporary folder>/_0.bmp" for a single frame, else "/_<frame>.bmp".
    void GetFrameFileName(std::string& out, int frame) const;

    // After OK: whether the picture was traced, and then the traced file.
    bool GetTracedFile(std::string& out) const;
    void GetThreshold(int& threshold) const { threshold = m_nThresholdR; }
    int GetFrameCount() const { return m_nFrames; }
    // The frame records (GetFrameCount of them); null before LoadImageFrames.
    const Frame* GetFrames() const { return m_pFrames.get(); }
    bool IsMultiFrame() const { return m_bMultiFrame; }
    // The trace size after OK with "Pixeltrace", in millimetres.
    float GetSizeX() const { return m_fSizeX; }
    float GetSizeY() const { return m_fSizeY; }
    const std::string& GetFile() const { return m_strFile; }

    // The loaded picture as the threshold makes it, on the database client's database;
    // null without a picture.
    std::unique_ptr<CScaleBitmap> MakeThresholdBitmap() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    void OnOK() override;
    bool OnCommand(int id) override;

    // A scroll bar moved (SB_… code): the frame slider changes the frame, the intensity
    // bar the threshold.
    void OnHScroll(int code, int position, QWidget* bar);
    void OnSelchangeFilter();
    void OnChangeSizeX();
    void OnChangeSizeY();
    void OnChangeDpi();
    void OnToggleFrame();
    void OnToggleAll();

private:
    CDatabaseClient& m_Database;
    // Scroll codes of the intensity bar and the slider.
    enum ScrollCode { SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_LEFT = 6, SB_RIGHT = 7 };

    void ConnectControls();
    void UpdateSizeFields();
    void ShowFilterControls();
    void ShowFrameControls();
    void UpdateFrameChecks();
    void OnFrameChanged();
    void SaveFrameState(int frame);
    void LoadFrameState(int frame);
    int GetScrollPos() const;
    void SetScrollPos(int position);
    // Links the other size and the resolution to a size typed into `from` (0 X, 1 Y).
    void LinkSizes(int from);
    void SetNumberText(int id, double value, int decimals);
    bool LoadPicture(const std::string& path, bool jpeg);

    // The previews.
    void PaintImage(qx::ui::DeviceContext& dc, const qx::ui::Rect& area);
    void PaintThresholdBitmap(qx::ui::DeviceContext& dc, const qx::ui::Rect& area);
    void RedrawPreviews();

    std::unique_ptr<SECScaleBitmap> m_pImage;  // the loaded picture, also the working copy
    std::string m_strFile;
    int m_nFrames = 1;
    int m_bAllFrames = 1;
    int m_nFrame = 0;
    std::unique_ptr<Frame[]> m_pFrames;
    bool m_bMultiFrame = false;
    int m_nPrevFrame = 0;
    int m_nThresholdR = 127;
    int m_nThresholdG = 127;
    int m_nThresholdB = 127;
    int m_nUnit = 0;
    bool m_bPixeltrace = false;
    float m_fSizeX = 1.0f;
    float m_fSizeY = 1.0f;
    float m_fDpi = 72.0f;
    bool m_bTraced = false;
    std::u16string m_strInfo;
    int m_nSliderPos = 0;
    bool m_bLinking = false;  // a linked field is being written
    qx::ui::ScaleLayout* m_pLayout = nullptr;
};

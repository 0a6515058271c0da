#pragma once
#include <cstdint>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/filemanager/import/TempCopy.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/controls/CUnicodeFileDialog.h"

class CCFont;
class CPerDatabase;
class QFileDialog;

// The import's open dialog with a preview below the file list: with "Vorschau" ticked and a
// font file selected the dialog grows, shows a sample text in the font, lists the
// Unicode ranges the file covers and lets the user choose which to import (or load a code
// character table file); with an SVG drawing selected it shows the drawing as the import
// reads it and names what the import cannot read. The choice is handed over in "_system.ccl" of the temporary
// folder, holding exactly the codes of the checked ranges. Files whose path is not plain
// ASCII are previewed from a copy in a private folder that goes with the dialog.
class CPreviewFileDlg : public CUnicodeFileDialog {
public:
    static constexpr int kTemplateId = 11608;
    static constexpr int IDC_PREVIEW_ON = 11145;
    static constexpr int IDC_TABS = 11146;
    static constexpr int IDC_RANGES_LABEL = 11147;
    static constexpr int IDC_RANGES = 11148;
    static constexpr int IDC_GROUP = 11149;
    static constexpr int IDC_SAMPLE = 11150;
    static constexpr int IDC_PREVIEW = 11151;
    static constexpr int IDC_SIZE_LABEL = 11152;
    static constexpr int IDC_SAMPLE_LABEL = 11153;
    static constexpr int IDC_NAME_LABEL = 11154;
    static constexpr int IDC_NAME = 11155;
    static constexpr int IDC_COUNT_LABEL = 11156;
    static constexpr int IDC_COUNT = 11157;
    static constexpr int IDC_STYLES_LABEL = 11158;
    static constexpr int IDC_STYLES = 11159;
    static constexpr int IDC_CCL = 11160;
    static constexpr int IDC_DRAWING = 11161;       // the picture of an SVG drawing
    static constexpr int IDC_DRAWING_NOTE = 11162;  // what of it cannot be read
    static constexpr int kCollapsedExtra = 20;  // pixels below the file dialog's own height
    static constexpr int kExpandedExtra = 270;
    static constexpr const char* kCclFilter = "Code Character Table Files (*.ccl)|*.ccl|";
    static constexpr unsigned kUnknownError = 11320;

    CPreviewFileDlg(bool openFileDialog, std::string defaultExt, std::string fileName, unsigned flags,
                    std::string filter, QWidget* parent);
    ~CPreviewFileDlg() override;

    bool IsPreviewDialog() const override { return true; }
    // The local copy a previewed font is read into; none: the process-wide default database.
    void SetFontDatabase(CPerDatabase* database) { m_pFontDatabase = database; }
    // The chosen name; a ".ttf" or ".otf" name (any case) with ";0", the face index.
    std::string GetFileName() const;

    // --- while shown (the dialog's own events call them; tests too) ---------------------
    QFileDialog* GetFileDialog() const { return GetDialog(); }
    CUnicodeDialog* GetPanel() const { return m_pPanel; }
    int GetState() const { return m_nState; }
    int GetCollapsedHeight() const { return m_nCollapsed; }
    int GetExpandedHeight() const { return m_nExpanded; }
    // The file previewed now (a private copy for a non-ASCII path), empty when none.
    const std::string& GetPreviewedPath() const { return m_strPreviewed; }
    CCFont* GetPreviewFont() const { return m_pFont.get(); }
    // The SVG drawing shown now, empty when none.
    const std::string& GetPreviewedDrawing() const { return m_strDrawing; }
    const std::vector<int>& GetRangeIndices() const { return m_rangeIndex; }
    void UpdatePreview();
    void OnRangesChanged(bool selectionChange);
    void OnCclClicked();
    void OnSampleChanged();

protected:
    void OnInitDone(QFileDialog& dialog) override;
    void OnFileNameChange() override;

private:
    CPerDatabase* m_pFontDatabase = nullptr;
    class Panel;

    void Collapse();
    void Expand();
    void ShowPreviewControls(bool show);
    // The drawing's picture and note instead of the font's controls.
    void ShowDrawing(const std::string& path);
    void LoadFont(const std::string& path);
    void FillRanges(const std::string& path);
    // "_system.ccl" = exactly the codes of the checked ranges; their number of items.
    int WriteCheckedRanges();
    std::string SelectedPath() const;
    void EnableOk(bool enable);
    void RedrawPreview();

    QPointer<CUnicodeDialog> m_pPanel;  // a child of the file dialog: gone with it
    std::unique_ptr<CCFont> m_pFont;
    std::vector<int> m_rangeIndex;
    std::string m_strSample = "Test";
    std::string m_strPreviewed;
    std::string m_strDrawing;
    std::unique_ptr<qx::filemanager::PrivateTempFolder> m_pFolder;
    std::filesystem::path m_startFolder;
    int m_nState = 0;  // 0 collapsed, 1 a font shown, 2 a drawing shown
    int m_nCollapsed = 0;
    int m_nExpanded = 0;
};

#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/shell/AppServices.h"
#include "app/shell/ControlHost.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "app/ui/dbclient/ServerDrivers.h"

class CBmpButton;
class CColorStatic;
class QListWidget;
namespace qx::ui {
class ScaleLayout;
}

// The operator panel's message page: the controller's message log as the laser control
// reports it, one row per message with an image for its state (confirmed, warning, error,
// message), and buttons to confirm all messages on the controller, clear the log and save
// the list to a text file. The operator panel makes it as a child page and tells it when
// the controller connection comes or goes. User-interface thread only.
class COperationMessagesDialog : public CUnicodeDialog, public qx::IMessagesPanel {
public:
    static constexpr int kTemplateId = 9602;
    static constexpr int IDC_LASER_CONTROL = 9192;
    static constexpr int IDC_LIST_CONTROL = 9193;
    static constexpr int IDC_BANNER = 9102;
    static constexpr int IDC_CONFIRM = 9108;
    static constexpr int IDC_SAVE_OLD = 9109;
    static constexpr int IDC_CLEAR = 9110;
    static constexpr int IDC_SAVE = 9111;
    static constexpr int IDC_MESSAGES = 9112;
    static constexpr int kImagesBitmap = 9806;
    // Row images.
    static constexpr int kImageConfirmed = 0;
    static constexpr int kImageWarning = 1;
    static constexpr int kImageError = 2;
    static constexpr int kImageMessage = 3;
    static constexpr qx::ui::COLORREF kPageColour = 0xC8D0D4;    // RGB(212, 208, 200)
    static constexpr qx::ui::COLORREF kBannerColour = 0x6464FF;  // RGB(255, 100, 100)

    explicit COperationMessagesDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~COperationMessagesDialog() override;

    // The controller connection came or went: the log is read again at the next refresh.
    // Without a controller there is no log to read: a refresh then keeps the rows shown
    // and waits for the controller, instead of reporting a failed read.
    void OnConnectionChange(bool connected = true);
    // Reads the log (when a refresh is needed) and shows it; false without the page's list.
    bool RefreshMessages();
    // Writes the rows to a text file, new and confirmed ones under their headings.
    void SaveMessages(const std::string& path) override;
    // The laser control's event: a new message on the controller.
    void OnMessageEvent();

    // The display text of a message: the part after the first ':' at character 20 or
    // later, a space and the part before it; without such a colon the text without its
    // first character and a space.
    static std::string DisplayText(std::string_view message);

    // The commands (9108, 9110, 9109/9111).
    void OnConfirmAll();
    void OnClearLog();
    void OnSaveToFile();

    // For the operator panel and tests.
    bool IsRefreshNeeded() const { return m_bRefreshNeeded; }
    int GetRowCount() const;
    std::string GetRowText(int row) const;
    int GetRowImage(int row) const;
    CBmpButton* GetConfirmButton() const { return m_pConfirm; }
    CBmpButton* GetClearButton() const { return m_pClear; }
    CBmpButton* GetSaveButton() const { return m_pSave; }
    QListWidget* GetMessageList() const { return m_pList; }
    CColorStatic* GetBanner() const { return m_pBanner; }
    qx::DispatchDriver& GetLaserControl() { return m_LaserCtrl; }

    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    void AddRow(const std::string& text, int image);
    void SetRowImage(int row, int image);

    qx::DispatchDriver m_LaserCtrl;
    qx::shell::ControlSink m_LaserSink;
    qx::dbclient::ListDriver m_List;
    bool m_bRefreshNeeded = true;
    bool m_bControllerConnected = true;
    qx::DispatchPtr m_pConnection;
    qx::DispatchPtr m_pListDispatch;
    CColorStatic* m_pBanner = nullptr;
    std::unique_ptr<qx::ui::Brush> m_pBrush;
    CBmpButton* m_pConfirm = nullptr;
    CBmpButton* m_pClear = nullptr;
    CBmpButton* m_pSave = nullptr;
    QListWidget* m_pList = nullptr;
    CImageList m_ImageList;
    qx::ui::ScaleLayout* m_pLayout = nullptr;
};

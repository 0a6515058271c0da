/*
 * Shows the controller's message log as a page with a list and three buttons for confirming,
 * clearing and saving. A refresh has the laser control fill a list object, which the cursor m_List
 * then walks to rebuild the visible rows. Events and connection changes set m_bRefreshNeeded, and
 * a refresh asks the controller again only while that flag is set; otherwise it redraws from what
 * m_List still holds. Confirming and clearing therefore change m_List as well as the rows.
 * OnInitDialog must have run first, since it creates the controls, the images and the brush the
 * rest relies on.
 */
#include "app/shell/COperationMessagesDialog.h"

#include <QFontMetrics>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/shell/CDirectMarkingController.h"
#include "app/shell/CQXFileDialog.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/internal/MessageImages.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/OwnerDraw.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "server/dbobject/CActiveList.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ScaleLayout.h"
#include "uikit/WaitCursor.h"

using qx::Variant;

namespace {

constexpr qx::appui::DialogTemplate kMessagesTemplate{0, 294, 174, {}};
constexpr int kMessageImageWidth = 17;
constexpr int kImageGrowBy = 4;
constexpr qx::ui::COLORREF kWhite = 0xFFFFFF;
constexpr unsigned kHideReadOnly = 0x00000004;
constexpr const char* kMessageFontFace = "Arial Unicode MS";
// Where the display text's colon may start (characters).
constexpr std::size_t kColonFrom = 20;
constexpr int kBannerHeight = 14;
// Between the button column and the list, as between two buttons.
constexpr int kListGap = 11;

bool ListSetProperty(qx::dbclient::ListDriver& list, std::string_view name, const std::string& value)
{
    // The value goes out by reference, so the converted text needs a named variable that lives
    // until the call returns.
    std::u16string wide = Utf8ToCStringW(value);
    return list.CallBool(IActiveList::SetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&wide)});
}

// The caption font, made smaller where this system's stand-in face is wider than the
// original and the caption would not fit the button.
QFont FittedFont(QFont font, const std::u16string& caption, int width)
{
    // The font arrives by value, so shrinking it leaves the cached font as it was. Qt reports -1
    // for the unit a font was not set in, which is how the branches pick pixels or points.
    // Shrinking ends at 8 pixels or 6 points even if the caption is still too wide, so the loop
    // cannot run on.
    const QString text = QString::fromStdU16String(caption);
    while (QFontMetrics(font).horizontalAdvance(text) > width) {
        if (font.pixelSize() > 8)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
    }
    return font;
}

// The catalogue's text as a message box.
void ShowText(unsigned id)
{
    UniMessageBoxId(id, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

}  // namespace

COperationMessagesDialog::COperationMessagesDialog(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kMessagesTemplate, parent), m_Services(services)
{
    setObjectName(QString::number(kTemplateId));
    m_pBanner = new CColorStatic(this);
    m_pBanner->setObjectName(QString::number(IDC_BANNER));
    // The buttons start disabled; a refresh that meets a message with text enables Confirm and
    // Save. The object name carries the control id as text.
    auto makeButton = [this](int id) {
        auto* button = new CBmpButton(this);
        button->setObjectName(QString::number(id));
        button->setEnabled(false);
        return button;
    };
    m_pConfirm = makeButton(IDC_CONFIRM);
    m_pClear = makeButton(IDC_CLEAR);
    m_pSave = makeButton(IDC_SAVE);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QString::number(IDC_MESSAGES));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Picking a row hands the focus to Confirm, but a disabled button is passed over and the list
    // keeps the focus.
    QObject::connect(m_pList, &QListWidget::itemClicked, this, [this] {
        if (m_pConfirm->isEnabled())
            m_pConfirm->setFocus(Qt::OtherFocusReason);
    });
}

COperationMessagesDialog::~COperationMessagesDialog()
{
    // The database client forgets the panel with its window.
    if (m_Services.database.GetMessagesDialog() == this)
        m_Services.database.SetMessagesDialog(nullptr);
    // The sink's callback captures this page, so it is detached before the connection, the list
    // and the laser control are let go.
    m_LaserSink.Unadvise();
    m_pConnection.Reset();
    m_pListDispatch.Reset();
    m_List.ReleaseDispatch();
    m_LaserCtrl.ReleaseDispatch();
}

bool COperationMessagesDialog::OnInitDialog()
{
    const QRect client = rect();
    CFont* bannerFont = GetFontCache()->GetFont(kMessageFontFace, 18, 400);
    CFont* captionFont = GetFontCache()->GetFont(kMessageFontFace, 20, 700);

    // QRect::bottom() is the last row inside the rectangle, hence the +1 that puts the banner
    // flush with the lower edge.
    m_pBanner->setGeometry(QRect(client.left(), client.bottom() + 1 - kBannerHeight, client.width(), kBannerHeight));
    m_pBanner->SetTextColor(0x000000);
    m_pBanner->SetBkColor(kBannerColour);
    if (bannerFont)
        m_pBanner->setFont(bannerFont->GetQFont());
    if (CQxConfig* config = &m_Services.config)
        m_pBanner->SetTextW(config->GetBanner());

    m_pBrush = std::make_unique<qx::ui::Brush>(qx::ui::Brush{qx::ui::BS_SOLID, kPageColour});

    const struct {
        CBmpButton* button;
        int top;
        int textId;
    } buttons[] = {{m_pConfirm, 30, 7374}, {m_pClear, 80, 7375}, {m_pSave, 130, 7376}};
    for (const auto& b : buttons) {
        // Both corners are inside the rectangle, so 20 to 139 gives a width of 120 and top to top
        // + 39 a height of 40. The caption is fitted to 120 - 8 = 112 pixels.
        b.button->setGeometry(QRect(QPoint(20, b.top), QPoint(139, b.top + 39)));
        const std::u16string caption = qx::appui::LoadTextW(b.textId);
        if (captionFont)
            b.button->setFont(FittedFont(captionFont->GetQFont(), caption, b.button->width() - 8));
        b.button->SetCaptionW(caption);
        b.button->setEnabled(false);
    }

    // The list takes a fifth of the width on its left, but never less than the button
    // column: at the page's own size a fifth lies under the buttons.
    const int cx = client.width(), cy = client.height();
    // The button column ends at 139, so the left edge is at least 139 + 1 + 11 = 151. A client of
    // 600 by 400 gives max(120, 151) = 151 on the left, 24 at the top, 569 on the right and 331 at
    // the bottom. From a width of 760 the fifth takes over with 152.
    const int listLeft = std::max(cx * 20 / 100, m_pConfirm->geometry().right() + 1 + kListGap);
    m_pList->setGeometry(QRect(QPoint(listLeft, cy * 6 / 100), QPoint(cx * 95 / 100 - 1, cy * 83 / 100 - 1)));

    CUnicodeDialog::OnInitDialog();
    m_ImageList.Create(qx::shell::LoadMessageImages(kImagesBitmap), kMessageImageWidth, kImageGrowBy, kWhite);
    m_pList->setIconSize(m_ImageList.GetImageSize().isEmpty() ? QSize(kMessageImageWidth, 16) : m_ImageList.GetImageSize());

    // The layout is built once the children have their places, with the present client size as its
    // starting point.
    m_pLayout = new qx::ui::ScaleLayout(this, client.size(), client.size());
    m_pLayout->AddAll();
    m_pLayout->Recalc();
    update();

    // The hosted controls of the template: the laser control and the list cursor.
    qx::shell::CreateControl(m_LaserCtrl, qx::shell::kLaserControlProgId);
    // Events can be received only when the dispatch really is the server's own control class. If
    // the cast gives null, the page opens without them and refreshes through focus or saving.
    if (auto* laser = dynamic_cast<::CActiveLaserControl*>(m_LaserCtrl.GetDispatch().Get()))
        m_LaserSink.Advise(m_Services.messages, laser->GetEvents(), [this](qx::DispId id, const std::vector<Variant>&) {
            if (id == IActiveLaserControlEvents::Message)
                OnMessageEvent();
        });
    qx::shell::CreateControl(m_List, qx::dbclient::ListDriver::kProgId);

    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    // A missing main window or an invalid connection just skips the connection step. An exception
    // skips what is left of this block, and the page still opens.
    try {
        if (main && main->GetConnectionControl2()->IsValid()) {
            m_pConnection = main->GetConnectionControl2()->FetchDispatch();
            m_LaserCtrl.CallBool(IActiveLaserControl::SetConnection, {Variant(m_pConnection)});
        }
        m_pListDispatch = m_List.FetchDispatch();
    } catch (const qx::DispatchException&) {
    }
    // Open now: the database client saves the message list through this page.
    m_Services.database.SetMessagesDialog(this);
    return true;
}

void COperationMessagesDialog::OnConnectionChange(bool connected)
{
    // Nothing is read here; the flag makes the next refresh fetch the log. After a loss that
    // refresh returns before it clears the list, so the old rows stay readable, which is why the
    // list is enabled in both cases.
    m_bRefreshNeeded = true;
    m_bControllerConnected = connected;
    m_pList->setEnabled(true);
}

void COperationMessagesDialog::OnMessageEvent()
{
    m_bRefreshNeeded = true;
    // A hidden page only notes that the log has changed; the read waits until the page gets the
    // focus or a save refreshes it.
    if (isVisible())
        RefreshMessages();
}

void COperationMessagesDialog::focusInEvent(QFocusEvent* event)
{
    CUnicodeDialog::focusInEvent(event);
    RefreshMessages();
}

bool COperationMessagesDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_CONFIRM:
        OnConfirmAll();
        return true;
    case IDC_CLEAR:
        OnClearLog();
        return true;
    case IDC_SAVE_OLD:
    case IDC_SAVE:
        OnSaveToFile();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// --- the rows -----------------------------------------------------------------------------------------------

std::string COperationMessagesDialog::DisplayText(std::string_view message)
{
    // Positions count the characters of the UTF-8 text: a byte that continues a
    // character counts for none.
    std::size_t characters = 0;
    // Starting at the end of the text keeps substr valid for a message of fewer than two
    // characters, which gives just the space.
    std::size_t secondStart = message.size();
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        if (characters == 1)
            secondStart = i;
        if (byte == ':' && characters >= kColonFrom)
            return std::string(message.substr(i + 1)) + " " + std::string(message.substr(0, i));
        ++characters;
    }
    return std::string(message.substr(secondStart)) + " ";
}

void COperationMessagesDialog::AddRow(const std::string& text, int image)
{
    // Constructing the item with the list as parent appends it and gives the list ownership, so
    // clear() also deletes it.
    auto* item = new QListWidgetItem(QString::fromStdString(text), m_pList);
    SetRowImage(m_pList->row(item), image);
}

void COperationMessagesDialog::SetRowImage(int row, int image)
{
    QListWidgetItem* item = m_pList->item(row);
    if (!item)
        return;
    // The index is stored beside the icon because GetRowImage reads it back, and SaveMessages
    // sorts rows into confirmed and new by it.
    item->setData(Qt::UserRole, image);
    item->setIcon(QIcon(QPixmap::fromImage(m_ImageList.GetImage(image))));
}

int COperationMessagesDialog::GetRowCount() const
{
    return m_pList->count();
}

std::string COperationMessagesDialog::GetRowText(int row) const
{
    const QListWidgetItem* item = m_pList->item(row);
    return item ? item->text().toStdString() : std::string();
}

int COperationMessagesDialog::GetRowImage(int row) const
{
    const QListWidgetItem* item = m_pList->item(row);
    // -1 marks a row that does not exist, as against an image index.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

bool COperationMessagesDialog::RefreshMessages()
{
    if (!m_pList)
        return false;
    // The controller just lost: the page takes the focus back when "Keine Verbindung zum
    // Laser!" closes, and a read now could only fail.
    if (m_bRefreshNeeded && !m_bControllerConnected)
        return UpdateData(false);
    bool complete = true;
    try {
        if (m_bRefreshNeeded) {
            // The call gets a copy of the pointer, so m_pListDispatch keeps referring to the
            // object m_List reads, whatever the call does with its argument.
            qx::DispatchPtr list = m_pListDispatch;
            complete = m_LaserCtrl.CallBool(IActiveLaserControl::GetMessageLog, {Variant::Ref(&list)});
        }
        m_pList->clear();
        bool unconfirmedMet = false;
        // Clear may stay enabled only if no unconfirmed row was met, in whatever order they come.
        // A confirmed row followed by an unconfirmed one switches it on and off again; the other
        // way round, unconfirmedMet stops the confirmed row from switching it on.
        auto unconfirmed = [&] {
            m_pClear->setEnabled(false);
            unconfirmedMet = true;
        };
        for (bool more = m_List.StepFirst(); more; more = m_List.Next()) {
            std::string message;
            if (!m_List.GetPropertyW("Msg", message))
                complete = false;
            if (message.empty())
                continue;
            m_pConfirm->setEnabled(true);
            m_pSave->setEnabled(true);
            std::string confirmed;
            // Once a read has failed, complete stays false, so the remaining messages take the
            // else branch: they appear as raw text and count as unconfirmed for the Clear button.
            if (m_List.GetPropertyW("Confirmed", confirmed) && complete) {
                if (confirmed == "true") {
                    AddRow(DisplayText(message), kImageConfirmed);
                    if (!unconfirmedMet)
                        m_pClear->setEnabled(true);
                    continue;
                }
                std::string type;
                // A type other than "W" or "M" shows as an error, and so does one that cannot be
                // read; the latter also marks the refresh as incomplete.
                int image = kImageError;
                if (m_List.GetPropertyW("Type", type))
                    image = type == "W" ? kImageWarning : type == "M" ? kImageMessage : kImageError;
                else
                    complete = false;
                AddRow(DisplayText(message), image);
            } else {
                complete = false;
                AddRow(message, kImageConfirmed);
            }
            unconfirmed();
        }
    } catch (const qx::DispatchException&) {
        complete = false;
    }
    // After a failed pass the flag is set even if it was clear before, so the next refresh goes
    // back to the controller instead of reusing the partial list.
    m_bRefreshNeeded = !complete;
    if (!complete)
        ShowText(7370);
    return UpdateData(false);
}

// --- the commands ----------------------------------------------------------------------------------------------

void COperationMessagesDialog::OnConfirmAll()
{
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    qx::shell::CActiveConnectionControl* connection = main ? main->GetConnectionControl2() : nullptr;
    if (!connection || !connection->IsValid()) {
        ShowText(7371);
        return;
    }
    std::string answer;
    // Success needs both an answer and a leading '1'; the size check comes first so that an empty
    // answer is not indexed.
    const bool confirmed = connection->SendAndWaitForAnswer("Confirm:", answer) && !answer.empty() && answer[0] == '1';
    m_pClear->setEnabled(true);
    if (!confirmed) {
        ShowText(7371);
        return;
    }
    for (int row = 0; row < m_pList->count(); ++row)
        SetRowImage(row, kImageConfirmed);
    // The list object is marked too, because a refresh without a new read rebuilds the rows from
    // it and would otherwise show them as unconfirmed again.
    try {
        for (bool more = m_List.StepFirst(); more; more = m_List.Next())
            ListSetProperty(m_List, "Confirmed", "true");
    } catch (const qx::DispatchException&) {
    }
}

void COperationMessagesDialog::OnClearLog()
{
    try {
        // Checks before anything is cleared: an entry whose "Error" is "false" is passed over, and
        // any other must be confirmed. The strings are new for each entry, so a property that
        // leaves its text empty counts as an unconfirmed error and stops the clearing.
        for (bool more = m_List.StepFirst(); more; more = m_List.Next()) {
            std::string error;
            m_List.GetPropertyW("Error", error);
            if (error == "false")
                continue;
            std::string confirmed;
            m_List.GetPropertyW("Confirmed", confirmed);
            if (confirmed != "true") {
                ShowText(7372);
                return;
            }
        }
        // The controller's log goes first; if it refuses, the rows, the list object and the
        // buttons stay as they are.
        if (!m_LaserCtrl.CallBool(IActiveLaserControl::ClearMessageLog))
            return;
        m_pList->clear();
        // Without emptying the list object, the next refresh that needs no new read would bring
        // the cleared rows back.
        m_List.InvokeHelper(IActiveList::Empty, {});
    } catch (const qx::DispatchException&) {
        return;
    }
    m_pConfirm->setEnabled(false);
    m_pClear->setEnabled(false);
    m_pSave->setEnabled(false);
}

void COperationMessagesDialog::OnSaveToFile()
{
    RefreshMessages();
    CQXFileDialog chooser(false, u"*.txt", u"messages", kHideReadOnly | CQXFileDialog::OFN_OVERWRITEPROMPT,
                          u"Text Files (*.txt)|*.txt||", this);
    if (chooser.DoModal() != CQXFileDialog::IDOK)
        return;
    qx::ui::WaitCursor wait;
    // SaveMessages refreshes once more, so messages that arrive while the file chooser is open can
    // still get into the file.
    SaveMessages(CStringWToUtf8(chooser.GetPathName()));
}

void COperationMessagesDialog::SaveMessages(const std::string& path)
{
    RefreshMessages();
    // Binary mode keeps the explicit "\r\n" endings as written, where text mode on Windows would
    // expand the "\n" again.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        const std::string text = qx::appui::FormatText(7373, path);
        UniMessageBox(Utf8ToCStringW(text), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        return;
    }
    // -1 equals neither state, so the first row always writes a heading, without a blank line
    // before it. Two confirmed rows and then an error give "confirmed messages", the two rows, a
    // blank line, "new messages" and the row. Rows keep their order, so a heading can occur more
    // than once.
    int previous = -1;
    for (int row = 0; row < m_pList->count(); ++row) {
        const int confirmed = GetRowImage(row) == kImageConfirmed ? 1 : 0;
        if (confirmed != previous) {
            if (previous != -1)
                file << "\r\n";
            file << (confirmed ? "confirmed messages" : "new messages") << "\r\n";
            previous = confirmed;
        }
        file << GetRowText(row) << "\r\n";
    }
    // Closing flushes the buffer, so a write error such as a full disk may only show now; the
    // stream is therefore tested after it.
    file.close();
    if (!file) {
        const std::string text = qx::appui::FormatText(7373, path);
        UniMessageBox(Utf8ToCStringW(text), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    }
}

// --- colours --------------------------------------------------------------------------------------------------------

qx::ui::Brush COperationMessagesDialog::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    // The brush is made in OnInitDialog; colour requests before that go to the base class.
    if (!m_pBrush)
        return CUnicodeDialog::OnCtlColor(dc, control, kind);
    if (control == this || kind == qx::appui::CTLCOLOR_DLG) {
        // The background is painted here, and the null brush returned leaves the caller nothing to
        // paint over it.
        dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, kPageColour);
        dc->SetBkColor(kPageColour);
        return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    }
    if (kind == qx::appui::CTLCOLOR_STATIC) {
        dc->SetTextColor(0x000000);
        dc->SetBkColor(kPageColour);
        return *m_pBrush;
    }
    return CUnicodeDialog::OnCtlColor(dc, control, kind);
}

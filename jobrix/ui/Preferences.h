#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;

namespace qx::jobrix {
struct JobSettings;
}

namespace qx::jobrix::ui {

// An up-down control attached to the number box beside it: its arrows step the box's
// number by one between 0 and 999999.
class UpDown final : public QWidget {
public:
    static constexpr int kMax = 999999;

    UpDown(QLineEdit& buddy, QWidget* parent);
    int Value() const { return m_value; }
    void SetValue(int value);
    void Step(int by);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit& m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_value = 0;
};

// The dialog `Preferences` ("Jobrix Preferences"): shows and edits the job settings of the
// job in the editor. It keeps no settings of its own: ShowPreferences fills it from the job
// settings, Apply and OK copy them back. It does not block the main window.
class Preferences final : public QDialog {
public:
    Preferences(JobSettings& settings, int dpi, QWidget* parent);

    void ShowPreferences();
    void ApplyPreferences();
    void UpdateLoggingControls();
    void UpdateRunsControls();

    // Told when the dialog becomes the active window (the main window's activation follows
    // when the focus comes back).
    std::function<void()> activated;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect Tw(int left, int top, int width, int height) const;

    JobSettings& m_settings;
    int m_dpi;
    QCheckBox* m_runUntilStop;
    QLineEdit* m_runs;
    UpDown* m_runsUpDown;
    QLineEdit* m_timeout;
    UpDown* m_timeoutUpDown;
    QCheckBox* m_haltError;
    QCheckBox* m_log;
    QCheckBox* m_logActivity;
    QCheckBox* m_logError;
    QRadioButton* m_append;
    QRadioButton* m_overwrite;
    QLineEdit* m_logFile;
    QPushButton* m_fileDialog;
    QLineEdit* m_name;
    QLineEdit* m_created;
    QLineEdit* m_modified;
    QTextEdit* m_author;
    QTextEdit* m_comments;
};

}  // namespace qx::jobrix::ui

#pragma once

// The user messages between the windowed parts (main window, panels, remote executor).
namespace qx::shell {

enum ShellMessage : unsigned {
    WM_QX_FIRST = 1281,
    WM_QX_REFRESH_ACTIVE_PANEL = 1283,
    WM_QX_REFRESH_JOB_VIEW = 1286,
    WM_QX_STOP_LASER = 1291,
    WM_QX_SHOW_LAYOUT_PANEL = 1298,
    WM_QX_SHOW_MARKING_PANEL = 1299,
    WM_QX_SHOW_LASER_PREVIEW = 1300,
    WM_QX_UPDATE_LASER_PREVIEW = 1301,
    WM_QX_START_DIRECT_MARKING = 1302,
    WM_QX_DIRECT_MARKING_STARTED = 1303,
    WM_QX_DIRECT_MARKING_STOPPED = 1304,
    WM_QX_SET_PREVIEW_SOURCE = 1305,
    WM_QX_REFRESH_CONFIGURATION = 1312,
    WM_QX_XML_COMMAND_DONE = 1328,
    WM_QX_LASER_STATE_REACHED = 1329,
    WM_QX_LAST = 1339,
};

// Commands of the main window: tabs, edit and editor commands, accelerators of table 7502.
enum ShellCommand : int {
    ID_TAB_FILE = 7103,
    ID_TAB_OPERATOR = 7111,
    ID_TAB_CONFIG = 7113,
    ID_TAB_LAYOUT = 7117,
    ID_PANEL_AREA = 7138,
    ID_CONNECTION_1 = 7150,
    ID_CONNECTION_2 = 7152,

    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_GROUP = 44536,
    ID_UNGROUP = 44550,
    ID_BRING_TO_FRONT = 44533,
    ID_BRING_FORWARD = 44531,
    ID_SEND_TO_BACK = 44507,
    ID_SEND_BACKWARD = 44508,

    ID_ACCEL_COPY_SPECIAL = 48510,  // Ctrl+Shift+C
    ID_ACCEL_SELECT_ALL = 48511,    // Ctrl+A
    ID_ACCEL_SAVE_ALL = 48512,      // F12
    ID_ACCEL_STORE = 48513,         // Ctrl+S
    ID_ACCEL_TOOLBOX = 48514,       // F4
    ID_ACCEL_DELETE = 48515,        // Ctrl+Delete
    ID_ACCEL_MEASURE = 48516,       // Ctrl+M
};

// Laser state codes the main window sets (the production panel's table).
inline constexpr int kLaserStateReady = 3;
inline constexpr int kLaserStatePrepare = 4;

// The job name under which the controller reports a directly marked job.
inline constexpr const char* kDirectTemplateJob = "DirectTemplate";
// The controller's answer to "GetActJob:" while it marks that job.
inline constexpr const char* kDirectTemplateAnswer = "ActJob:DirectTemplate";

}  // namespace qx::shell

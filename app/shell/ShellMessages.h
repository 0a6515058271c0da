#pragma once

// The user messages between the windowed parts (main window, panels, remote executor).
namespace qx::shell {

enum ShellMessage : unsigned {
    WM_QX_FIRST = 1281,
    WM_QX_CONNECT_ONLINE_DB = 1281,          // ConnectOnlineDB: file manager
    WM_QX_CONNECT_OFFLINE_DB = 1282,         // ConnectOfflineDB: file manager
    WM_QX_REFRESH_ACTIVE_PANEL = 1283,       // RefreshActivePanel: main window
    WM_QX_REFRESH_FILE_LISTS = 1284,         // RefreshFileLists: file manager
    WM_QX_CREATE_TEMPLATE = 1285,            // CreateTemplate: layout editor
    WM_QX_REFRESH_JOB_VIEW = 1286,           // RefreshJobView: operator panel
    WM_QX_RELOAD_ORDER = 1287,               // ReloadOrder: layout editor
    WM_QX_SET_ACTUAL_TEMPLATE = 1288,        // SetActualTemplate: layout editor
    WM_QX_GET_LASER_STATUS = 1289,           // GetLaserStatus: operator panel, returns the state code
    WM_QX_START_LASER = 1290,                // StartLaser: operator panel, posted
    WM_QX_STOP_LASER = 1291,                 // StopLaser: main window
    WM_QX_DELETE_TEMPLATE = 1292,            // DeleteTemplate: file manager
    WM_QX_DELETE_DB_OBJECT = 1293,           // DeleteDbObject: file manager
    WM_QX_SET_DATE = 1294,                   // SetDate: operator panel
    WM_QX_SET_TIME = 1295,                   // SetTime: operator panel
    WM_QX_SET_SERIAL = 1296,                 // SetSerial: operator panel
    WM_QX_SET_EXTERN_TEXT = 1297,            // SetExternText: operator panel
    WM_QX_SHOW_LAYOUT_PANEL = 1298,          // ShowLayoutPanel: main window
    WM_QX_SHOW_MARKING_PANEL = 1299,         // ShowMarkingPanel: main window
    WM_QX_SHOW_LASER_PREVIEW = 1300,         // ShowLaserPreview: main window, wParam 1 show, 0 hide
    WM_QX_UPDATE_LASER_PREVIEW = 1301,       // UpdateLaserPreview: main window, wParam 0, 1 or 2
    WM_QX_START_DIRECT_MARKING = 1302,       // StartDirectMarking: main window
    WM_QX_DIRECT_MARKING_STARTED = 1303,     // DirectMarkingStarted: main window, from the marking side
    WM_QX_DIRECT_MARKING_STOPPED = 1304,     // DirectMarkingStopped: main window, from the marking side
    WM_QX_SET_PREVIEW_SOURCE = 1305,         // SetPreviewSource: main window, wParam the source
    WM_QX_LOAD_TEMPLATE_TEXT = 1306,         // LoadTemplateText: layout editor
    WM_QX_CENTER_XY = 1307,                  // CenterXY: layout editor
    WM_QX_SET_COMP_POSITION = 1308,          // SetCompPosition: layout editor
    WM_QX_SET_COMP_SIZE = 1309,              // SetCompSize: layout editor
    WM_QX_SET_COMP_ROTATION = 1310,          // SetCompRotation: layout editor, lParam tenths of a degree
    WM_QX_REFRESH_PROPERTY_PAGE = 1311,      // RefreshPropertyPage: layout editor
    WM_QX_REFRESH_CONFIGURATION = 1312,      // RefreshConfiguration: configuration panel
    WM_QX_SET_VAR_LIST = 1313,               // SetVarList: operator panel
    WM_QX_GET_OBJECT_NAMES = 1314,           // GetObjectNames: file manager
    WM_QX_SAVE_DATABASE = 1316,              // SaveDatabase: file manager
    WM_QX_SELECT_DATABASE = 1317,            // SelectDatabase: file manager
    WM_QX_CREATE_DATABASE = 1318,            // CreateDatabase: file manager
    WM_QX_GET_VAR_LIST = 1319,               // GetVarList: operator panel
    WM_QX_GET_LAYER_NAMES = 1320,            // GetLayerNames: layout editor
    WM_QX_SET_LAYER_REPEAT = 1321,           // SetLayerRepeat: layout editor
    WM_QX_SET_INDEX_LEVEL_FOR_LAYER = 1322,  // SetIndexLevelForLayer: layout editor
    WM_QX_SET_LAYER_DELAY = 1323,            // SetLayerDelay: layout editor
    WM_QX_GET_LAYERS = 1324,                 // GetLayers: layout editor
    WM_QX_STORE_TEMPLATE = 1325,             // StoreTemplate: layout editor
    WM_QX_IMPORT_DB_OBJECT = 1326,           // ImportDBObject: file manager
    WM_QX_EXPORT_DB_OBJECT = 1327,           // ExportDBObject: file manager
    WM_QX_XML_COMMAND_DONE = 1328,           // XmlCommandDone: main window
    WM_QX_LASER_STATE_REACHED = 1329,        // LaserStateReached: main window, posted by the production panel
    WM_QX_SET_TEMPLATE_ADJUST = 1330,        // SetTemplateAdjust: operator panel
    WM_QX_GET_TEMPLATE_ADJUST = 1331,        // GetTemplateAdjust: operator panel
    WM_QX_GET_MARKING_TIME_LASER = 1332,     // GetMarkingTimeLaser: operator panel
    WM_QX_UPDATE_SELECTION = 1334,           // UpdateSelection: the editor and its property pages
    WM_QX_SET_MARKABLE_MATRIX_CELLS = 1335,  // SetMarkableMatrixCells: operator panel
    WM_QX_GET_ACTUAL_TEMPLATE_NAME = 1336,   // GetActualTemplateName: operator panel
    WM_QX_IMPORT_TEMPLATE = 1337,            // ImportTemplate: file manager
    WM_QX_SET_LAYER_PRINT = 1338,            // SetLayerPrint: layout editor
    WM_QX_SET_LAYER_LOCKED = 1339,           // SetLayerLocked: layout editor
    WM_QX_CREATE_LAYER = 1340,               // CreateLayer: layout editor
    WM_QX_DELETE_LAYER = 1341,               // DeleteLayer: layout editor
    WM_QX_RENAME_LAYER = 1342,               // RenameLayer: layout editor
    WM_QX_GET_LAYER_ATTRIBUTES = 1343,       // GetLayerAttributes: layout editor
    WM_QX_SET_LAYER_ATTRIBUTES = 1344,       // SetLayerAttributes: layout editor
    WM_QX_GET_LAYER_BY_VSEQ = 1345,          // GetLayerByVisibleSequence: layout editor
    WM_QX_GET_LAYER_SCRIPT = 1346,           // GetLayerScriptCode: layout editor
    WM_QX_SET_LAYER_SCRIPT = 1347,           // SetLayerScriptCode: layout editor
    WM_QX_RENAME_OBJECT = 1348,              // RenameObject: file manager
    WM_QX_COPY_OBJECT = 1349,                // CopyObject: file manager
    WM_QX_GET_OBJECT_DEPENDENCY = 1350,      // GetObjectDependency: file manager
    WM_QX_LAST = 1350,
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

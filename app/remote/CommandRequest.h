#pragma once
#include <cstdint>
#include <string>

// The request record of the remote operations: an operation writes the fields its window
// needs, sends the window one message, and the window's handler reads them by name and
// writes its answer back (file manager, layout editor, job panel, main window). The
// operations fill it on the user-interface thread, one at a time.
struct CommandRequest {
    // What a window target is: a MessageHub id (0: none).
    using WindowTarget = std::uint32_t;

    // The windows (MessageHub targets) the operations address.
    WindowTarget m_pMainDlg = 0;
    WindowTarget m_pLayoutPanel = 0;
    WindowTarget m_pFilePanel = 0;
    WindowTarget m_pOperationPanel = 0;
    WindowTarget m_pConfigPanel = 0;
    // Set by SaveMode: 0 keeps a laser preview of the editor from following layer changes.
    std::uint8_t m_bPreviewFollows = 1;
    std::string m_strName;
    std::string m_strConfigName;
    std::string m_strParameterSetName;
    std::uint8_t m_bFlag0 = 0;
    std::uint8_t m_bFlag1 = 0;
    std::uint8_t m_bFlag2 = 0;
    std::uint8_t m_bFlag3 = 0;
    std::uint8_t m_bFlag4 = 0;
    std::uint8_t m_bInteractive = 0;
    std::string m_strTemplateText;
    std::string m_strCategory;
    std::string m_strValue;
    std::string m_strField;
    std::string m_strFormat;
    std::string m_strActualTemplate;
    std::string m_strSide;
    std::string m_strOrderName;
    std::string m_strCellFlags;
    std::string m_strVarList;
    std::string m_strPath;
    std::string m_strLaserName;
    std::string m_strHeadName;
    std::string m_strLensName;
    std::string m_strLayerName;
    std::string m_strLayers;
    float m_fCenterX = 0;
    float m_fCenterY = 0;
    std::int32_t m_nLayerValue = 0;
    std::int32_t m_nLayerDelay = 0;
    std::int32_t m_nPosX = 0;
    std::int32_t m_nPosY = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nAdjustX = 0;
    std::int32_t m_nAdjustY = 0;
    std::int32_t m_nAdjustRotation = 0;
    std::string m_strObjectName;
    std::string m_strObjectCategory;
    std::string m_strXml;
    std::uint8_t m_bAppendText = 1;
    std::uint8_t m_bLayerLocked = 0;
    std::uint8_t m_bLayerPrint = 0;
};

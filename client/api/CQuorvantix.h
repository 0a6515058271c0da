#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "client/api/QuorvantixTypes.h"
#include "client/engine/ClientApi.h"

namespace qx::client {

class CEngine;
class ObjectReader;
struct CQuorvantixAccess;

// The automation class: drives the main program's remote-control server over one connection
// and keeps a cached model of its databases. Members follow the contract table of the library
// (TypeLibrary.h): property gets and puts are get_/put_ members, texts are UTF-8, in/out
// parameters are references. Commands return 1 on success, -20000 - n for the server's error n,
// and the engine's and socket's codes unchanged. Failures that cannot be a code (overflow,
// index out of range) are raised as AutomationError; the object stays usable.
// The object belongs to the thread that created it.
class QXC_API CQuorvantix {
public:
    CQuorvantix();
    ~CQuorvantix();
    CQuorvantix(const CQuorvantix&) = delete;
    CQuorvantix& operator=(const CQuorvantix&) = delete;

    // The body of the last XML telegram, set just before OnXMLArrival.
    std::string m_XmlData;

    // Events; handlers run on the object's thread, also in the middle of a command's wait.
    std::function<void()> OnConnectionLost;
    std::function<void()> OnXMLArrival;

    // In place of the host's message loop: run repeatedly while a command waits.
    static void setEventPump(std::function<void()> pump);
    // Where notices the user must see go (a nested command); the default is standard error.
    void setNoticeSink(std::function<void(const std::string&)> sink);

    // -- connection, switches, versions, trace
    bool get_m_bTiming();
    void put_m_bTiming(bool value);
    bool get_m_bDoEvents();
    void put_m_bDoEvents(bool value);
    bool get_m_bDoTrace();
    void put_m_bDoTrace(bool value);
    bool get_m_bDoLog();
    void put_m_bDoLog(bool value);
    void put_m_iNbLogFiles(int32_t value);
    int32_t get_m_iNbLogFiles();
    int32_t ProtocolHub(const std::string& strCommand, std::string& strResponse);
    // -- databases and the laser
    int32_t GetActualDatabase(std::string& strDatabaseName);
    // -- the cached database model
    int32_t get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType);
    std::string get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber);
    // -- layers
    int32_t get_m_LayerNumber(int16_t iOnOffline, std::string& strTemplateName);
    std::string get_m_LayerName(int16_t iOnOffline, std::string& strTemplateName, int16_t iLayerNb);
    int32_t SetLayerRepeat(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int32_t lLayerRepeat);
    int32_t GetLayerRepeat(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerDelay(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int32_t lLayerDelay);
    int32_t GetLayerDelay(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerMarkIndex(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iMarkIndex);
    int32_t GetLayerMarkIndex(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerDefaultIndex(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iDefaultIndex);
    int32_t GetLayerDefaultIndex(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerScript(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iStartStop, std::string& strScriptText);
    int32_t GetLayerScript(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iStartStop, std::string& strScriptText);
    int32_t SetLayerVisible(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iVisible);
    int32_t GetLayerVisible(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerPrint(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iPrint);
    int32_t GetLayerPrint(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerLocked(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iLocked);
    int32_t GetLayerLocked(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerActive(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iActive);
    int32_t GetLayerActive(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerVSeq(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iVSeq);
    int32_t GetLayerVSeq(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerMSeq(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iMSeq);
    int32_t GetLayerMSeq(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerColor(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int32_t lColor);
    int32_t GetLayerColor(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerTransparency(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName, int16_t iTransparency);
    int32_t GetLayerTransparency(int16_t iOnOffline, std::string& strTemplateName, std::string& strLayerName);
    int32_t SetLayerApply(int16_t iOnOffline, std::string& strTemplateName);
    int32_t WriteLayerSettings(int16_t iOnOffline, std::string& strTemplateName);
    int32_t WriteLayers();
    // -- the cached database model
    int32_t get_m_VarNumber(int16_t iOnOffline, std::string& strTemplateName);
    int32_t get_m_VarType(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb);
    std::string get_m_VarName(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb);
    std::string get_m_VarValue(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb);
    int32_t get_m_VarUnit(int16_t iOnOffline, std::string& strTemplateName, int16_t iVarNb);
    int32_t get_m_DependencyNumber(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName);
    std::string get_m_DependencyName(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName, int16_t& iDependencyIndex);
    // -- connection, switches, versions, trace
    void put_m_iCommandTimeout(int32_t value);
    int32_t get_m_iCommandTimeout();
    void put_m_sName(const std::string& value);
    int32_t get_m_iLaserStatus();
    void put_m_iLaserConnectTimeout(int32_t value);
    int32_t get_m_iLaserConnectTimeout();
    void put_m_iConnectTimeout(int32_t value);
    int32_t get_m_iConnectTimeout();
    void put_m_iOnOfflineDB(int32_t value);
    int32_t get_m_iOnOfflineDB();
    std::string get_m_strDBName();
    std::string get_m_strTemplateName();
    int32_t Connect(const std::string& strConnectionType = "TCP", const std::string& strRemoteHostName = "127.0.0.1", const std::string& strRemotePort = "10888");
    int32_t ConnectLight(const std::string& strConnectionType = "TCP", const std::string& strRemoteHostName = "127.0.0.1", const std::string& strRemotePort = "10888");
    int32_t ConnectXML(const std::string& strConnectionType = "TCP", const std::string& strRemoteHostName = "127.0.0.1", const std::string& strRemotePort = "10888");
    int32_t Disconnect();
    // -- templates, logos, fonts, imports
    int32_t ImportAi(const std::string& strLogoName, const std::string& strParameters, const std::string& strFilename);
    int32_t ImportAiEx(const std::string& strLogoName, const std::string& strParameters, const std::string& strFilename, int16_t iDensity);
    int32_t ImportBmp(const std::string& strLogoName, int16_t iMode, int16_t iValue, const std::string& strFilename);
    int32_t ImportTrace(const std::string& strLogoName, const std::string& strParameters, const std::string& strFilename);
    int32_t ImportGif(const std::string& strLogoName, int16_t iMode, int16_t iValue, const std::string& strFilename);
    int32_t ImportMCL(const std::string& strLogoName, const std::string& strFilename);
    int32_t ImportSVG(const std::string& strLogoName, const std::string& strFilename);
    int32_t ImportTTF(const std::string& strFontName, const std::string& strTTFName, const std::string& strStyle = "", const std::string& strScript = "");
    int32_t ExportDBObject(int16_t iObjectType, const std::string& strObjectName, const std::string& strFilename, bool bOverwrite);
    int32_t ImportDBObject(int16_t iObjectType, const std::string& strObjectName, const std::string& strFilename, bool bOverwrite);
    // -- variables, clock, windows, preview
    int32_t SetLaserDate(int16_t iYear, int16_t iMonth, int16_t iDay);
    int32_t SetLaserTime(int16_t iHour, int16_t iMinute, int16_t iSecond);
    int32_t GetLaserDateTime(int16_t& iYear, int16_t& iMonth, int16_t& iDay, int16_t& iHour, int16_t& iMinute, int16_t& iSecond);
    // -- templates, logos, fonts, imports
    int32_t ImportTemplate(const std::string& strTemplateName, const std::string& strFilename, bool bOverwriteTemplate, bool bOverwriteParameterSet, bool bOverwriteConfiguration, bool bOverwriteFonts, bool bOverwriteLogos);
    int32_t ImportTemplateText(const std::string& strTemplateName, const std::string& strFilename);
    int32_t CreateTemplate(const std::string& strTemplateName, const std::string& strParameterName, const std::string& strConfigurationName, bool bOverwrite);
    int32_t SetTemplateText(const std::string& strTemplateName, const std::string& strTemplateText);
    int32_t GetTemplateText(const std::string& strTemplateName, std::string& strTemplateText);
    int32_t AddTemplateText(const std::string& strTemplateName, const std::string& strTemplateText);
    int32_t SetActualTemplate(const std::string& strTemplateName);
    int32_t GetActualTemplate(std::string& strTemplateName);
    int32_t GetActualTemplateList(std::string& strTemplateName, std::string& strTemplateListName);
    // -- databases and the laser
    int32_t ConnectOnlineDB(const std::string& strLaserName = "");
    int32_t ConnectOfflineDB(const std::string& strDatabaseName);
    int32_t StartLaser();
    int32_t StopLaser();
    int16_t DirectMark();
    int32_t GetLaserStatus();
    // -- templates, logos, fonts, imports
    int32_t DeleteTemplate(const std::string& strTemplateName);
    int32_t DeleteLogo(const std::string& strLogoName);
    int32_t DeleteFont(const std::string& strFontName);
    // -- variables, clock, windows, preview
    int32_t ShowTemplateDlg();
    int32_t ShowMarkingDlg();
    // -- connection, switches, versions, trace
    int32_t VERSION(int16_t iVersion);
    // -- variables, clock, windows, preview
    int32_t SetVar(const std::string& strVarName, const std::string& strValue);
    int32_t SetVarPrompt(const std::string& strVarName, const std::string& strValue);
    int32_t SetVarListApply(int16_t iOnOffline, const std::string& strTemplateName);
    int32_t SetVarListClear();
    int32_t SetVarList(int16_t iType, const std::string& strVarName, std::string& strValue, int16_t iUnit = 0);
    int32_t SetVarDate(const std::string& strVarName, int16_t iValue, int16_t iUnit);
    int32_t SetVarTime(const std::string& strVarName, int16_t iValue, int16_t& iUnit);
    int32_t SetVarSerial(const std::string& strVarName, int32_t lValue);
    // -- databases and the laser
    bool WaitForLaserReady();
    // -- variables, clock, windows, preview
    int32_t SetWindowState(int16_t iWindowState);
    int32_t SetUIServiceMode(bool bServiceMode);
    int32_t ShowPreview(int16_t iPreviewState);
    int32_t SetPreviewSource(int16_t iPreviewSource);
    int32_t Center(double fCenterPosX = 0.0, double fCenterPosY = 0.0);
    int32_t SetCenter(double fCenterPosX = 0.0, double fCenterPosY = 0.0);
    // -- parameter sets, configurations, template adjust
    int32_t CreateParameterSet(const std::string& strParameterSetName, const std::string& strSourceParameterSetName = "Paper");
    int32_t SetParameterValue(const std::string& strParameterSetName, int16_t iParameterIndex, int16_t iParameterID, int32_t lParameterValue);
    // -- XML views (a DOM document travels as its serialised text)
    int32_t XML__GetRoot(std::string& oDOM);
    int32_t XML_GetRoot(std::string& strXML);
    int32_t XML_GetLaser(std::string& strXML);
    int32_t XML_GetTemplate(int16_t iOnOffline, const std::string& strTemplateName, std::string& strXML);
    int32_t XML_GetDatabase(int16_t iOnOffline, std::string& strXML);
    int32_t XML__GetDatabase(int16_t iOnOffline, std::string& oDOM);
    int32_t XML_GetParameterSet(int16_t iOnOffline, const std::string& strParameterSetName, std::string& strXML);
    int32_t XML_GetConfiguration(int16_t iOnOffline, const std::string& strConfigurationName, std::string& strXML);
    // -- reading objects
    int32_t ReadTemplate(int16_t iOnOffline, const std::string& strTemplateName);
    int32_t ReadParameterSet(int16_t iOnOffline, const std::string& strParameterSetName);
    int32_t ReadParameterValue(const std::string& strParameterSetName, int16_t iIndex, int16_t iParameterID);
    int32_t GetParameterValue(const std::string& strParameterSetName, int16_t iIndex, int16_t iParameterID);
    // -- parameter sets, configurations, template adjust
    int32_t DeleteParameterSet(const std::string& strParameterSetName);
    int32_t SetTemplateParameterSet(const std::string& strTemplateName, const std::string& strParameterSetName);
    int32_t GetTemplateParameterSet(const std::string& strTemplateName, std::string& strParameterSetName);
    int32_t CreateParameterIndex(const std::string& strParameterSetName, int16_t iSourceIndex);
    int32_t GetParameterIndex(const std::string& strParameterSetName);
    int32_t DeleteParameterIndex(const std::string& strParameterSetName);
    // -- editor geometry, marking times, drawing
    int32_t GroupSelectedObjects();
    int32_t GroupAllObjects();
    int32_t UngroupSelectedObjects();
    int32_t SetPosition(double dblX, double dblY);
    int32_t SetRotation(double dblAngle);
    int32_t SetRotationAF(double dblRotX, double dblRotY, double dblRotAngle);
    int32_t SetSize(double dblWidth, double dblHeight);
    int32_t GetGeometry(double& dblX, double& dblY, double& dblWidth, double& dblHeight, double& dblAngle);
    int32_t CreateLayer(const std::string& strTemplateName, const std::string& strLayerName);
    // -- parameter sets, configurations, template adjust
    int32_t SetSaveMode(int16_t ISaveMode);
    int32_t CreateConfiguration(const std::string& strConfigurationName);
    int32_t SetConfigurationValue(const std::string& strConfigurationName, int16_t iParameterID, int32_t lParameterValue);
    // -- reading objects
    int32_t GetConfigurationValue(const std::string& strConfigurationName, int16_t iParameterID);
    int32_t ReadConfiguration(int16_t iOnOffline, const std::string& strConfigurationName);
    // -- parameter sets, configurations, template adjust
    int32_t DeleteConfiguration(const std::string& strConfigurationName);
    int32_t SetTemplateConfiguration(const std::string& strTemplateName, const std::string& strConfigurationName);
    int32_t GetTemplateConfiguration(const std::string& strTemplateName, std::string& strConfigurationName);
    int32_t GetTemplateAdjust(const std::string& strTemplateName, double& dblX, double& dblY, double& dblAngle);
    int32_t SetTemplateAdjust(const std::string& strTemplateName, double dblX, double dblY, double dblAngle);
    int32_t SetTemplateAdjustEx(const std::string& strTemplateName, double dblX, double dblY, double dblAngle, double dblRotX, double dblRotY);
    // -- editor geometry, marking times, drawing
    int32_t GetMarkingTimeLaser(int32_t& lMarkingTime);
    int32_t GetMarkingTimeCalc(int32_t& lMarkingTime);
    int32_t GetTemplateGraphics(int16_t iOnOffline, std::string& strTemplateName, std::string& strSVG, int32_t lLLx = 0, int32_t lLLy = 0, int32_t lRUx = 0, int32_t lRUy = 0, const std::string& sMarkableCells = "");
    // -- the cached database model
    int32_t ReadDatabaseObjects(int16_t iOnOffline);
    int32_t ReadDatabaseObjectsShallow(int16_t iOnOffline);
    int32_t ReadLayerNames(int16_t iOnOffline, std::string& strTemplateName);
    // -- layers
    int32_t ReadLayers(int16_t iOnOffline, std::string& strTemplateName);
    // -- databases and the laser
    int32_t SaveDatabase(int16_t iOnOffline);
    int32_t SelectDatabase(int16_t iOnOffline);
    int32_t SelectDatabaseLight(int16_t iOnOffline);
    int32_t CreateDatabase(const std::string& strDatabaseName, bool bOverwrite, const std::string& strLaserName, const std::string& strHeadName, const std::string& strLensName);
    // -- templates, logos, fonts, imports
    int32_t RenameObject(int16_t iOnOffline, int16_t iObjectType, std::string& strOldName, std::string& strNewName);
    int32_t CopyObject(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName, bool bOverwrite);
    // -- the cached database model
    int32_t ReadVarList(int16_t iOnOffline, std::string& strTemplateName);
    // -- connection, switches, versions, trace
    int32_t GetVersion(int16_t iComponent, std::string& strVersion);
    // -- the cached database model
    int32_t GetObjectDependencyApply(int16_t iOnOffline, int16_t iObjectType, std::string& strObjectName);
    // -- connection, switches, versions, trace
    int32_t Closing();
    // -- editor geometry, marking times, drawing
    int32_t SetMarkableMatrixCells(int16_t iOnOffline, const std::string& strTemplateName, const std::string& strOrder);
    // -- connection, switches, versions, trace
    void Trace(std::string& strg);
    void TraceWindow(bool& bOnOff);

    // -- beyond the contract table: the server's layer and job-list commands. The layer
    // members work on the template on the server; a template the cache holds reads its layers
    // again after a change (that read's code is the result then).
    int32_t DeleteLayer(const std::string& strTemplateName, const std::string& strLayerName);
    int32_t RenameLayer(const std::string& strTemplateName, const std::string& strLayerName, const std::string& strNewName);
    // The layer's thirteen settings into the record (its name too; scripts by
    // GetLayerScriptCode); the record's flags are not touched.
    int32_t GetLayerAttributes(const std::string& strTemplateName, const std::string& strLayerName, LayerType& layer);
    // strSettings: "key:value" pairs of VSeq, MSeq, Visible, Print, Active, Locked, Repeat,
    // Delay, Color, Transparency, DefaultIndex ("Visible:0:Color:255").
    int32_t SetLayerAttributes(const std::string& strTemplateName, const std::string& strLayerName, const std::string& strSettings);
    int32_t GetNumberOfLayers(const std::string& strTemplateName, int32_t& lCount);
    // iSequence from 1 in the visible sequence.
    int32_t GetLayerByVisibleSequence(const std::string& strTemplateName, int16_t iSequence, std::string& strLayerName);
    // iStartStop 1 the start script, any other value the end script.
    int32_t GetLayerScriptCode(const std::string& strTemplateName, const std::string& strLayerName, int16_t iStartStop, std::string& strScriptText);
    int32_t SetLayerScriptCode(const std::string& strTemplateName, const std::string& strLayerName, int16_t iStartStop, const std::string& strScriptText);
    // A job list: "select code:template:..." in the order of the codes.
    int32_t GetTemplateList(const std::string& strListName, std::string& strEntries);
    int32_t SetTemplateList(const std::string& strListName, const std::string& strEntries);

private:
    friend struct CQuorvantixAccess;

    // One remote command by the command pattern: sends it, waits, maps the reply.
    int32_t Command(const std::string& command, std::initializer_list<std::string> arguments);
    int32_t ConnectCommon(const std::string& type, const std::string& host, const std::string& port, bool light);
    int32_t ReadActualDatabase(std::string& strDatabaseName, bool light);
    int32_t SelectDatabaseCommon(int16_t selector, bool light);
    int32_t AddCachedLogo(int16_t selector, const std::string& name);
    int32_t AddCachedFont(int16_t selector, const std::string& name);
    static int32_t CheckParameterID(int16_t id);

    // The cached model's look-ups (1-based indexes or negative codes).
    static int32_t CheckDatabaseSelector(int16_t selector);
    int32_t FindObject(int16_t selector, int16_t objectType, const std::string& name) const;
    int32_t FindObjectTyped(int16_t selector, int16_t objectType, const std::string& name) const;
    int32_t FindTemplateObject(int16_t selector, const std::string& name) const;
    int32_t FindFont(int16_t selector, const std::string& name) const;
    int32_t FindLogo(int16_t selector, const std::string& name) const;
    int32_t FindParameterSet(int16_t selector, const std::string& name) const;
    int32_t FindConfiguration(int16_t selector, const std::string& name) const;
    int32_t FindTemplate(int16_t selector, const std::string& templateName);
    int32_t FindLayer(int16_t selector, const std::string& templateName, const std::string& layerName);
    void LinkTemplates(int16_t selector);
    int32_t AppendParameterIndex(int16_t selector, const std::string& parameterSetName, int16_t source);
    int32_t ReadObjectNames(int16_t selector, bool full);
    int32_t ReadObjectContents(int16_t selector);
    // Puts the server on `selector`; the tracked server selection follows the answer.
    int32_t SelectOnServer(int16_t selector);
    DBType* Record(int16_t selector);
    const varType* FindVar(int16_t selector, const std::string& templateName, int16_t number, int32_t& code);
    // Layers, object reads and the server selection around them.
    LayerType* FindLayerRecord(int16_t selector, const std::string& templateName, const std::string& layerName,
                               int32_t& code);
    // ReadLayers of the template when the selected database's cache holds it; qxcOK else.
    int32_t RefreshCachedLayers(const std::string& templateName);
    void LogLayerSetting(const char* member, int16_t selector, const std::string& templateName,
                         const std::string& layerName, const std::string& value);
    int32_t ReadConfigurationValue(int16_t selector, const std::string& name, int16_t id);
    // Runs `read` with the server on `selector` (0 or 1) and puts it back afterwards, also when
    // the read fails or raises; nothing is sent when the server is known to be there.
    int32_t WithServerOn(int16_t selector, const std::function<int32_t()>& read);
    int32_t MinimizeWindow();
    int32_t MaximizeWindow();
    int32_t RestoreWindow();
    // XML views: the database view (with `partial`, the text built so far also on failure).
    int32_t DatabaseView(int16_t selector, std::string& xml, bool partial);
    int32_t ParameterSetView(int16_t selector, const std::string& name, std::string& xml);
    // The laser status decides; on success `laserXml` holds the sample description.
    int32_t AddLaserElement(std::string& laserXml);
    void PutTimeout(int32_t& field, int32_t value, const std::function<void(int32_t)>& apply);
    void HandleConnectionLost();
    void HandleXMLArrival();

    struct TemplateMemo {
        int16_t database = -1;
        std::string templateName;
        int16_t templateIndex = 0;
        std::string layerName;
        int16_t layerIndex = 0;
    };

    std::unique_ptr<CEngine> m_engine;
    std::array<DBType, 3> m_db;
    TemplateMemo m_memo;
    std::string m_strVarList;
    bool m_bDisconnectRequested = false;
    bool m_bDoTrace = false;
    bool m_bDoEvents = false;
    bool m_bTiming = false;
    int32_t m_iCommandTimeout = 10;
    int32_t m_iConnectTimeout = 30;
    int32_t m_iLaserConnectTimeout = 60;
    int32_t m_iLaserStatus = qxcLaserStatusUnknown;
    int16_t m_iOnOfflineDB = -1;
    // What the server has selected as far as its answers tell (-1 unknown); commands that name
    // no database work on it, so reloads and selections keep it on the client's choice.
    int16_t m_serverDB = -1;
    ObjectReader* m_reader = nullptr;  // stands in for the per-object reads when set
};

}  // namespace qx::client

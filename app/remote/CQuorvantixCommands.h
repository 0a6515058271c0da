#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/SyncEvent.h"

class CSysFontPool;

// The command executor the remote handlers call: the request record the operations fill
// for the windows that do the work, one virtual per operation, and the events the
// operations wait on. This folder holds only the record and the defaults (every operation
// answers qxcUndefinedError); the program installs the user interface's executor, which
// does the work on the user-interface thread (tests install stubs).
class CQuorvantixCommands {
public:
    // What a window target is: a MessageHub id (0: none).
    using WindowTarget = std::uint32_t;

    // Result codes: 0 is success; n travels as ":Error:n:", the client reports -20000 - n.
    enum Result : int {
        qxcOk = 0,
        qxcUndefinedError = 1,
        qxcCommandError = 2,
        qxcConnectionError = 3,
        qxcTemplateAlreadyExists = 4,
        qxcParameterSetNotFound = 5,
        qxcConfigurationNotFound = 6,
        qxcTemplateNotFound = 7,
        qxcDatabaseNotFound = 8,
        qxcLogoNotFound = 9,
        qxcFontNotFound = 10,
        qxcUnknownCommand = 11,
        qxcUnknownVersion = 12,
        qxcCantDeleteActualTemplate = 13,
        qxcTypeError = 14,
        qxcVarNotFound = 15,
        qxcWrongValue = 16,
        qxcFileOpenError = 17,
        qxcFontInUse = 18,
        qxcLogoInUse = 19,
        qxcFontImportError = 20,
        qxcInvalidLaserName = 21,
        qxcTemplateTextError = 22,
        qxcPromptOnceError = 23,
        qxcLayerAlreadyExistsError = 24,
        qxcLayerNotFoundError = 25,
        qxcLayerInUseError = 26,
        qxcParameterSetInUseError = 27,
        qxcTemplateInUseError = 28,
        qxcCantDeleteDefaultParameterSetError = 29,
        qxcUnknownPropertyError = 30,
        qxcParemeterIndexNotFoundError = 31,
        qxcCantDeleteDefaultFontError = 32,
        qxcCantAddIndexError = 33,
        qxcCantDeleteIndexError = 34,
        qxcObjectSelectionError = 35,
        qxcObjectSizeError = 36,
        qxcObjectRotationError = 37,
        qxcObjectPositionError = 38,
        qxcKeySwitchNotOpenError = 39,
        qxcCantDeleteDefaultConfiguration = 40,
        qxcConfigurationInUse = 41,
        qxcDatabaseWriteError = 42,
        qxcUnknownLensName = 43,
        qxcUnknownHeadName = 44,
        qxcUnknownLaserName = 45,
        qxcDatabaseExistsError = 46,
        qxcObjectNotFoundError = 47,
        qxcObjectExistsError = 48,
        qxcUnknownObjectType = 49,
        qxcWrongObjectNumber = 50,
        qxcUnknownComponent = 51,
        qxcCantCreateFile = 52,
        qxcWrongFileName = 53,
        qxcUnknownLayerName = 54,
        qxcLaserStartNotAllowed = 55,
        qxcDBObjectNotFound = 56,
        qxcDBObjectAlreadyExists = 57,
        qxcImportError = 58,
        qxcQXUIServiceMode = 59,
        qxcInvalidName = 60,
        qxcCantSetActualTemplate = 61,
    };
    // The names older callers use.
    static constexpr int kDone = qxcOk;
    static constexpr int kNoDatabase = qxcConnectionError;

    // How long StartLaser and DirectMarking wait for the first laser state after the start.
    static constexpr std::chrono::milliseconds kLaserStateWait{2000};

    CQuorvantixCommands();
    CQuorvantixCommands(const CQuorvantixCommands&) = delete;
    CQuorvantixCommands& operator=(const CQuorvantixCommands&) = delete;
    // Deletes m_pFontPool.
    virtual ~CQuorvantixCommands();

    // --- the installed executor ------------------------------------------------------------
    // The installed executor, never null (a default that answers 1 while none is).
    static CQuorvantixCommands* GetInstance();
    // Installs an executor the caller keeps; null installs the default again.
    static void SetInstance(CQuorvantixCommands* executor);
    // Installs an executor that ReleaseInstance deletes.
    static void SetInstance(std::unique_ptr<CQuorvantixCommands> executor);
    // Uninstalls the executor, deleting it when it was handed over (the exit path).
    static void ReleaseInstance();
    // Whether this is the default that stands in while none is installed.
    bool IsDefault() const;

    // --- session and thread hooks ----------------------------------------------------------
    // Gives the main window back to the user (after a remote "MinimizeWnd").
    virtual void EnableMainWindow() {}
    // Waits for the event at most timeout; true when it let the caller through. The user interface's executor serves the server thread's
    // hand-overs meanwhile when the caller is the user-interface thread.
    virtual bool WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);
    // WaitServing that ends early (false) once waits are cancelled; milliseconds::max()
    // waits without limit.
    bool WaitFor(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout);
    // The server is being stopped: waits for the laser state and the direct-marking
    // gate end now and until ResumeWaits.
    void CancelWaits();
    void ResumeWaits();
    bool AreWaitsCancelled() const { return m_bWaitsCancelled.load(); }

    // --- laser-state event ---------------------------------------------------------------------
    // Sets the laser-state event; the production panel calls it on every laser state text.
    void SignalLaserState() { m_LaserStateEvent.Set(); }
    qx::platform::SyncEvent& GetLaserStateEvent() { return m_LaserStateEvent; }

    // --- windows, laser and controller clock ------------------------------------------------------
    virtual int MaximizeWnd() { return qxcUndefinedError; }
    virtual int MinimizeWnd() { return qxcUndefinedError; }
    virtual int RestoreWnd() { return qxcUndefinedError; }
    virtual int ShowTemplateDlg() { return qxcUndefinedError; }
    virtual int ShowMarkingDlg() { return qxcUndefinedError; }
    virtual int ShowPreview(bool /*show*/) { return qxcUndefinedError; }
    // No result: the command always succeeds.
    virtual void SetPreviewSource(int /*source*/) {}
    // The flag is on unless the text is exactly "0".
    virtual int UIServiceMode(const std::string& /*flag*/) { return qxcUndefinedError; }
    virtual int GetLaserStatus(int& /*state*/) { return qxcUndefinedError; }
    virtual int StartLaser() { return qxcUndefinedError; }
    virtual int StopLaser() { return qxcUndefinedError; }
    virtual int DirectMarking() { return qxcUndefinedError; }
    virtual int GetLaserDateTime(int& /*year*/, int& /*month*/, int& /*day*/, int& /*hour*/, int& /*minute*/,
                                 int& /*second*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLaserDate(int /*year*/, int /*month*/, int /*day*/) { return qxcUndefinedError; }
    virtual int SetLaserTime(int /*hour*/, int /*minute*/, int /*second*/) { return qxcUndefinedError; }

    // --- XML documents ------------------------------------------------------------------------------
    // Hands the document to the main window; the document it gives back replaces it.
    virtual int ExecuteXml(std::string& /*document*/) { return qxcUndefinedError; }

    // --- templates and job variables --------------------------------------------------------------
    virtual int SetActualTemplate(const std::string& /*name*/) { return qxcUndefinedError; }
    virtual int SetExternText(const std::string& /*variable*/, const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetSerial(const std::string& /*variable*/, const std::string& /*value*/) { return qxcUndefinedError; }

    // --- databases ------------------------------------------------------------------------------
    // Sides are "online", "offline" or "actual"; component names empty for none.
    virtual int ConnectOnlineDB(const std::string& /*connection*/) { return qxcUndefinedError; }
    virtual int ConnectOfflineDB(const std::string& /*path*/) { return qxcUndefinedError; }
    virtual int SelectDatabase(const std::string& /*side*/) { return qxcUndefinedError; }
    virtual int SaveDatabase(const std::string& /*side*/) { return qxcUndefinedError; }
    virtual int CreateDatabase(const std::string& /*path*/, int /*overwrite*/, const std::string& /*laser*/,
                               const std::string& /*head*/, const std::string& /*lens*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetDBName(std::string& /*text*/) { return qxcUndefinedError; }

    // --- jobs and template text ----------------------------------------------------------------
    virtual int CreateTemplate(const std::string& /*name*/, const std::string& /*parameterSet*/,
                               const std::string& /*configuration*/, int /*mode*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetActualTemplateName(std::string& /*text*/) { return qxcUndefinedError; }
    virtual int DeleteTemplate(const std::string& /*name*/) { return qxcUndefinedError; }
    // The text is a view into the received request: copy what is kept.
    virtual int SetTemplateText(const std::string& /*name*/, std::string_view /*text*/, int /*append*/,
                                int /*normalise*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetTemplateText(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }

    // --- database objects ------------------------------------------------------------------------
    // Categories "Job", "Logo", "Font", "PSet", "Product" ("Template" for import and export).
    virtual int GetObjectNames(const std::string& /*side*/, const std::string& /*category*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    virtual int DeleteDbObject(const std::string& /*category*/, const std::string& /*name*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportDBObject(const std::string& /*name*/, const std::string& /*category*/, int /*overwrite*/,
                               const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ExportDBObject(const std::string& /*name*/, const std::string& /*category*/, int /*overwrite*/,
                               const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportTemplate(const std::string& /*name*/, int /*replace*/, int /*option1*/, int /*option2*/,
                               int /*option3*/, int /*option4*/, const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    // Sides "online", "offline", "actual"; categories as GetObjectNames's.
    virtual int RenameObject(const std::string& /*side*/, const std::string& /*category*/,
                             const std::string& /*oldName*/, const std::string& /*newName*/)
    {
        return qxcUndefinedError;
    }
    // Copies the object of the side's database into the other side's.
    virtual int CopyObject(const std::string& /*side*/, const std::string& /*category*/, const std::string& /*name*/,
                           int /*overwrite*/)
    {
        return qxcUndefinedError;
    }
    // "count:name:name..." of the templates that use the object.
    virtual int GetObjectDependency(const std::string& /*side*/, const std::string& /*category*/,
                                    const std::string& /*name*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // A job list: "count:select code:template:..." in the order of the codes.
    virtual int GetTemplateList(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int SetTemplateList(const std::string& /*name*/, const std::string& /*entries*/)
    {
        return qxcUndefinedError;
    }

    // --- file imports ------------------------------------------------------------------------------
    // `options` are the converter options the command layer checked (ConverterOptions);
    // density -1 keeps the parameter file's density.
    virtual int ImportAi(const std::string& /*name*/, const std::string& /*options*/, const std::string& /*path*/,
                         int /*density*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportLogoFile(const std::string& /*name*/, const std::string& /*path*/) { return qxcUndefinedError; }
    virtual int ImportBmp(const std::string& /*name*/, const std::string& /*path*/, const std::string& /*intensity*/,
                          const std::string& /*mode*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportGif(const std::string& /*name*/, const std::string& /*path*/, const std::string& /*intensity*/,
                          const std::string& /*mode*/)
    {
        return qxcUndefinedError;
    }
    // Empty style and glyph set become "Regular" and "All glyphs", written back.
    virtual int ImportTTF(const std::string& /*name*/, const std::string& /*path*/, std::string& /*style*/,
                          std::string& /*glyphSet*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportTrace(const std::string& /*name*/, const std::string& /*options*/, const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportSVG(const std::string& /*name*/, const std::string& /*path*/) { return qxcUndefinedError; }

    // --- parameter sets and product configurations ------------------------------------------
    virtual int SetParameterSet(const std::string& /*templateName*/, const std::string& /*setName*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterSet(const std::string& /*templateName*/, std::string& /*setName*/)
    {
        return qxcUndefinedError;
    }
    virtual int CreateParameterSet(const std::string& /*name*/, const std::string& /*source*/)
    {
        return qxcUndefinedError;
    }
    virtual int EditParameterSet(const std::string& /*name*/, int /*index*/, const std::string& /*parameter*/,
                                 const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterValue(const std::string& /*name*/, const std::string& /*index*/,
                                  const std::string& /*parameter*/, std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterSetValues(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int AddIndexLevel(const std::string& /*name*/, int /*copyFrom*/) { return qxcUndefinedError; }
    virtual int DeleteIndexLevel(const std::string& /*name*/) { return qxcUndefinedError; }
    virtual int GetNumberIndexLevels(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int CreateProductConfiguration(const std::string& /*name*/) { return qxcUndefinedError; }
    virtual int EditProductConfiguration(const std::string& /*name*/, const std::string& /*parameter*/,
                                         const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetProductConfiguration(const std::string& /*templateName*/, const std::string& /*configuration*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetProductConfiguration(const std::string& /*templateName*/, std::string& /*configuration*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetProductConfigurationValue(const std::string& /*name*/, const std::string& /*parameter*/,
                                             std::string& /*value*/)
    {
        return qxcUndefinedError;
    }

    // --- the layout editor's template, its components and layers --------------------------------
    // Millimetres.
    virtual int CenterXY(float /*x*/, float /*y*/) { return qxcUndefinedError; }
    virtual int GroupSelectedComps() { return qxcUndefinedError; }
    virtual int GroupAllComps() { return qxcUndefinedError; }
    virtual int UnGroupComps() { return qxcUndefinedError; }
    // Layout units (1/10000 mm); rotation in tenths of a degree.
    virtual int SetCompPosition(std::int32_t /*x*/, std::int32_t /*y*/) { return qxcUndefinedError; }
    virtual int SetCompRotation(std::int32_t /*tenths*/) { return qxcUndefinedError; }
    virtual int SetCompSize(std::int32_t /*width*/, std::int32_t /*height*/) { return qxcUndefinedError; }
    virtual int GetCompProps(std::int32_t& /*left*/, std::int32_t& /*top*/, std::int32_t& /*width*/,
                             std::int32_t& /*height*/, std::int32_t& /*rotation*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetLayerNames(const std::string& /*templateName*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int GetLayers(const std::string& /*templateName*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int SetLayerRepeat(const std::string& /*templateName*/, const std::string& /*layer*/, int /*count*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerDelay(const std::string& /*templateName*/, const std::string& /*layer*/, int /*delay*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetIndexLevelForLayer(const std::string& /*templateName*/, const std::string& /*layer*/, int /*level*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerLocked(const std::string& /*templateName*/, const std::string& /*layer*/, bool /*locked*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerPrint(const std::string& /*templateName*/, const std::string& /*layer*/, bool /*print*/)
    {
        return qxcUndefinedError;
    }
    // The flag as received, "0" or "1".
    virtual int SaveMode(const std::string& /*mode*/) { return qxcUndefinedError; }
    virtual int CreateLayer(const std::string& /*templateName*/, const std::string& /*layer*/)
    {
        return qxcUndefinedError;
    }
    virtual int DeleteLayer(const std::string& /*templateName*/, const std::string& /*layer*/)
    {
        return qxcUndefinedError;
    }
    virtual int RenameLayer(const std::string& /*templateName*/, const std::string& /*layer*/,
                            const std::string& /*newName*/)
    {
        return qxcUndefinedError;
    }
    // The thirteen settings, ':'-separated: repeat, delay, start and end script lengths,
    // visible and marking sequence, visible, print, colour, transparency, active, locked,
    // default index.
    virtual int GetLayerAttributes(const std::string& /*templateName*/, const std::string& /*layer*/,
                                   std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // "key:value:..." of the settings to change.
    virtual int SetLayerAttributes(const std::string& /*templateName*/, const std::string& /*layer*/,
                                   const std::string& /*pairs*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetNumberOfLayers(const std::string& /*templateName*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // The layer at that place (from 1) of the visible sequence.
    virtual int GetLayerByVisibleSequence(const std::string& /*templateName*/, int /*place*/, std::string& /*name*/)
    {
        return qxcUndefinedError;
    }
    // Script 1 is the start script, 2 the end script.
    virtual int GetLayerScriptCode(const std::string& /*templateName*/, const std::string& /*layer*/, int /*script*/,
                                   std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetLayerScriptCode(const std::string& /*templateName*/, const std::string& /*layer*/, int /*script*/,
                                   const std::string& /*text*/)
    {
        return qxcUndefinedError;
    }

    // --- job data, marking times and graphics ---------------------------------------------------
    virtual int SetDate(const std::string& /*variable*/, const std::string& /*unit*/, const std::string& /*amount*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetTime(const std::string& /*variable*/, const std::string& /*unit*/, const std::string& /*amount*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetVarList(const std::string& /*side*/, const std::string& /*job*/, const std::string& /*list*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetVarList(const std::string& /*side*/, const std::string& /*job*/, std::string& /*list*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetMarkableMatrixCells(const std::string& /*side*/, const std::string& /*job*/,
                                       const std::string& /*flags*/)
    {
        return qxcUndefinedError;
    }
    // The area to draw in (all 0: the job's own scale) and the cell flags (empty: all).
    virtual int GetGraphics(const std::string& /*side*/, const std::string& /*job*/, std::string& /*svg*/,
                            int /*left*/, int /*top*/, int /*width*/, int /*height*/, const std::string& /*flags*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetTemplateAdjust(const std::string& /*job*/, int /*x*/, int /*y*/, int /*rotation*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetTemplateAdjust(const std::string& /*job*/, std::string& /*text*/) { return qxcUndefinedError; }
    // The job panel's side of 1330 and 1331: the request it applies, the values it reports.
    void GetTemplateAdjustRequest(std::string& job, int& x, int& y, int& rotation) const
    {
        job = m_strOrderName, x = m_nAdjustX, y = m_nAdjustY, rotation = m_nAdjustRotation;
    }
    void SetTemplateAdjustResult(int x, int y, int rotation)
    {
        m_nAdjustX = x, m_nAdjustY = y, m_nAdjustRotation = rotation;
    }
    virtual int GetMarkingTimeLaser(std::string& /*text*/) { return qxcUndefinedError; }
    virtual int GetMarkingTimeCalc(std::string& /*text*/) { return qxcUndefinedError; }

    // --- the request record: written by an operation, read by the window's handler -------------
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
    // The system-font pool of GetGraphics on a file database: made on first use, owned.
    CSysFontPool* m_pFontPool = nullptr;
    std::uint8_t m_bLayerLocked = 0;
    std::uint8_t m_bLayerPrint = 0;

private:
    qx::platform::SyncEvent m_LaserStateEvent{qx::platform::SyncEvent::Mode::AutoReset, false};
    std::atomic<bool> m_bWaitsCancelled{false};
};

// Registers the handlers of the window, laser, controller-clock and "XML" commands with
// CommandV1::RegisterHandler; the program calls it before the server starts serving.
void RegisterWindowLaserCommands();

// Registers the handlers of the database, template, database-object and file-import
// commands; the program calls it with RegisterWindowLaserCommands.
void RegisterDatabaseCommands();
// Registers the parameter-set, configuration, layout, layer, job-data and graphics handlers.
void RegisterParameterLayoutCommands();

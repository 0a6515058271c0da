#pragma once
#include <initializer_list>
#include <QMetaObject>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/RemoteSettings.h"
#include "app/remoteexec/CQuorvantixSetCommands.h"

class CPerDatabase;
class CQxConfig;
class CLayoutEditGraphDialog;
namespace qx::shell {
class IMainWindow;
}
class QWidget;
namespace qx::shell {
class CActiveConnectionControl;
class IOperatorPanel;
}

// The program's command executor. Every operation is handed whole to the user-interface
// thread (one MessageHub::RunOnUiThread; directly when the caller is that thread): there
// it reads the database, the database client and the controller link, checks the
// window it addresses and sends it the message. The waits that follow a start (laser
// state, direct-marking gate) run on the caller's thread, serving hand-overs when that
// is the user-interface thread. A hand-over that did not run (the application ends) or
// an operation that threw answers qxcUndefinedError.
class CQuorvantixUICommands : public CQuorvantixSetCommands {
public:
    explicit CQuorvantixUICommands(const qx::remote::RemoteSettings& settings = {});
    ~CQuorvantixUICommands() override;

    // Takes the main window and makes its panels window targets (the main window's
    // initialisation, user-interface thread); the targets go with the window.
    void Attach(qx::shell::IMainWindow* mainWindow);
    void Detach();

    // Runs the operation on the user-interface thread and returns its result;
    // qxcUndefinedError when it did not run or threw.
    int HandOver(const std::function<int()>& operation);
    bool WaitServing(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout) override;

    void EnableMainWindow() override;

    // --- windows ---------------------------------------------------------------------------
    int MaximizeWnd() override;
    int MinimizeWnd() override;
    int RestoreWnd() override;
    int ShowTemplateDlg() override;
    int ShowMarkingDlg() override;
    int ShowPreview(bool show) override;
    void SetPreviewSource(int source) override;
    int UIServiceMode(const std::string& flag) override;

    // --- laser -------------------------------------------------------------------------------
    int GetLaserStatus(int& state) override;
    int StartLaser() override;
    int StopLaser() override;
    int DirectMarking() override;

    // --- controller clock ------------------------------------------------------------------
    int GetLaserDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) override;
    int SetLaserDate(int year, int month, int day) override;
    int SetLaserTime(int hour, int minute, int second) override;

    int ExecuteXml(std::string& document) override;

    // --- databases, jobs and database objects (CQuorvantixUICommandsDatabase.cpp) ------------
    int ConnectOnlineDB(const std::string& connection) override;
    int ConnectOfflineDB(const std::string& path) override;
    int SelectDatabase(const std::string& side) override;
    int SaveDatabase(const std::string& side) override;
    int CreateDatabase(const std::string& path, int overwrite, const std::string& laser, const std::string& head,
                       const std::string& lens) override;
    int GetDBName(std::string& text) override;
    int CreateTemplate(const std::string& name, const std::string& parameterSet, const std::string& configuration,
                       int mode) override;
    int SetActualTemplate(const std::string& name) override;
    int GetActualTemplateName(std::string& text) override;
    int DeleteTemplate(const std::string& name) override;
    int SetTemplateText(const std::string& name, std::string_view text, int append, int normalise) override;
    int GetTemplateText(const std::string& name, std::string& text) override;
    int GetObjectNames(const std::string& side, const std::string& category, std::string& text) override;
    int DeleteDbObject(const std::string& category, const std::string& name) override;
    int ImportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override;
    int ExportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override;
    int ImportTemplate(const std::string& name, int replace, int option1, int option2, int option3, int option4,
                       const std::string& path) override;
    int RenameObject(const std::string& side, const std::string& category, const std::string& oldName,
                     const std::string& newName) override;
    int CopyObject(const std::string& side, const std::string& category, const std::string& name,
                   int overwrite) override;
    int GetObjectDependency(const std::string& side, const std::string& category, const std::string& name,
                            std::string& text) override;
    int GetTemplateList(const std::string& name, std::string& text) override;
    int SetTemplateList(const std::string& name, const std::string& entries) override;

    // --- file imports (CQuorvantixUICommandsImports.cpp) ------------------------------------
    int ImportAi(const std::string& name, const std::string& options, const std::string& path, int density) override;
    int ImportLogoFile(const std::string& name, const std::string& path) override;
    int ImportBmp(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override;
    int ImportGif(const std::string& name, const std::string& path, const std::string& intensity,
                  const std::string& mode) override;
    int ImportTTF(const std::string& name, const std::string& path, std::string& style,
                  std::string& glyphSet) override;
    int ImportTrace(const std::string& name, const std::string& options, const std::string& path) override;
    int ImportSVG(const std::string& name, const std::string& path) override;
    // Sets the density element of "ImportParameter.xml" in the folder (see the .cpp);
    // false when the file is missing, lacks the tags or cannot be replaced.
    static bool WriteImportParameter(const std::string& directory, int density);
    // The index of a glyph-set name in the code-range table, case-insensitive; unknown
    // names select Basic Latin.
    static int GlyphSetIndex(const std::string& name);
    // An uncompressed 24-bit BMP copy of an image file in the folder; the copy's path, or
    // empty when the file cannot be loaded or the copy not written.
    static std::string CopyBitmapToFolder(const std::string& path, const std::string& folder);
    // --- layout editor and job data (CQuorvantixUICommandsJobData.cpp) ---------------------
    int CenterXY(float x, float y) override;
    int SetCompPosition(std::int32_t x, std::int32_t y) override;
    int SetCompSize(std::int32_t width, std::int32_t height) override;
    int SetCompRotation(std::int32_t tenths) override;
    int SaveMode(const std::string& mode) override;
    int GroupSelectedComps() override;
    int GroupAllComps() override;
    int UnGroupComps() override;
    int GetCompProps(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height,
                     std::int32_t& rotation) override;
    int SetDate(const std::string& variable, const std::string& unit, const std::string& amount) override;
    int SetTime(const std::string& variable, const std::string& unit, const std::string& amount) override;
    int SetSerial(const std::string& variable, const std::string& value) override;
    int SetExternText(const std::string& variable, const std::string& value) override;
    int SetVarList(const std::string& side, const std::string& job, const std::string& list) override;
    int GetVarList(const std::string& side, const std::string& job, std::string& list) override;
    int GetMarkingTimeLaser(std::string& text) override;
    int SetTemplateAdjust(const std::string& job, int x, int y, int rotation) override;
    int GetTemplateAdjust(const std::string& job, std::string& text) override;
    int GetLayerNames(const std::string& job, std::string& text) override;
    int GetLayers(const std::string& job, std::string& text) override;
    int SetLayerRepeat(const std::string& job, const std::string& layer, int count) override;
    int SetLayerDelay(const std::string& job, const std::string& layer, int delay) override;
    int SetLayerLocked(const std::string& job, const std::string& layer, bool locked) override;
    int SetLayerPrint(const std::string& job, const std::string& layer, bool print) override;
    int SetIndexLevelForLayer(const std::string& job, const std::string& layer, int level) override;
    int CreateLayer(const std::string& job, const std::string& layer) override;
    int DeleteLayer(const std::string& job, const std::string& layer) override;
    int RenameLayer(const std::string& job, const std::string& layer, const std::string& newName) override;
    int GetLayerAttributes(const std::string& job, const std::string& layer, std::string& text) override;
    int SetLayerAttributes(const std::string& job, const std::string& layer, const std::string& pairs) override;
    int GetNumberOfLayers(const std::string& job, std::string& text) override;
    int GetLayerByVisibleSequence(const std::string& job, int place, std::string& name) override;
    int GetLayerScriptCode(const std::string& job, const std::string& layer, int script, std::string& text) override;
    int SetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                           const std::string& text) override;
    int SetMarkableMatrixCells(const std::string& side, const std::string& job, const std::string& flags) override;
    int GetMarkingTimeCalc(std::string& text) override;
    int GetGraphics(const std::string& side, const std::string& job, std::string& svg, int left, int top, int width,
                    int height, const std::string& flags) override;

    // --- tests the operations share (user-interface thread) ------------------------------
    // The job is the controller's actual job: the selected database is the controller's
    // and the names are equal (case-sensitive).
    bool IsActualJob(const std::string& job);
    // The laser preview shows the editor and follows its changes.
    bool IsEditorPreview();

    // How long DirectMarking waits for the run before it.
    void SetDirectMarkingWait(std::chrono::milliseconds wait) { m_DirectMarkingWait = wait; }

    // Laser preview sources.
    static constexpr int kPreviewSourceLaser = 0;
    static constexpr int kPreviewSourceEditor = 1;

protected:
    // What the operations use, always on the user-interface thread; tests replace them.
    virtual CPerDatabase* GetDatabase();
    virtual bool IsDatabaseOnline();
    virtual std::string GetActualJobName();
    // The main window's second connection control; null when there is none.
    virtual qx::shell::CActiveConnectionControl* GetConnectionControl();
    virtual bool IsLaserOperable();
    // The controller allows starting over the network (the production panel's flag).
    virtual bool IsEthernetStartAllowed();
    virtual bool HasLaserPreview();
    virtual int GetPreviewSource();
    virtual QWidget* GetMainWindow();
    virtual qx::platform::SyncEvent* GetDirectMarkingGate();
    // The configuration whose service mode the window operations obey.
    virtual CQxConfig* GetConfig();
    // What the parameter-set and configuration operations reach (the database client, the
    // laser status, the refreshes).
    virtual qx::remote::IParameterSetServices& GetSetServices();
    // The job the operator panel shows.
    std::string GetShownJobName();
    // The main window's operator page; null before there is one.
    virtual qx::shell::IOperatorPanel* GetOperatorPanel();

    // What the database and import operations use (the file manager's services); tests
    // replace them. The stores go through the file manager panel's import and fail
    // without the panel.
    virtual bool IsFileDatabase();
    virtual std::string GetDatabaseDisplayName();
    // The profile's last controller connection ("LastSelection", "ConnectionRight").
    virtual std::string GetLastConnectionName();
    // Selects the controller connection in the file manager's list; false when unknown.
    virtual bool SelectConnection(const std::string& name);
    // Converts (the vector converter with options; empty for its defaults) and stores the
    // file as a logo.
    virtual bool StoreLogo(const std::string& name, const std::string& path, const std::string& options);
    virtual bool StoreScaledBitmap(const std::string& name, const std::string& path, int intensity,
                                   const std::string& mode);
    virtual bool StoreGif(const std::string& name, const std::string& path, int intensity, const std::string& mode);
    virtual bool StoreTrueTypeFont(const std::string& name, const std::string& path, const std::string& style,
                                   const std::string& glyphSet);
    // The converter run of a trace (RunImportConverterScript): outName below the temporary
    // folder; 0 and path replaced by the output on success.
    virtual int RunTraceConverter(std::string& path, const std::string& outName, const std::string& options);
    // Stores the SVG drawing as a logo, placed as the file gives it: 0, or the importer's text
    // number of what went wrong.
    virtual int StoreSvgLogo(const std::string& name, const std::string& path);
    // Stores a job map (select code and job pairs) in the selected database.
    virtual bool StoreJobMap(const std::string& name, const std::vector<std::pair<int, std::string>>& entries);
    // The database client's actual job.
    virtual void SetActualJobName(const std::string& name);
    // The operator panel's actual job (the controller's database is selected).
    virtual void SetOperatorActualJob(const std::string& name);
    qx::shell::IMainWindow* GetMainWindowDlg() const { return m_pMainWindow; }

    // A message to a window target; none when the target does not exist.
    std::optional<std::intptr_t> SendTo(WindowTarget target, unsigned msg, std::uintptr_t wParam = 0,
                                        std::intptr_t lParam = 0);
    // qxcConnectionError unless the controller link is connected.
    int CheckConnected();
    // The job-variable message to the operator panel and its refreshes.
    int SendJobVariable(unsigned msg, bool checkConnection, const std::string& variable, const std::string& value,
                        const std::string* unit);
    // qxcConnectionError without a database, qxcTemplateNotFound without the job.
    int CheckJob(const std::string& job);
    // A layer message to the layout editor for the job and the preview refresh after it.
    int SendLayerChange(unsigned msg, const std::string& job, const std::string& layer,
                        const std::function<void()>& store);
    // One text exchange with the controller; false without an answer.
    bool AskController(const std::string& request, std::string& answer);
    // The main window's layout editor panel; null without one.
    CLayoutEditGraphDialog* GetEditorPanel() const;
    // Editor commands to the panel's controller, then its store (1325) and that result.
    int RunEditorCommands(std::initializer_list<int> commands);

private:
    // ImportDBObject and ExportDBObject: the record, the message, the refresh.
    int TransferObject(unsigned msg, const std::string& name, const std::string& category, int overwrite,
                       const std::string& path);
    bool InServiceMode();
    int ShowMainWindow(bool serviceModeRefuses, const std::function<void(QWidget&)>& show);
    // The controller clock, or none when its answer does not parse.
    std::optional<std::array<int, 6>> ReadControllerClock();
    int SetControllerClock(const std::array<int, 6>& clock);

    class SetServices;
    // The parameter-set operations run whole on the user-interface thread.
    int RunSetOperation(const SetOperation& operation) override;

    std::shared_ptr<SetServices> m_pSetServices;
    qx::shell::IMainWindow* m_pMainWindow = nullptr;
    QMetaObject::Connection m_MainWindowGone;
    std::chrono::milliseconds m_DirectMarkingWait;
};

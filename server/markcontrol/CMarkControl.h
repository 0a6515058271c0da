#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/devices/CInfoDC.h"
#include "server/connection/PControl.h"
#include "server/markview/CMarkView.h"

class CActiveMarkControl;
class CDbObjectHolder;
class CDirectMarkChannel;
class COrder;
class CParameterSet;
class CParseContext;
class CPerDatabase;
class CProductConf;
class CTemplate;
struct CTransMatrix;
class PHead;
class PPersistent;
struct DirectMarkClock;

// The mark control's work on its connection: drawing jobs between Begin and End,
// each measured by a dry-run device and sent to the view, to the controller's direct
// marking, or to both; the sequence of job numbers; the parse state carried from job
// to job; position and matrix-cell messages; the property tables.
//
// Job results: a positive number is the job's number, 0 means not begun, not bound or
// nothing to do, -1 a failed job (the reason in "LastError" where one is known).
class CMarkControl : public PControl, public IMarkViewOwner {
public:
    static constexpr const char* kDirectJobName = "DirectTemplate";
    static constexpr float kDefaultMaxZoom = 100.0f;

    // owner may be null: the control then has no window.
    explicit CMarkControl(CActiveMarkControl* owner = nullptr);
    ~CMarkControl() override;

    // Binds like every control; a successful bind also resets the running parse context
    // for the connection's database. The selected configuration and set are dropped.
    bool SetConnection(CActiveConnection* connection);
    bool SetConnection(qx::Dispatch* connectionControl);
    // Refused while begun; shows or hides the window in either case.
    bool SetOutput(bool view, bool directMark);
    bool Begin();
    void End();

    long Draw(const std::string& command, const std::string& param);
    long DrawDbEntry(const std::string& category, const std::string& name, bool updateVariables);
    // The holder of an ActiveDbObject (server/dbobject) or anything else (then -1).
    long DrawDbObject(qx::Dispatch* object);
    long NewPolygon(long count, double x, double y);
    bool AddPoint(double x, double y);
    // Accepted and ignored.
    long Graylevel(long) { return 0; }

    bool SetProperty(const std::string& name, const std::string& value);
    // An unknown name leaves the value unchanged.
    bool GetProperty(const std::string& name, std::string& value);

    void SetPosition(long x, long y, double angle, double scaleX, double scaleY);
    bool GetPosition(std::string& value);
    void SetJobPosition(long x, long y, double angle, double scaleX, double scaleY, const std::string& name);
    void SetMarkableMatrixCells(const std::string& templateName, const std::string& order);

    // --- state the view and the tests read -----------------------------------------
    CActiveMarkControl* GetOwner() const { return m_pOwner; }
    bool IsBegun() const { return m_bBegun; }
    bool IsViewOutput() const override { return m_bView; }
    bool IsDirectOutput() const { return m_bDirectMark; }
    long GetSequenceCounter() const { return m_iSequence; }
    const std::string& GetLastError() const { return m_lastError; }
    float GetMaxZoom() const override { return m_fMaxZoom; }
    const CParameterSet* GetViewParameterSet() const override;
    void SetMaxZoom(float zoom) { m_fMaxZoom = zoom; }
    bool IsFitFirst() const { return m_bFitFirst; }
    // The selected set, dropped first when it no longer belongs to the database.
    CParameterSet* GetCheckedParameterSet();
    CParameterSet* GetParameterSet() const { return m_pParameterSet; }
    CProductConf* GetProductConf() const { return m_pProductConf; }
    CParseContext* GetParseContext() const { return m_pContext.get(); }
    const CInfoDC& GetInfoDevice() const { return m_Info; }
    // The template text of the polygon being built (or last built).
    const std::string& GetPolygonText() const { return m_polygonText; }
    CDirectMarkChannel& GetChannel() { return *m_pChannel; }
    CMarkView& GetView() { return *m_pView; }
    // Time for the direct-marking channel's waits (tests put in their own).
    void SetChannelClock(DirectMarkClock clock);

    // Reads the variable list of the named job from the controller into the
    // connection's variable store; false when the list cannot be read.
    bool UpdateVariables(const std::string& job);

private:
    // The connection's database, or null.
    CPerDatabase* Database() const;
    // Sends the object to the outputs; false on the first that fails.
    bool Output(PPersistent* object, std::int64_t markingTime);
    // The marking head for a job: from the configuration on a database connection, else
    // from the controller (with the configuration's head as fallback when asked).
    PHead* FindHead(bool fallBack, bool& notConnected) const;
    // After a bind: a bound control gets a fresh running context; the selections go.
    bool Bound(bool bound);
    // Parses the template with the running context, measures and outputs it; the job's
    // number or -1. The context moves on only when the job succeeds.
    long DrawTemplateJob(CTemplate& tpl, const CTransMatrix& headTransform);
    long DrawOrderEntry(PPersistent* order, bool updateVariables);
    long DrawOrderObject(COrder& order, CDbObjectHolder& holder);
    long DrawLogoObject(PPersistent& logo, const CTransMatrix& headTransform);
    // After a direct marking of a job of the connection's database: the controller's copy of
    // the job takes the stepped serial numbers, as its own marking would have stepped them.
    // True when there is nothing to write or the controller took them.
    bool WriteSerialsThrough(COrder& order);
    // The parse error of a template's text with the running context as a message text.
    std::string ParseErrorText(const CTemplate& tpl) const;
    // What the view needs to draw a job.
    CMarkViewJob ViewJob();
    // Resets the running parse context to a fresh context's defaults.
    void ResetContext();
    // Selects a set's entry (copied) as the running context's current parameter.
    bool SelectParameter(const CParameterSet& set, int index);
    // An object of the connection's database, else loaded from the controller.
    PPersistent* Lookup(const char* category, const std::string& name) const;

    CActiveMarkControl* m_pOwner;
    CParameterSet* m_pParameterSet = nullptr;
    std::string m_parameterSetName;
    CProductConf* m_pProductConf = nullptr;
    std::string m_productConfName;
    bool m_bView = false;
    bool m_bDirectMark = false;
    bool m_bBegun = false;
    long m_iSequence = 0;
    std::string m_lastError;
    long m_iPolygonPointsLeft = 0;
    std::string m_polygonText;
    float m_fMaxZoom = kDefaultMaxZoom;
    bool m_bFitFirst = false;
    std::string m_jobPositionOrder;
    CInfoDC m_Info{true};
    // Values of the serial-number fields of the last order marked directly.
    std::vector<std::string> m_serialValues;
    std::unique_ptr<COrder> m_pMarkingOrder;
    std::unique_ptr<CParseContext> m_pContext;
    std::unique_ptr<CDirectMarkChannel> m_pChannel;
    std::unique_ptr<CMarkView> m_pView;
};

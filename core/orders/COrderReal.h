#pragma once
#include "core/graphics/fields/CPromptCheckResult.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/CJobCounter.h"
#include "core/devices/CInfoDC.h"
#include "core/orders/POrder.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CParser.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COrder;
class CTemplate;
class PDrawingPath;
class PDynamic;
class PPath;

// The working part of an ordinary order: the names of template, parameter set
// and product configuration, the placement of the job and, once prepared,
// private copies of the template's path records, drawing paths and dynamic
// fields. The owning COrder's lock guards the lists.
class COrderReal : public POrder {
public:
    static constexpr const char* kClassName = "COrderReal";
    // Configuration name of a record without version tag.
    static constexpr const char* kDefaultConfigName = "Ostvalen";
    static constexpr int kMaxParameterIndex = 1024;

    COrderReal(CPerDatabase* database, COrder* owner);
    ~COrderReal() override;

    // --- persistent slots ----------------------------------------------------------------
    // Record "V7" (always).
    void Store(COStream& os) override;
    // Records "V1" to "V7" and the untagged form; a cut or garbled record sets fail.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // "Template", "Config", "Parameter", "Width", "Height", "JobPosition",
    // "LastError", "StopMarking"; false for any other name ("UUID" included).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // "MarkableCells", "Template", "Config", "Parameter", "JobPosition"; false otherwise.
    bool SetAttribute(std::string_view name, const char* text) override;
    // From another COrderReal: names, several-sets list, placement values. The
    // lists a preparation builds are not copied; the order must be prepared again.
    void Assign(const PPersistent& other) override;

    // --- order slots ------------------------------------------------------------------------
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC* device) override;
    bool Draw(PDC* device) override;
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    void MarkingDone(bool countJob) override;
    void PrimeDevice(PDC* device) override;
    void CheckConfig() override {}
    void RecalculateHead() override;
    const char* GetConfigName() const override { return Text(m_pConfigName); }
    void NotifyHead() override;
    int GetCount() const override { return 1; }
    bool IsRenderComplete() const override { return true; }
    bool GetReferencePoint(std::int32_t& x, std::int32_t& y) const override;
    void SetRunOption(int) override {}
    PHead* GetHead() const override;
    const char* GetParameterName() const override { return Text(m_pParameterName); }
    const char* GetTemplateName() const override { return Text(m_pTemplateName); }
    bool IsStopRequested() const override;
    CParameterSet* GetParameterSet() override;
    CProductConf* GetProductConf() const override { return m_pProductConf; }
    CInfoDC* GetInfoDevice() override { return &m_InfoDevice; }
    std::unique_ptr<std::vector<CPromptCheckResult>> GetPromptResults() const override;
    void MeasureBounds() override;
    bool GetTemplateFlag1() const override;
    bool GetTemplateFlag2() const override;
    void MeasureReferencePoint() override;
    bool CheckDynamics(int mode) override;
    void UpdatePaths(int mode, float value, void* data) override;

    // --- observer side -------------------------------------------------------------------
    // Reacts to a change of the template, a parameter set or the configuration
    // and prepares again when no longer prepared.
    void Update(CSubject* subject) override;
    // Clears every several-sets entry that is the removed subject. The proxy
    // calls this; it does not touch the base observer list.
    void ClearParameterSet(CSubject* subject);

    // --- names and plain values ------------------------------------------------------------
    // Null is ignored; otherwise the name is replaced and the order is no longer
    // prepared nor its values pinned.
    void SetTemplateName(const char* text);
    void SetParameterName(const char* text);
    void SetConfigName(const char* text);

    std::int32_t GetWidth() const { return m_iWidth; }
    std::int32_t GetHeight() const { return m_iHeight; }
    float GetRotation() const { return m_fRotation; }
    void GetJobPosition(std::int32_t& x, std::int32_t& y, float& rotation, float& scaleX, float& scaleY) const;
    void SetPosition(std::int32_t x, std::int32_t y);
    void SetRotation(float rotation);
    void SetJobPosition(std::int32_t x, std::int32_t y, float rotation, float scaleX, float scaleY);
    // Sum of delay x 1000 over the layer changes of the last drawing.
    std::int32_t GetExtraMarkingTime() const { return m_iLayerDelaySum; }
    std::int32_t GetMarkingTime() const { return m_iMarkingTime; }
    CJobCounter* GetJobCounter() const { return m_pJobCounter.get(); }
    // The prepared dynamic fields (entries may be null); null when none.
    qx::OwnedList<PDynamic>* GetDynamicList() const { return m_pDynamicList.get(); }
    qx::OwnedList<PPath>* GetPathList() const { return m_pPathList.get(); }
    qx::OwnedList<PDrawingPath>* GetDrawingPathList() const { return m_pDrawingPathList.get(); }
    const CTransMatrix& GetPlacement() const { return m_Placement; }
    CTemplate* GetHeldTemplate() const { return m_pTemplate; }
    // Names of the several parameter sets; null outside that mode.
    const std::vector<std::string>* GetParameterSetNames() const { return m_pParameterSetNames.get(); }
    const std::string& GetTemplateId() const { return m_TemplateId; }
    void SetRepeatMode(std::uint8_t mode) { m_bRepeatMode = mode; }
    std::uint8_t GetRepeatMode() const { return m_bRepeatMode; }
    void SetSnapshot(bool on) { m_bSnapshot = on ? 1 : 0; }
    bool IsSnapshot() const { return m_bSnapshot != 0; }
    bool IsCopy() const { return m_bIsCopy != 0; }
    bool AreValuesPinned() const { return m_bValuesPinned != 0; }
    COrder* GetOwner() const { return m_pOwner; }

    // --- markable cells ----------------------------------------------------------------------
    // Keeps a copy of the flags (1 marked, 0 skipped) and applies them to every
    // list of the cell map: element j gets flag j, later elements the last flag
    // (0 for count 0). No cell map or null flags: nothing happens.
    void SetMarkableCells(const std::int32_t* flags, int count);
    void ReapplyMarkableCells();
    void ClearCellMap();
    const qx::ComponentMap* GetCellMap() const { return m_pCellMap.get(); }
    // Replaces the cell map (preparation takes the template's copy).
    void SetCellMap(std::unique_ptr<qx::ComponentMap> map);
    const std::vector<std::int32_t>& GetMarkableCells() const { return m_MarkableCells; }

    // --- preparation -----------------------------------------------------------------------------
    // Resolve the parameter set and the configuration; changed is set (never
    // cleared) when the object in use changed or has unsaved changes.
    bool AssignParameter(bool& changed);
    bool AssignConfig(bool& changed);
    // Values pinned := !allow.
    void AllowRebuild(bool allow) { m_bValuesPinned = allow ? 0 : 1; }
    // Sets the end-reached flag of every dynamic field.
    void SetStopFlags(int value);
    // The k-th serial-number field takes the value text of the k-th entry.
    void ApplySerialValues(const std::vector<std::string>& values);

    // --- several parameter sets ----------------------------------------------------------------
    bool IsMultiParameterSetMode() const { return m_bMultiParameterSetMode != 0; }
    void SetMultiParameterSetMode(bool on);
    bool AddParameterSet(CParameterSet* set, int index, bool observe);
    bool ReplaceParameterSet(int pos, CParameterSet* set, int index, bool observe);
    CParameterSet* GetParameterSetAt(int pos) const;
    int GetParameterSetCount() const { return static_cast<int>(m_ParameterSets.size()); }
    // The name at a position of the names list; null outside it.
    const char* GetParameterSetNameAt(int pos) const;
    // Appends a name to the names list (the record reader; creates the list).
    void AddParameterSetName(std::string name);
    void ResolveParameterSets();
    void ResolveParameterSet(int pos);

    // --- drawing -----------------------------------------------------------------------------------
    // With lockHeld the caller took the owner's lock; it is released on every exit.
    bool Draw(PDC* device, const CTransMatrix& transform, bool lockHeld);
    void SortPaths(std::int32_t dx, std::int32_t dy);

    // --- placement ---------------------------------------------------------------------------------
    void ComputePlacement();

    // --- copies ----------------------------------------------------------------------------------
    // Makes this order a private copy of source: its own copies of the prepared
    // lists and configuration; it never prepares or updates itself again.
    void CopyFrom(const COrderReal& source);

protected:
    // The proxy's Unlock and ForceUnlock apply changes noted while it was held.
    friend class COrder;

    // A copy's records and barcodes get their own clones of the parameter
    // objects they name.
    void OwnParameterObjects();

    static const char* Text(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }
    // A new name (null: kept) makes the order unprepared and its values free again.
    void Rename(std::optional<std::string>& name, const char* text);
    // The owner's order lock (none without owner).
    void LockOrder() const;
    void UnlockOrder() const;
    // Applies m_MarkableCells to the cell map.
    void ApplyMarkableCells();
    // Frees what preparation built (drawing paths, records, dynamic fields).
    void DeletePreparedLists();
    // The records a code made for a value longer than any before join the record list.
    void AdoptCodeRecords();
    // Stops observing every several set and drops the several-sets state.
    void DropParameterSets();

    // --- record and attribute state ------------------------------------------------------------
    std::optional<std::string> m_pTemplateName;
    std::uint8_t m_bTemplateChanged = 0;
    CTemplate* m_pTemplate = nullptr;  // not owned
    CTransMatrix m_Placement;
    std::optional<std::string> m_pParameterName;
    std::unique_ptr<qx::OwnedList<PDynamic>> m_pDynamicList;
    std::unique_ptr<qx::OwnedList<PDrawingPath>> m_pDrawingPathList;
    // The copies of items and fill parameters the records below borrow; goes after them.
    std::unique_ptr<PPath::Copies> m_pPathItems;
    std::unique_ptr<qx::OwnedList<PPath>> m_pPathList;
    CParameterSet* m_pParameterSet = nullptr;  // the database's, or m_pCombinedSet
    std::int32_t m_iY = 0;
    std::int32_t m_iX = 0;
    CProductConf* m_pProductConf = nullptr;  // the database's; in a copy m_pOwnProductConf
    std::int32_t m_iMarkingTime = 0;
    std::int32_t m_iWidth = 0;
    float m_fRotation = 0.0f;
    std::int32_t m_iHeight = 0;
    std::optional<std::string> m_pConfigName;
    std::int32_t m_iTemplateAngle = 1;
    std::int32_t m_iLayerDelaySum = 0;
    std::int32_t m_iCurrentLayer = 0;
    std::uint8_t m_bSnapshot = 0;
    std::uint8_t m_bIsCopy = 0;
    std::uint8_t m_bRepeatMode = 1;
    std::int32_t m_iConveyorOff = 0;
    std::string m_TemplateId;
    std::uint8_t m_bValuesPinned = 0;
    COrder* m_pOwner = nullptr;
    CInfoDC m_InfoDevice{true};
    std::optional<std::string> m_pScriptsFolder;
    std::unique_ptr<std::vector<CPromptCheckResult>> m_pPromptResults;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    std::uint8_t m_bPlacementChanged = 0;
    std::uint8_t m_bBoundsMeasured = 0;
    // Several parameter sets: sets (not owned; entries may be null), their
    // parameter indices (1..1024) and names; the combined set is owned.
    std::vector<CParameterSet*> m_ParameterSets;
    std::vector<std::int32_t> m_ParameterSetIndices;
    std::unique_ptr<std::vector<std::string>> m_pParameterSetNames;
    std::unique_ptr<CParameterSet> m_pCombinedSet;
    std::uint8_t m_bMultiParameterSetMode = 0;
    std::vector<std::int32_t> m_MarkableCells;
    bool m_bHasMarkableCells = false;
    std::uint8_t m_bConfigResolved = 0;
    std::unique_ptr<CJobCounter> m_pJobCounter;
    std::unique_ptr<qx::ComponentMap> m_pCellMap;
    std::unique_ptr<CProductConf> m_pOwnProductConf;  // private copies only
    // Private copies only: clones of the parameter sets the copy draws with, so
    // the copy never depends on the database keeping its sets.
    std::vector<std::unique_ptr<CParameterSet>> m_OwnParameterSets;
    // Private copies only: clones of the laser parameter objects the template
    // text set inline, which the live order's template owns and frees when it
    // is built again.
    std::vector<std::unique_ptr<PParameter>> m_OwnParameters;

    // Preparation, drawing and placement state
    // (the preparation, drawing and placement code adds its members, and access
    // labels if it needs them, in this block only)

    // Bits of the changes a watched object reported while another thread held
    // the order lock. Waiting for the lock there (the subject's lock held)
    // could deadlock with that thread, so the change is noted and applied by
    // whoever holds the lock next (see ApplyPendingChanges).
    static constexpr std::uint32_t kPendingTemplate = 1;
    static constexpr std::uint32_t kPendingParameterSet = 2;
    static constexpr std::uint32_t kPendingConfig = 4;
    static constexpr std::uint32_t kPendingOther = 8;
    std::atomic<std::uint32_t> m_PendingChanges{0};
    // Set while this order builds its template: what the template reports
    // during that build is not a change.
    std::uint8_t m_bBuildingTemplate = 0;
    // Depth of preparation under way (AssignLocked). A notification never
    // waits for a preparing order: it may be reaching for the notifying
    // subject's lock.
    std::atomic<int> m_iPreparing{0};
    // The layer scripts' file extension, looked up at each drawing.
    std::string m_ScriptExtension;

    // The change a subject reports, with the order lock held.
    void ApplyChange(CSubject* subject, std::uint32_t kind);
    // Which kind of watched object the subject is (a kPending bit).
    std::uint32_t ChangeKindOf(CSubject* subject) const;
    // With the order lock held: applies the noted changes and prepares again
    // when that left the order unprepared.
    void ApplyPendingChanges();
    // Without the order lock: takes it when it is free and applies the noted
    // changes; leaves them noted when another thread holds it.
    void ApplyPendingChangesIfFree();
    // Releases one hold on the order lock; when that freed it, changes noted
    // meanwhile are applied.
    void ReleaseOrderLock();
    // Observation through the proxy (nothing for a private copy or without owner).
    void Observe(CSubject* subject);
    void StopObserving(CSubject* subject);
    // The preparation proper, order lock held by the caller.
    int AssignLocked(bool force, bool keepValues, int buildMode, bool resetPlacement);
    // Whether drawing skips the record (a cell of a matrix switched off).
    bool IsCellSkipped(const PPath& record) const;
    // Runs a layer's start or end script on the marking device.
    void RunLayerScript(PDC* device, const PPath& record, const char* kind);
    // End of preparation, drawing and placement state
};

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
#include "app/ui/UiHooks.h"
#include "platform/diagram/Document.h"

class CGraphComponentParser;
class CGraphFillProperties;
class CGraphTemplateComponent;
class CGraphTwoIntProperty;
class CHead;
class CLayerList;
class CParameterSet;
class CPerDatabase;
class CSysFontPool;
class CUnitSettings;

// What reading a template text gives the editor model. The reader hands over its
// components, layers, unit settings and resource lists; the model owns them afterwards.
struct TemplateReadResult {
    std::vector<std::unique_ptr<qx::diagram::Node>> components;
    std::unique_ptr<CLayerList> layers;
    std::unique_ptr<CUnitSettings> units;
    // The text held a Layer statement.
    bool bFoundLayer = false;
    // The text holds something the editor cannot edit (made by another program).
    bool bNotEditable = false;
};

// Reads a whole template text into editor components (the editor's component reader).
class ITemplateComponentReader {
public:
    virtual ~ITemplateComponentReader() = default;
    // False when the text does not parse; result and lists are then left empty.
    virtual bool Read(const std::string& text, CSysFontPool* fontPool, CParameterSet* owner, bool flag,
                      TemplateReadResult& result, CGraphParseObjectLists& lists) = 0;
};

// The change ShiftParameterIndex applies: reset to index 1, or add delta to every index
// (and second index) above the threshold.
struct ParameterIndexChange {
    bool bReset = false;
    int threshold = 0;
    int delta = 0;
};

// The layout editor's document: the components of the template being edited on the
// diagram kit's document, the layers, unit settings, font pool and the template-wide
// resource lists of the reader. Stacking order is the document's node order; the model
// keeps it grouped by layer (the layer first in the visible sequence lowest).
class CGraphModel : public qx::diagram::Document, public IEditorSession, public qx::IGraphModel {
public:
    // The page: 2250 mm x 1500 mm centred on the origin, y up.
    static constexpr int kPageWidth = 22500000;
    static constexpr int kPageHeight = 15000000;

    // The model reads the selected database and registers itself with the hooks of the
    // services it is handed; its components reach them through it (the editor session).
    explicit CGraphModel(const qx::shell::AppServices& services);
    ~CGraphModel() override;

    // Never null for the model.
    const qx::shell::AppServices* GetServices() const override { return &m_Services; }

    // Loading.
    // Reloads all components from the actual job's template; false (nothing changed but
    // the resource lists) when the text does not parse.
    bool LoadFromActualTemplate(bool flag);
    bool LoadFromText(const std::string& text, bool flag);
    // A text read ahead of its load: the store of a text reads it to write it as the
    // editor writes it, and the editor loads what was written next. StartReadAhead gives
    // the reader set up as a load sets it up (the caller parses); kept under the text it
    // was written as, the next load of exactly that text takes its components instead of
    // reading the text once more. Whatever load comes next lets go of it.
    struct ReadAhead {
        ReadAhead(std::string text, bool flag);
        ~ReadAhead();
        std::string source;  // the parser reads it
        std::unique_ptr<CGraphComponentParser> parser;
        std::string written;
        CParameterSet* owner = nullptr;
        bool flag = false;
        bool taken = false;
    };
    std::unique_ptr<ReadAhead> StartReadAhead(std::string text, bool flag);
    // Takes the written text (a large one is not copied).
    void KeepReadAhead(std::unique_ptr<ReadAhead> read, std::string written);
    void DropReadAhead() { m_pReadAhead.reset(); }
    // The reader loading uses; the editor's own when none is set.
    void SetTemplateReader(std::function<std::unique_ptr<ITemplateComponentReader>()> factory);
    static void SetDefaultTemplateReader(std::function<std::unique_ptr<ITemplateComponentReader>()> factory);
    bool ResetPage();
    // Removes every component, the last first. Page, colour and zoom stay; both
    // histories are emptied with the components their commands point into.
    void Reset() override;

    // Components.
    void AddComponents(std::vector<std::unique_ptr<qx::diagram::Node>> nodes);
    void MoveToZIndex(qx::diagram::Node* component, int index);
    void RenumberZOrderByLayers();
    void InsertByLayers(std::vector<std::unique_ptr<qx::diagram::Node>> components);
    // The kit's ungroup, then the stacking renumbered by layers.
    std::unique_ptr<qx::diagram::Node> Ungroup(qx::diagram::Node* group,
                                               std::vector<qx::diagram::Node*>* members = nullptr) override;
    void SetHitTestExcluded(const std::vector<qx::diagram::Node*>& components, bool excluded);
    void UpdateRegions(const std::vector<qx::diagram::Node*>& components);
    void RecomputeAllRegions();
    bool RefreshComponent(qx::diagram::Node* component);
    bool RefreshAll();
    // Rebuilds every template component (after a parameter set changed) and repaints.
    void RecheckComponents();

    // Queries. Leaf template components are found through groups.
    // Null when the container has no children.
    std::unique_ptr<std::vector<CGraphTemplateComponent*>> GetTemplateComponents(const qx::diagram::Node* container) const override;
    std::unique_ptr<std::vector<CGraphTemplateComponent*>> GetTemplateComponents() const;
    // Over a selection (group members searched too): whether every template component
    // may be resized with two factors, and whether any can take a fill.
    static void GetSelectionFillState(const std::vector<qx::diagram::Node*>& selection, bool& freeScaling,
                                      bool& fillable);
    std::vector<qx::diagram::Node*> GetGroups(const std::vector<qx::diagram::Node*>* list = nullptr) const;
    std::vector<CGraphTemplateComponent*> ExpandToTemplateComponents(const std::vector<qx::diagram::Node*>& list) const;
    qx::diagram::IntRect GetBounds() const;
    // Top-level components of the list (of the model when null) on layer id: -2 all, -1
    // groups across layers (with anyChild) and components whose layer has no record.
    std::vector<qx::diagram::Node*> GetComponentsOfLayer(int layerId, bool anyChild,
                                                         const std::vector<qx::diagram::Node*>* list = nullptr,
                                                         const CLayerList* layers = nullptr) const;
    // Leaf template components on the layer by stacking order.
    std::vector<CGraphTemplateComponent*> GetComponentsOfLayerSorted(int layerId,
                                                                     const std::vector<qx::diagram::Node*>* list = nullptr,
                                                                     const CLayerList* layers = nullptr) const;
    std::vector<CGraphTemplateComponent*> GetLeafComponentsOfLayer(int layerId) const;
    int CountComponentsOnLayer(int layerId) const;
    int GetMaxZIndexOfLayer(int layerId) const;
    int GetMinZIndexOfLayer(int layerId) const;
    // The stacking index of a node: that of its top-level component.
    int GetZIndex(const qx::diagram::Node* node) const;
    // Top-level components whose region is hit, in stacking order; hit-test excluded
    // components (a group holding one) are skipped.
    int FindComponentsAt(std::vector<qx::diagram::Node*>& out, int x, int y, int tolerance) const;
    // The kit's rectangle query with groups replaced by their leaf template components.
    int FindComponentsInRect(std::vector<qx::diagram::Node*>& out, int left, int top, int right, int bottom) const;

    // Scaling about a handle (0-8) of the bounds; the factors come back as applied.
    void ScaleComponent(qx::diagram::Node* component, double& sx, double& sy, int anchor,
                        const qx::diagram::IntRect* limit) override;

    // Parameter references.
    void ShiftParameterIndex(qx::diagram::Node* component, const ParameterIndexChange& change);
    void ShiftParameterIndexes(const ParameterIndexChange& change);

    // Summaries for the fill and parameter dialogs.
    void CollectFillSettings(CGraphFillProperties& record, const std::vector<qx::diagram::Node*>& list, int& flag) const;
    void CollectFillSettings(CGraphFillProperties& record, qx::diagram::Node* component, int& flag) const;
    void CollectParameterIndex(CGraphTwoIntProperty& property, const std::vector<qx::diagram::Node*>& list,
                               int& flag) const;
    void CollectParameterIndex(CGraphTwoIntProperty& property, qx::diagram::Node* component, int& flag) const;
    void CheckFillable(const std::vector<qx::diagram::Node*>& list, bool& allValid, bool& fillable, bool flag) const;
    void CheckFillable(qx::diagram::Node* component, bool& allValid, bool& fillable, bool flag) const;

    // Commands run through the current history: non-zero when the command ran, 0 when
    // it was refused. A refused command comes back through *refused when that is given,
    // else it is deleted. While the numbering is shown every component is announced
    // changed after each execution, whatever its result, so each is drawn again with its
    // number.
    int ExecuteCommand(std::unique_ptr<qx::diagram::Command> command,
                       std::unique_ptr<qx::diagram::Command>* refused = nullptr);
    // The same; the command comes back when it was refused.
    std::unique_ptr<qx::diagram::Command> Do(std::unique_ptr<qx::diagram::Command> command);
    // Announces an update of every component to the observers (views repaint).
    void UpdateAllComponents();

    // The temporary history (matrix cell editing): commands go there until it ends;
    // ending drops them and makes the ordinary history current again.
    void BeginTemporaryHistory();
    void EndTemporaryHistory();
    bool IsTemporaryHistory() const { return m_iSecondHistory != 0; }

    // Layers, units, resources.
    void SetLayerList(std::unique_ptr<CLayerList> list);
    bool HasTransparentLayer() const;
    CUnitSettings& GetUnits() { return *m_pUnitSettings; }
    CGraphParseObjectLists& GetParseObjectLists() { return m_ParseLists; }
    void SetDrawingSuspended(bool on) { m_iDrawingSuspended = on ? 1 : 0; }
    void SetLayerTransparency(bool on) { m_bLayerTransparency = on; }
    void SetNumberingShown(bool on) { m_bNumbering = on; }
    // While set, template components rebuild their template before they draw.
    bool IsLiveTemplates() const { return m_bLiveTemplates; }
    void SetLiveTemplates(bool on) { m_bLiveTemplates = on; }
    // Hands the database to the font pool when there is one.
    void SetFontPoolDatabase(CPerDatabase* database);
    // The marking head of "Heads" named by the defaults; null without a database or
    // when that entry is missing or no head.
    CHead* GetDefaultHead() const;
    // The actual job's parameter set; null at any missing step.
    static CParameterSet* GetActualOrderParameterSet();
    // A parameter-set index pair (outline, fill): reset gives (1, 0); else each value
    // above position moves by delta (a fill of 0, "as the outline", stays). True when
    // the pair changed; false without one.
    static bool ShiftIndexProperty(CGraphTwoIntProperty* property, bool reset, int position, int delta);
    void SetMayRenewUids(bool on) { m_bMayRenewUids = on; }
    // The page colour (kit property 370).
    std::uint32_t GetPageColour() const;

    // IEditorSession
    bool IsDrawingSuspended() const override { return m_iDrawingSuspended != 0; }
    CSysFontPool* GetFontPool() override;
    CLayerList* GetLayerList() override { return m_pLayerList.get(); }
    const CUnitSettings& GetUnitSettings() const override { return *m_pUnitSettings; }
    bool IsLayerTransparencyOn() const override { return m_bLayerTransparency; }
    bool IsLiveTemplate() const override { return m_bLiveTemplates; }
    bool IsNumberingShown() const override { return m_bNumbering; }
    void Repaint(CGraphTemplateComponent* component) override;
    bool MayRenewUids() const override { return m_bMayRenewUids; }

    // IGraphModel
    void SetDatabase(CPerDatabase* database) override;
    void ShiftParameterReferences(int mode, int offset, int shift) override;
    // The unit of lengths the pages and the viewport's live values show (0 mm, 1 inch).
    void SetUnit(int unit) override;

private:
    const CLayerList* Layers(const CLayerList* given) const { return given != nullptr ? given : m_pLayerList.get(); }
    void DropComponents();
    int LayerIdOf(const CGraphTemplateComponent& component, const CLayerList* layers) const;
    void CollectTemplateComponents(const qx::diagram::Node& node, std::vector<CGraphTemplateComponent*>& out) const;
    void ReorderNodes(const std::vector<qx::diagram::Node*>& order);
    void ShiftCommandIndexes(const std::vector<std::unique_ptr<qx::diagram::Command>>& commands,
                             const ParameterIndexChange& change);
    void ScaleOnce(qx::diagram::Node* component, double sx, double sy, int anchor, const qx::diagram::IntRect* limit,
                   bool& fixedX, bool& fixedY);

    qx::shell::AppServices m_Services;
    std::unique_ptr<CUnitSettings> m_pUnitSettings;
    std::unique_ptr<CLayerList> m_pLayerList;
    int m_iDrawingSuspended = 0;
    std::unique_ptr<CSysFontPool> m_pFontPool;
    CPerDatabase* m_pDatabase = nullptr;
    CGraphParseObjectLists m_ParseLists;
    int m_iSecondHistory = 0;
    bool m_bLayerTransparency = false;
    bool m_bNumbering = false;
    bool m_bLiveTemplates = false;
    bool m_bMayRenewUids = true;
    std::function<std::unique_ptr<ITemplateComponentReader>()> m_readerFactory;
    std::unique_ptr<ReadAhead> m_pReadAhead;
};

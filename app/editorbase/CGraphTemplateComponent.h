#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CDirtyFlags.h"
#include "platform/diagram/Node.h"

class CDynamicFieldRef;
class CLayer;
class CLayerList;
class CParameterSet;
class CTemplate;
struct CTransMatrix;
class PDC;
class PParameter;

// The base of every editor component: a point node of the diagram kit that stands for
// a piece of template text. It keeps that text and a template built from it (to paint
// and measure it as it will be marked), its layer, uid and name, the parameter-set
// index pair (property 65577) and the component settings with the projection (65600).
// Subclasses write their text from their properties in UpdateTemplate.
class CGraphTemplateComponent : public qx::diagram::PointNode {
public:
    static constexpr std::uint32_t kParameterProperty = 65577;
    static constexpr std::uint32_t kComponentProperty = 65600;
    static constexpr std::uint32_t kFillProperty = 66610;
    // Change flag 1 (a database was selected or opened): rebuild the template before
    // the next paint.
    static constexpr std::int32_t kRebuildFlag = 1;
    // The colour of components inside a group (0x00BBGGRR).
    static constexpr std::uint32_t kGroupColour = 0xFF6F6F;

    CGraphTemplateComponent();
    ~CGraphTemplateComponent() override;

    std::string_view GetArchiveClassName() const override { return "CGraphTemplateComponent"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    // A copy with the same uid and settings (the kit's copy).
    std::unique_ptr<qx::diagram::Node> Clone() const override;

    // A new component of the same class with the same settings; null in the base.
    virtual std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const;
    // Takes over dynamic fields of the same name from the list; the base frees the list
    // and takes none (false).
    virtual bool AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields);
    // Takes the values of the list's fields into same-named fields of its own; clearing
    // ok stops the caller's walk. Whether anything changed; the base has no fields.
    virtual bool ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok)
    {
        (void)fields, (void)ok;
        return false;
    }
    // Rebuilds text and template from the properties; the base checks the parameter
    // index against the job's parameter set ("MaxUsedIndex"). True on success.
    virtual bool UpdateTemplate();
    // Replaces the text runs by copies (made with newUuid) and, with rebuild, rebuilds;
    // false when the rebuild fails. A component without runs takes none (false).
    virtual bool SetCharacterData(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items, bool rebuild,
                                  bool newUuid)
    {
        (void)items, (void)rebuild, (void)newUuid;
        return false;
    }
    // Run before interactive scaling; nothing in the base.
    virtual void BeginScale() {}
    // A matrix is never filtered by its layer; the matrix component answers true.
    virtual bool IsMatrix() const { return false; }
    // A component whose statement writer is not built yet: it writes no template text,
    // so a template holding one must not be stored (it would lose the component).
    virtual bool IsProvisional() const { return false; }
    // Paints the template through the screen device in the layer's colour and opacity
    // (inside a group in the group colour); nothing while the editor suspends drawing,
    // for kit property 380 = 0 or on a hidden layer.
    void Draw(qx::ui::DeviceContext& dc) override;
    // Hands the device the job's parameter set and the component's parameter; that
    // parameter, or null.
    PParameter* ResolveParameter(PDC& device) const;
    // The kit calls it after a property changed: 65577 and 65600 rebuild the template.
    void OnPropertyChanged(std::uint32_t id) override;
    virtual bool Refresh() { return true; }

    // Stores the text, builds the template on the selected (else the default) database;
    // whether the text could be read (kept as the valid flag).
    bool SetTemplateText(const std::string& text);
    const std::string& GetTemplateText() const { return m_strText; }
    CTemplate* GetTemplate() const { return m_pTemplate.get(); }
    bool IsTemplateValid() const { return m_bTemplateValid; }
    // Read from an archive and not built yet (see BuildsStoredText).
    bool IsBuildPending() const { return m_bBuildPending; }

    // "TransMatrix(m11,m21,m12,m22,dx,dy)\n\n<text>TransMatrix()".
    // A matrix writes its whole block in place of the stored text.
    virtual std::string GetTransMatrixText(const qx::diagram::Xform& transform) const;
    // The projection statement of the component settings; empty without a projection.
    std::string GetProjectionText() const;
    // Degrees 0..<360 of the own transform (or the parents', or the whole chain's).
    double GetRotation(bool wholeChain, bool parentChain) const;
    int GetScaledRotation(bool wholeChain, bool parentChain) const;
    // The line width (micrometres) of the component's laser parameter; 100 without one.
    float GetLineWidth() const;
    float GetPulseParameter() const { return GetLineWidth(); }
    // After a load: a template with a prompt is built again, so that the prompt's
    // current text shows and the valid flag follows it.
    void UpdatePromptText();
    // The kit's property-changed notice under the name the components call.
    void OnPropertyChange(std::uint32_t id) { OnPropertyChanged(id); }
    // Moves the corners of a four-point outline outward by half the line width.
    void InflateBounds(std::vector<qx::diagram::IntPoint>& points) const;
    // A new uid (and a rebuilt text) when the editor allows it; see IEditorSession.
    void RenewUid();
    // "TransMatrix(m11,m21,m12,m22,dx,dy)" with the move rounded to whole units, as every
    // writer of a component or a group puts it; no number is written "-0".
    static std::string TransformStatement(const qx::diagram::Xform& transform);
    // The kit transform as a matrix with its translation rounded.
    static void TransformToMatrix(CTransMatrix& matrix, const qx::diagram::Xform& transform);

    // A matrix answers for, and sets, the layer of its cells' components.
    virtual void SetLayerId(int id, bool notify);
    virtual int GetLayerId() const { return m_iLayerId; }
    // The record of the layer in the list, else in the editor's; null for none.
    CLayer* GetLayer(const CLayerList* list) const;

    // The parameter-set index pair (property 65577).
    int GetParameterIndex() const;
    int GetSecondParameterIndex() const;
    void SetParameterIndex(int index, int second);
    // The laser parameters of their own a text gave the component in place of an index (a
    // YAGFREQUENCY, YAGMARKINGINTENSITY or YAGSPEED statement, as the component writes it);
    // empty: the index.
    void SetLaserParameter(std::string statement) { m_strLaserParameter = std::move(statement); }
    const std::string& GetLaserParameter() const { return m_strLaserParameter; }
    // The z offset the component is marked with (whole units of the reader's ZOFFSET).
    void SetZOffset(int offset) { m_iZOffset = offset; }
    int GetZOffset() const { return m_iZOffset; }

    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetComponentName() const { return m_strName; }
    void SetMarkerScale(float scale) { m_fMarkerScale = scale; }
    float GetMarkerScale() const { return m_fMarkerScale; }
    void SetPointMarkers(int on) { m_iPointMarkers = on; }
    int GetPointMarkers() const { return m_iPointMarkers; }
    void SetNotifyParent(bool on) { m_bNotifyParent = on; }
    bool GetNotifyParent() const { return m_bNotifyParent; }
    // Region of the points; a four-point outline is widened by half the line width when
    // the editor's bounds lie at the line's outer edge.
    void UpdateRegion() override;
    // The component's change-flag word; registered with the process's registry, so a
    // database change marks every component at once.
    CDirtyFlags& GetDirtyFlags() { return m_DirtyFlags; }
    const CDirtyFlags& GetDirtyFlags() const { return m_DirtyFlags; }

    // The limit rectangle a scaling of the model left for FitToRect (model units).
    void SetFitRect(const qx::diagram::IntRect& rect);
    // Scales the component back inside the pending fit rectangle (and clears it):
    // overhanging sides are pulled in, about the opposite edge.
    void FitToRect();
    // False for a component that must keep its proportions at its present angle (codes,
    // ring texts, matrices off a multiple of 90 degrees); those scale uniformly.
    virtual bool IsOrthogonal() const { return true; }
    // The picture command's paint: a node with fewer than two children paints itself
    // unless it is a component on a hidden layer, one with more paints each child; a
    // group paints through its members. The context's pen and brush are restored after
    // each node.
    static void PaintWithChildren(qx::diagram::Node& node, qx::ui::DeviceContext& dc);

    // Names the tree helpers and the pages use for the layer and the index check.
    void SetLayerNumber(int number, bool redraw) { SetLayerId(number, redraw); }
    int GetLayerNumber() const { return GetLayerId(); }
    // The index check of the job's parameter set ("MaxUsedIndex"): 1, or 0 when the
    // database, the actual job or its set is missing.
    int CheckParameterSetIndex();
    // The uid text becomes a copy of uid, or empty for null; nothing is rebuilt.
    void SetUid(const char* uid) { m_strUid = uid != nullptr ? uid : ""; }

    // Helpers over a component tree. A template component is a leaf (see
    // CanScaleFreely for the exception); any other node with children is a group.
    static void SetLayerRecursive(qx::diagram::Node* node, int layer);
    static int GetCommonLayer(const qx::diagram::Node* node);
    static std::unique_ptr<qx::diagram::Node> DuplicateRecursive(const qx::diagram::Node* node);
    // A plain group ("Group") of the children's duplicates, with the group's transform.
    static std::unique_ptr<qx::diagram::Node> DuplicateGroup(const qx::diagram::Node& group);
    // The same with the uids kept: a matrix cell's copy.
    static std::unique_ptr<qx::diagram::Node> CloneComponent(const qx::diagram::Node* node);
    // Numbers the components depth-first from counter on.
    static void CountComponents(qx::diagram::Node* node, int& counter);
    static int CountOnLayer(const qx::diagram::Node* node, int layer);
    // The layer of a component, or the one layer of all template components inside a
    // group; -1 when they differ or there is none.
    static int GetLayerIdRecursive(const qx::diagram::Node* node);
    static void SetExcludedRecursive(qx::diagram::Node* node, bool excluded);
    static bool IsExcludedRecursive(const qx::diagram::Node* node);
    static void SetDrawModeRecursive(qx::diagram::Node* node, int mode);
    static void SetAttributeRecursive(qx::diagram::Node* node, float zoom);
    // Whether two independent factors may resize it; inside a group (strict) a linear
    // code never may.
    static bool CanScaleFreely(const qx::diagram::Node& node, bool strict);

    int GetNumber() const { return m_iNumber; }
    int GetDrawMode() const { return m_iDrawMode; }
    float GetZoom() const { return m_fZoom; }

    // More helpers over a component tree: a template component, or a kit group with its
    // members (recursively). Null is allowed and does nothing (answers false or null).
    static CGraphTemplateComponent* FindFirstTemplateComponent(qx::diagram::Node* component);
    static void SetPointMarkersRecursive(qx::diagram::Node* component, int on);
    static void SetMarkerScaleRecursive(qx::diagram::Node* component, float markerScale);
    // Whether the component may be scaled along one axis only; strict also refuses
    // linear codes. A group asks its members strictly.
    static bool ValidateAll(const qx::diagram::Node* component, bool strict);
    // Whether this component may be stretched (the tree walk above asks it).
    // Codes: never strictly, and only at whole quarter turns.
    virtual bool CanStretch(bool strict) const;

    std::string m_strUid;
    std::array<float, 5> m_fPosition{};
    std::string m_strLaserParameter;
    int m_iZOffset = 0;
    unsigned char m_bExtentFrame = 0;
    int m_iMarkingOrder = 0;
    unsigned char m_bHitTestExcluded = 0;
    unsigned char m_bBarcode = 0;

protected:
    CGraphTemplateComponent(const CGraphTemplateComponent& source);
    // The text the archive record carries: the stored text (a matrix writes its block).
    virtual std::string GetArchiveText() const { return m_strText; }
    // The component's parameter set and its "MaxUsedIndex"; null without one.
    static CParameterSet* FindParameterSet(int* maxUsedIndex);
    // The parameter lines around a statement: "Parameter(n)" or "Parameter(n,s)" (or the
    // laser parameters' statement) and the z offset before, the return to index 1 and to z 0
    // after; both empty for index 1 without a second index at z 0.
    void GetParameterLines(std::string& before, std::string& after) const;
public:
    // The statement that puts the component's laser parameters in force (its index pair, or
    // its own laser parameters), whatever is in force before it.
    std::string GetParameterStatement() const;
protected:
    // "uid=\"...\"," and "name=\"...\"," for those that are set, quotes doubled.
    std::string GetUidNameText() const;
    // Takes text (when it differs) and recomputes the region; false when it does not read.
    bool ApplyText(const std::string& text);
    // Takes text as the component's text and keeps the template as it was last built (from
    // another text): for a text that adds to that one only what moves no mark the eye could
    // tell.
    void TakeTextKeepingBuild(const std::string& text) { m_strText = text; }
    // Copies what Duplicate takes over from the source (all but the class's own values).
    void CopyCommonFrom(const CGraphTemplateComponent& source, bool newUid);
    // Of those, what the component is marked with: its laser parameters (both indices or the
    // parameter statement), z offset and projection.
    void CopyMarkingFrom(const CGraphTemplateComponent& source);
    // Rebuilds the template when the rebuild flag is set.
    void RebuildIfFlagged();
    // Whether the fill's outline reaches beyond the points (an outline offset, or an
    // outline distance with the outline off); the measured extent in model units.
    virtual bool MeasureFillOutline(qx::diagram::IntRect& extent) const;
    // Puts the measured extent into the outline points: the base takes its four corners.
    virtual void PlaceMeasuredExtent(std::vector<qx::diagram::IntPoint>& points,
                                     const qx::diagram::IntRect& extent) const;
    // The indices of the points with the smallest x + y, smallest x - y, largest x + y
    // and largest x - y (with y up: lower left, upper left, upper right, lower right).
    static std::array<std::size_t, 4> CornerIndices(const std::vector<qx::diagram::IntPoint>& points);
    bool IsInGroup() const;

    // What a kind answers to CanScaleFreely without children: 1 yes, 0 no, -1 as its
    // angles decide (both a multiple of 90 degrees).
    virtual int FreeScaleAnswer(bool strict) const
    {
        (void)strict;
        return 1;
    }
    // Takes the next number; a matrix numbers its cells instead.
    virtual void TakeNumber(int& counter) { m_iNumber = counter++; }

protected:
    // Whether reading from an archive builds the stored text at once; a component that
    // makes its text again after reading (a text field) builds only that one.
    virtual bool BuildsStoredText() const { return true; }

private:
    void MarkPathsChanged();

    int m_iLayerId = -1;
    int m_iNumber = 0;
    int m_iDrawMode = 0;
    float m_fZoom = 100.0f;
    std::string m_strText;
    float m_fMarkerScale = 100.0f;
    int m_iPointMarkers = 0;
    CDirtyFlags m_DirtyFlags;
    // The editor's registry the flags are listed in (a database change marks them); null
    // for a component made without an editor.
    CDirtyFlagRegistry* m_pFlagRegistry = nullptr;
    qx::diagram::IntRect m_rcFit{0, 0, -1, -1};
    std::unique_ptr<CTemplate> m_pTemplate;
    bool m_bTemplateValid = true;
    bool m_bBuildPending = false;
    bool m_bNotifyParent = true;
    std::string m_strName;
};

#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/persist/CSubject.h"
#include "core/persist/DbHooks.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CParser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CParameterSet;
class PDC;

// A marking template: its template text and what the text was built into (path
// records with their items, drawing paths, dynamic fields, laser parameters and
// fill records, owned here until Release) plus its extent, measured here or come
// with its record. It watches the fonts and logos its text uses and builds again
// when one of them changes.
//
// Builds nest: every Build counts, and the products go only when Release has
// been called as often. Copies for orders (ClonePaths, CloneDynamics,
// CloneDrawingPaths, relinked with RelinkDynamics and RelinkDrawingPaths)
// belong to their taker.
class CTemplate : public PObserver, public CSubject, public qx::IEntryNeeds {
public:
    static constexpr const char* kClassName = "CTemplate";
    static constexpr const char* kVersion = "V3.2";
    // Entry name under which a template is never written.
    static constexpr std::string_view kDirectEntryName = "DirectTemplate";
    // Extent of a template whose build fails (0.0001 mm).
    static constexpr std::int32_t kFailedExtentSize = 100;

    // Copies the text when length is non-zero (a negative length counts as none);
    // the template gets a new UUID.
    explicit CTemplate(CPerDatabase* database, const char* text = nullptr, int length = 0);
    ~CTemplate() override;

    // --- observer side -----------------------------------------------------------
    // A font or logo changed: the observers hear of it, then the template builds
    // again (unless an observer did) with its build count kept.
    void Update(CSubject* subject) override;
    // A subject going away is no longer a referenced object either.
    void SubjectRemoved(CSubject* subject) override;

    // --- persistent side ---------------------------------------------------------
    void Store(COStream& os) override;
    // Reads "V3.2" and older records. A newer version sets fail. A negative
    // text length, or one past the end of the input, throws
    // PPersistent::Exception 1793 before anything is allocated for it.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    void SetDatabase(CPerDatabase* database) override;
    // "TemplateString": a copy of the text (empty when none).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // "TemplateString" (SetTemplateString with the whole text) and "UUID".
    bool SetAttribute(std::string_view name, const char* text) override;
    bool IsStoredUnder(std::string_view entryName) const override { return entryName != kDirectEntryName; }
    // Text, extent and UUID of another template (after the base's name and stamp).
    void Assign(const PPersistent& other) override;

    // The fonts and logos the text uses; an unbuilt template reads its text for them.
    std::vector<PPersistent*> GetNeededObjects() const override;

    // --- text ------------------------------------------------------------------------
    // 0 and no change for the current text or a negative length. Otherwise the
    // text is replaced, the template is no longer built, the object is touched
    // and the observers are notified; returns 1.
    int SetTemplateString(const char* text, int length);
    // Null when the template has no text.
    const char* GetTemplateString() const { return m_Text ? m_Text->c_str() : nullptr; }
    int GetTemplateLength() const { return m_Text ? static_cast<int>(m_Text->size()) : 0; }

    // --- building ---------------------------------------------------------------------
    // Builds from the text with a fresh parse context; false when the text does
    // not parse (reported on the standard error stream). Never throws.
    bool Build(bool force = false, std::uint8_t readerFlags = 1);
    // The build step proper: counts the build and parses unless already built.
    bool Assign(CParseContext& context, bool force, std::uint8_t readerFlags);
    // Drops one build count; at 0 the products go. The extent stays: a controller places
    // the template by its record's extent whatever its jobs build; a new text, a change of
    // a font or logo it uses and ClearPrepared forget it.
    void Release();

    // Builds when needed and measures the extent under the identity transform unless it
    // has one; a failed build gives 0, 0, 100, 100, not valid.
    void CalcExtent();
    // Before the record goes to the controller: builds when needed and measures on this
    // build (an extent the record came with, or an earlier build's, is measured again), so
    // that the record carries the extent the controller places the template by.
    void PrepareStore();
    // Forgets the build and the extent, and stops watching the fonts and logos it used,
    // whatever the build count: the next build reads them from the template's database
    // anew (after the template moved to another database).
    void ClearPrepared();
    // ClearPrepared that keeps the measured extent (a copy measured for the controller
    // whose build no job takes).
    void ClearPreparedKeepExtent();
    // The measured extent of another template (its copy, measured for the controller);
    // a later PrepareStore measures it again on this template's build.
    void CopyExtent(const CTemplate& measured);
    // Estimated marking time (µs) of a dry run; 0 without a parameter set.
    std::int64_t Measure();
    // Marking vectors of a dry run, jumps not counted; 0 without a parameter set.
    std::int32_t CountMarkVectors();
    // Draws the path records; a record of a matrix cell flagged 0 is left out.
    // `useDeviceOptions` goes to PPath::Draw.
    void Draw(PDC* device, const CTransMatrix& transform, bool refreshDynamics, bool useDeviceOptions);

    void RefreshDrawingPaths();
    void ResetDynamics();
    void DetachBarcodeItems();

    // --- copies for orders -----------------------------------------------------------------
    // Deep, owning copies of the path records, in order (records of one glyph
    // share its copy); null without records.
    std::unique_ptr<qx::OwnedList<PPath>> ClonePaths() const;
    // The same copies borrowing their items and fill parameters from `items`, which the
    // taker keeps until the records are gone (a job beside its list): no record of a
    // glyph needs a part of its own to hold its share.
    std::unique_ptr<qx::OwnedList<PPath>> ClonePaths(PPath::Copies& items) const;
    // Clones of the dynamic fields, in order (a field without a clone leaves a
    // null entry, so positions stay); null without fields. They list no records
    // until RelinkDynamics gives them the copied ones.
    std::unique_ptr<qx::OwnedList<PDynamic>> CloneDynamics() const;
    // The template's own drawing paths (null when none).
    qx::OwnedList<PDrawingPath>* GetDrawingPaths() const { return m_pDrawingPathList.get(); }
    // Clones of the drawing paths, in order; null without drawing paths. A line's
    // clone lists no records until RelinkDrawingPaths gives it the copied ones.
    std::unique_ptr<qx::OwnedList<PDrawingPath>> CloneDrawingPaths() const;
    // After copying: each new field gets the new records and drawing path at the
    // positions of the old field's; code paths swap the old field for the new.
    void RelinkDynamics(qx::OwnedList<PPath>* newPaths, qx::OwnedList<PDynamic>* newDynamics,
                        qx::OwnedList<PDrawingPath>* newDrawingPaths) const;
    // After copying: line-path chains as among the old paths, and each new path
    // gets the new records at the positions of the old one's.
    void RelinkDrawingPaths(qx::OwnedList<PPath>* newPaths, qx::OwnedList<PDrawingPath>* newDrawingPaths) const;
    // A deep copy of the given map, or of the template's own for null; null when
    // there is nothing to copy.
    std::unique_ptr<qx::ComponentMap> CopyComponentMap(const qx::ComponentMap* map = nullptr) const;

    // --- settings and results -----------------------------------------------------------
    // The parameter set the reader and the measuring devices get; not owned.
    void SetOwnerObject(const CParameterSet* set) { m_pOwnerObject = set; }
    const CParameterSet* GetOwnerObject() const { return m_pOwnerObject; }

    qx::OwnedList<PPath>* GetPathList() const { return m_pPathList.get(); }
    qx::OwnedList<PPolygroup>* GetPolygroupList() const { return m_pPolygroupList.get(); }
    qx::OwnedList<PDynamic>* GetDynamicList() const { return m_pDynamicList.get(); }
    qx::OwnedList<PParameter>* GetLaserParameterList() const { return m_pLaserParameterList.get(); }
    qx::OwnedList<CDrawOptions>* GetFillParameterList() const { return m_pFillParameterList.get(); }
    std::vector<CSubject*>* GetReferencedObjects() const { return m_pReferencedList.get(); }
    const qx::ComponentMap* GetComponentMap() const { return m_pComponentMap.get(); }
    CParseContext* GetContext() const { return m_pContext.get(); }

    int GetBuildCount() const { return m_iBuildCount; }
    bool IsBuilt() const { return m_bBuilt != 0; }
    // Built, and the build is the same whoever builds it: no code (laid out by the
    // parameter set and the reader's flags) and every font found in the database (none
    // taken from a font pool). A job may then take it as its own build.
    bool IsPlainBuild() const { return m_bBuilt != 0 && m_pPathList && m_bPlainBuild != 0; }
    bool IsExtentValid() const { return m_bExtentValid != 0; }
    // 0.0001 mm.
    void GetExtent(std::int32_t& xMin, std::int32_t& yMin, std::int32_t& xMax, std::int32_t& yMax) const;
    int GetMaxParameterIndex() const { return m_iMaxParameterIndex; }
    int GetTemplateParamExtra1() const { return m_iTemplateParamExtra1; }
    int GetTemplateParamExtra2() const { return m_iTemplateParamExtra2; }
    void GetTextExtent(float& left, float& right, float& top, float& bottom) const;
    std::uint8_t GetFillFlag1() const { return m_bFillFlags[0]; }
    std::uint8_t GetFillFlag2() const { return m_bFillFlags[1]; }
    std::uint8_t IsZOffsetUsed() const { return m_bZOffsetUsed; }
    // Builds read with the rewriting reader (CFixParser) and keep its text, in
    // which every object carries a uid, as the template text.
    void SetRewritingReader(bool on) { m_bRewritingReader = on ? 1 : 0; }
    bool IsRewritingReader() const { return m_bRewritingReader != 0; }
    // Set: the template must not be edited. Not part of the record, not copied.
    void SetEditLock(bool locked) { m_bEditLock = locked ? 1 : 0; }
    bool IsEditLocked() const { return m_bEditLock != 0; }

protected:
    // The reader of a build; a derived template may hand out a derived reader.
    virtual std::unique_ptr<CParser> NewParser(const char* text, int length, std::uint8_t readerFlags) const;

private:
    // Runs the reader and takes what it made; throws PPersistent::Exception
    // (code, "CTemplate", line * 65536 + column) when the text does not parse.
    void Parse(std::uint8_t readerFlags);
    void TakeResults(CParser& reader);
    std::unique_ptr<qx::OwnedList<PPath>> CopyPaths(PPath::Copies& items, bool own) const;
    // Fields of the record after the version; false (fail set) on a bad field.
    bool ReadBody(CIStream& is, const std::string& version);
    static std::string ReadText(CIStream& is, std::size_t maxDigits);
    // Destroys build products in the order their links need (fields, then the
    // paths they lay out, then the records, then the items); the context's
    // references to them are cleared first.
    static void DestroyProducts(CParseContext& context, std::unique_ptr<qx::OwnedList<PParameter>>& parameters,
                                std::unique_ptr<qx::OwnedList<PDynamic>>& dynamics,
                                std::unique_ptr<qx::OwnedList<PDrawingPath>>& drawingPaths,
                                std::unique_ptr<qx::OwnedList<PPath>>& paths,
                                std::unique_ptr<qx::OwnedList<PPolygroup>>& items,
                                std::unique_ptr<qx::OwnedList<CDrawOptions>>& fills);

    std::optional<std::string> m_Text;
    std::unique_ptr<qx::OwnedList<PParameter>> m_pLaserParameterList;
    std::unique_ptr<qx::OwnedList<PDynamic>> m_pDynamicList;
    std::unique_ptr<qx::OwnedList<PPath>> m_pPathList;
    std::unique_ptr<qx::OwnedList<PPolygroup>> m_pPolygroupList;
    std::unique_ptr<qx::OwnedList<PDrawingPath>> m_pDrawingPathList;
    std::uint8_t m_bExtentValid = 0;
    std::unique_ptr<std::vector<CSubject*>> m_pReferencedList;  // the objects are not owned
    std::int32_t m_iXMin = 0;
    std::int32_t m_iXMax = 0;
    std::int32_t m_iYMin = 0;
    std::int32_t m_iYMax = 0;
    std::unique_ptr<qx::OwnedList<CDrawOptions>> m_pFillParameterList;
    std::uint8_t m_bBuilt = 0;
    int m_iMaxParameterIndex = 1;
    int m_iTemplateParamExtra1 = 2;
    int m_iTemplateParamExtra2 = 0;
    const CParameterSet* m_pOwnerObject = nullptr;
    float m_fTextLeft = 0.0f;
    float m_fTextRight = 0.0f;
    float m_fTextTop = 0.0f;
    float m_fTextBottom = 0.0f;
    std::uint8_t m_bFillFlags[2] = {0, 0};
    std::uint8_t m_bZOffsetUsed = 0;
    std::uint8_t m_bRewritingReader = 0;
    std::uint8_t m_bEditLock = 0;
    std::uint8_t m_bPlainBuild = 0;
    std::uint8_t m_bExtentOfBuild = 0;  // the extent was measured on the build held now
    std::unique_ptr<qx::ComponentMap> m_pComponentMap;
    int m_iBuildCount = 0;
    std::unique_ptr<CParseContext> m_pContext;
};

namespace qx {
// Enters "CTemplate" in the class registry (static builds drop self-registering
// files that nothing else references).
void RegisterTemplateClass();
}  // namespace qx

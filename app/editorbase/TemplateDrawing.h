#pragma once
#include <memory>
#include <string>

class CParameterSet;
class CPerDatabase;
class CSysFontPool;
class CTemplate;
struct CTransMatrix;
class PDC;

// Drawing a template text without a window: the editor measures logos with it, the
// layout information and laser preview draw a whole layout. The text is built on the
// selected database (on an empty default one without a selection).

// Builds the text and draws it into device under transform, with the parameter set of
// that name, or the actual job's when the name is null or empty. False when the text
// does not build. flag and count are the callers' drawing switches (kept for them).
bool DrawTemplateToStream(PDC* device, const CTransMatrix& transform, const char* text, int length,
                          const char* parameterSetName, int flag, int count, CSysFontPool* fontPool);

// The same under the identity transform with the actual job's parameter set.
bool DrawTemplateToDevice(PDC* device, const char* text, int length, int flag, CSysFontPool* fontPool);

// A template text drawn as DrawTemplateToDevice draws it, built only when the text, the
// database, the parameter set or the font pool changed since the last draw: a view that
// paints the same text again and again reads it once.
class CTemplateDrawingCache {
public:
    CTemplateDrawingCache();
    ~CTemplateDrawingCache();
    CTemplateDrawingCache(const CTemplateDrawingCache&) = delete;
    CTemplateDrawingCache& operator=(const CTemplateDrawingCache&) = delete;

    // False (nothing drawn) when the text is empty or does not build.
    bool Draw(PDC* device, const std::string& text, CSysFontPool* fontPool);
    // How often a text was built (tests, benchmarks).
    int GetBuildCount() const { return m_nBuilds; }
    void Clear();

private:
    std::string m_text;
    CPerDatabase* m_pDatabase = nullptr;
    CParameterSet* m_pSet = nullptr;
    CSysFontPool* m_pFontPool = nullptr;
    std::unique_ptr<CTemplate> m_pTemplate;
    bool m_bBuilt = false;
    int m_nBuilds = 0;
};

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/editcmds/CGraphComponentPage.h"

class CDynamicFieldRef;
class CGraphEditTextDialog;
class CGraphTextFieldComponent;
class CGraphTextProperties;

// The property page of a text field (template 17107): besides what every component page
// offers, the text's line feed and character spacing (editable lists in the display
// unit), the text-field dialog (field width, fixed width, reference point) and the
// ring-marking dialog, and the in-place editing of the text in the host's floating
// text-edit window, which hands the edited elements back through CommitContent.
//
// A ring text cannot get a field layout from here, nor a text with a field layout a ring.
// Feed and spacing changes go out as one property command whose change hint names them
// (4 the feed, 10 the spacing); with an elliptic marking field a grown value is cut back
// so that the text stays inside the field's rectangle.
class CGraphTextPP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17107;
    static constexpr int IDC_X = 14164, IDC_Y = 14166, IDC_WIDTH = 14167, IDC_HEIGHT = 14171, IDC_ROTATION = 14169;
    static constexpr int IDC_SPIN_X = 14368, IDC_SPIN_Y = 14370, IDC_SPIN_WIDTH = 14371, IDC_SPIN_HEIGHT = 14383;
    static constexpr int IDC_SPIN_ROTATION = 14372;
    static constexpr int IDC_FEED = 14183, IDC_SPACING = 14861, IDC_SPACING_IMAGE = 14862, IDC_FEED_IMAGE = 18050;
    static constexpr int IDC_FIELD_BUTTON = 14758, IDC_RING_BUTTON = 14761;
    static constexpr int IDC_TURN_PLUS = 15078, IDC_TURN_MINUS = 15079, IDC_MIRROR_X = 14901, IDC_MIRROR_Y = 14753;
    static constexpr int IDC_KEEP = 14998, IDC_KEEP_IMAGE = 15102, IDC_INDEX = 14816, IDC_LAYER = 15138;
    static constexpr int IDC_FILL = 14860, IDC_HIDE = 14177;
    // Change hints of the one feed and spacing command.
    static constexpr int kFeedHint = 4;
    static constexpr int kSpacingHint = 10;
    // Texts the in-place edit shows when it refuses an end.
    static constexpr int kTooLongText = 16134;
    static constexpr int kNotAppliedText = 16200;

    explicit CGraphTextPP(QWidget* parent = nullptr);
    ~CGraphTextPP() override;

    // Opens the floating text-edit window over the edited text (the controller calls it
    // on a double click and after drawing a new text); selectAll selects the whole text
    // (a new text's default, which typing replaces), else the caret goes behind it.
    void StartTextEdit(bool selectAll = false);
    // The end of the in-place edit: 1 accepts (the window closes), 0 keeps it open.
    int CommitContent(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool changed) override;
    // The text has a fixed field width or a reference point (the editor asks while the
    // user resizes it).
    bool HasFixedLayout() const { return m_bFixedLayout != 0; }

    // --- handlers (public for the tests)
    void OnFeedSelected();
    void OnSpacingSelected();
    void OnFeedEdited();
    void OnSpacingEdited();
    // CBN_KILLFOCUS of either list: the whole page applies, then shows again.
    void OnListLeft();
    void OnTextFieldDialog();
    void OnRingDialog();
    bool OpenRingMarking() override
    {
        OnRingDialog();
        return true;
    }
    void ApplySize() override;

    const std::string& GetFeedText() const { return m_strFeed; }
    const std::string& GetSpacingText() const { return m_strSpacing; }

    // The lists' entries for a unit scale (millimetres per display unit).
    static std::vector<std::string> FeedEntries(float unitScale);
    static std::vector<std::string> SpacingEntries(float unitScale);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    bool Accepts(const Node& component) const override;
    void ExchangeFirst(qx::ui::FieldExchange& dx) override;
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;
    void ExchangeLast(qx::ui::FieldExchange& dx) override;

private:
    CGraphTextFieldComponent* Text() const;
    CGraphEditTextDialog* EditWindow() const;
    float ViewUnitScale() const;
    void FillLists(float unitScale);
    void TakeEntry(int listId);
    void CheckListText(int listId);
    // The typed feed (or spacing), cut back in an elliptic marking field.
    float LimitedFeed(CGraphTextFieldComponent& text, float typed, float current, bool width);

    std::string m_strFeed;
    std::string m_strSpacing;
    // The texts the last load showed: a value is applied only when its text changed.
    std::string m_strLoadedFeed;
    std::string m_strLoadedSpacing;
    unsigned char m_bFixedLayout = 0;
    float m_fLastUnitScale = 0.0f;
    bool m_bFilling = false;
};

#pragma once
#include <functional>
#include <memory>
#include <string>

class CGraphTextEditCtrl;
class QWidget;

// The format toolbar of the floating text-edit window as the window sees it: a pop-up
// window whose controls carry their ids (font chooser 14943, height 14942, alignment
// buttons 14765, 14939, 14941, 14944, matrix variable 14764), the format it shows and the
// control it acts on. The window makes the program's toolbar (CGraphTextEditToolbar) unless
// it is handed a maker of another.
class ITextEditToolbar {
public:
    virtual ~ITextEditToolbar() = default;
    virtual QWidget* GetWindow() = 0;
    virtual void SetTarget(CGraphTextEditCtrl* ctrl) = 0;
    virtual void ShowFontSelection(const std::string& fontName, int systemFont) = 0;
    // -1: mixed heights.
    virtual void ShowHeight(float height) = 0;
    virtual void ShowAlignment(const std::string& alignment) = 0;
    virtual std::string GetFontName() const = 0;
    virtual bool IsSystemFontShown() const = 0;
};

// Makes a toolbar for the window given as its parent; a null toolbar: the window runs
// without one.
using TextEditToolbarFactory = std::function<std::unique_ptr<ITextEditToolbar>(QWidget* parent)>;

#pragma once
#include <functional>
#include <string>
#include <string_view>

class CGraphModel;
class CPerDatabase;
class COrder;
namespace qx::shell {
class IParameterDialog;
}

// What the layout dialogs and the palette ask of the program beyond the database
// client's local state: the server's count of entries of a category, the product
// configuration's "Angle", the parameter-set editor. Tests put in their own answers.
// The program's answers come from the services of the open editor (its session).

namespace qx::editcmds {

struct LayoutServices {
    // CDatabaseClient::RefreshEntryNames.
    std::function<int(std::string_view category)> entryCount;
    // The actual product configuration's property "Angle"; empty without one.
    std::function<std::string()> productAngle;
    // Runs the parameter-set editor modally, registered as the main window's parameter
    // dialog meanwhile; its result.
    std::function<int()> runParameterDialog;
    // Whether the Ctrl key is held down now.
    std::function<bool()> ctrlDown;
    // The main window passes its keyboard commands on to the editor, or stops.
    std::function<void(bool)> enableEditorCommands;
    // The main window's active parameter dialog (null clears it).
    std::function<void(qx::shell::IParameterDialog*)> setActiveParameterDialog;
    // The configuration asks for the classic layout information.
    std::function<bool()> classicInfoDialog;
    // The actual job carries parameter sets of its own (the editor reloads it after the
    // parameter-set editor).
    std::function<bool()> actualJobNeedsReload;
};
LayoutServices& GetLayoutServices();
// Back to the program's services.
void ResetLayoutServices();

// The open editor's database client's selected database; null when none.
CPerDatabase* SelectedDatabase();
// That client's actual job when it is a COrder; null otherwise.
COrder* ActualJob();
// The layout editor's model of the main window; null without the editor.
CGraphModel* LayoutModel();
// The index levels of the actual job's parameter set (its "MaxUsedIndex"); 0 when there
// is no job or set.
int ActualIndexLevels();
// Whether the actual job carries parameter sets of its own (the services' answer).
bool ActualJobNeedsReload();
// A name between double quotes for template text, every quote inside doubled.
std::string QuotedTemplateName(std::string_view name);

}  // namespace qx::editcmds

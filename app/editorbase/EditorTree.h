#pragma once

class CGraphTwoIntProperty;
class CParameterSet;

// Helpers over the editor's parameter references shared by the model and the commands.

namespace qx::editor {

// The parameter set of the actual job ("PSet" entry named by the job, else the job's own
// set): the owner of the components' templates. Null without database, job or set.
CParameterSet* GetEditorJobParameterSet();

// With reset the index becomes 1 and the second value 0 (true). Otherwise each value
// above the threshold grows by amount; true when the second value grew, else whether the
// index grew. Null gives false.
bool ShiftParameterValues(CGraphTwoIntProperty* property, bool reset, int threshold, int amount);

}  // namespace qx::editor

/*
 * Gives fixed answers for the layer, import, template, variable, window and XML members of
 * CQuorvantix. The parameters are unnamed and neither checked nor written, so arguments passed by
 * reference come back with the value they had. No state is kept, and the order of calls makes no
 * difference. Some of these members are also called inside the class: ReadObjectContents reaches
 * three of them through OwnReader, and ReadLayerNames passes on the result of ReadLayers.
 */
#include "client/api/CQuorvantix.h"

// Members whose commands are not built yet: each reports qxcNotImplementedYet (texts come back
// empty, flags off) and sends nothing.
namespace qx::client {

// The code comes back where a count is expected, so test for it before using the result as a loop
// limit.
int32_t CQuorvantix::get_m_LayerNumber(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

// An empty text carries no reason; get_m_LayerNumber is the member that reports the code.
std::string CQuorvantix::get_m_LayerName(int16_t, std::string&, int16_t) {
    return {};
}

// Both names are non-const references, here and in the other layer members, so callers need string
// variables and cannot pass literals.
int32_t CQuorvantix::SetLayerRepeat(int16_t, std::string&, std::string&, int32_t) {
    return qxcNotImplementedYet;
}

// The layer getters have no separate output for the number. The code arrives in its place and has
// to be compared first.
int32_t CQuorvantix::GetLayerRepeat(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerDelay(int16_t, std::string&, std::string&, int32_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerDelay(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerMarkIndex(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerMarkIndex(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerDefaultIndex(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerDefaultIndex(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerScript(int16_t, std::string&, std::string&, int16_t, std::string&) {
    return qxcNotImplementedYet;
}

// The last string would hold the script; it keeps the caller's text, which must not be taken for
// one read from the layer.
int32_t CQuorvantix::GetLayerScript(int16_t, std::string&, std::string&, int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerVisible(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerVisible(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerPrint(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerPrint(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerLocked(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerLocked(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerActive(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerActive(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerVSeq(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerVSeq(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerMSeq(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerMSeq(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerColor(int16_t, std::string&, std::string&, int32_t) {
    return qxcNotImplementedYet;
}

// The code has the same type as a colour value, so an unchecked result could be used as a colour.
int32_t CQuorvantix::GetLayerColor(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerTransparency(int16_t, std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLayerTransparency(int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLayerApply(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::WriteLayerSettings(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

// Takes no arguments and writes nothing, so earlier calls to the layer setters have no effect that
// could be saved here.
int32_t CQuorvantix::WriteLayers() {
    return qxcNotImplementedYet;
}

// No path is opened in this or the other imports, so a missing file and a good one get the same
// answer.
int32_t CQuorvantix::ImportAi(const std::string&, const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportAiEx(const std::string&, const std::string&, const std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportBmp(const std::string&, int16_t, int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportTrace(const std::string&, const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportGif(const std::string&, int16_t, int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportMCL(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportSVG(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportTTF(const std::string&, const std::string&, const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

// No file is produced; a caller must look at the code before opening the target.
int32_t CQuorvantix::ExportDBObject(int16_t, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportDBObject(int16_t, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

// The three numbers are not range checked, so an impossible date is answered like a valid one.
int32_t CQuorvantix::SetLaserDate(int16_t, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLaserTime(int16_t, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

// None of the six references is assigned. Variables the caller left uninitialised stay that way
// and must not be read afterwards.
int32_t CQuorvantix::GetLaserDateTime(int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&) {
    return qxcNotImplementedYet;
}

// Five bool parameters follow each other, so swapped arguments compile without complaint; check
// their order against the declaration.
int32_t CQuorvantix::ImportTemplate(const std::string&, const std::string&, bool, bool, bool, bool, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportTemplateText(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

// No record is added to m_db either, so a lookup of the new name finds what it found before the
// call.
int32_t CQuorvantix::CreateTemplate(const std::string&, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetTemplateText(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

// Unlike GetTemplateAdjust, which zeroes its outputs when no data comes, this leaves the output
// text as it was.
int32_t CQuorvantix::GetTemplateText(const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::AddTemplateText(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetActualTemplate(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetActualTemplate(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetActualTemplateList(std::string&, std::string&) {
    return qxcNotImplementedYet;
}

// The cached record and its count stay, so get_m_ObjectNumber gives the same number after the
// call.
int32_t CQuorvantix::DeleteTemplate(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::DeleteLogo(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::DeleteFont(const std::string&) {
    return qxcNotImplementedYet;
}

// Returns at once without opening or waiting for a window.
int32_t CQuorvantix::ShowTemplateDlg() {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ShowMarkingDlg() {
    return qxcNotImplementedYet;
}

// The cached variables are not changed: get_m_VarValue goes on returning what ReadVarList stored.
int32_t CQuorvantix::SetVar(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarPrompt(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarListApply(int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarListClear() {
    return qxcNotImplementedYet;
}

// Nothing is collected between calls, so SetVarListClear has nothing to drop and SetVarListApply
// nothing to send.
int32_t CQuorvantix::SetVarList(int16_t, const std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarDate(const std::string&, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

// The last argument is a reference, while SetVarDate takes it by value, so a variable is needed
// here.
int32_t CQuorvantix::SetVarTime(const std::string&, int16_t, int16_t&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarSerial(const std::string&, int32_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetWindowState(int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetUIServiceMode(bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ShowPreview(int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetPreviewSource(int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::Center(double, double) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetCenter(double, double) {
    return qxcNotImplementedYet;
}

// This and XML_GetRoot are separate members whose names differ by one underscore; a change to one
// does not reach the other. The same holds for the two GetDatabase members.
int32_t CQuorvantix::XML__GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetLaser(std::string&) {
    return qxcNotImplementedYet;
}

// The output text is not filled, so check the code before handing it to an XML parser.
int32_t CQuorvantix::XML_GetTemplate(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetDatabase(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML__GetDatabase(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetParameterSet(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetConfiguration(int16_t, const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

// Called by ReadObjectContents once for each template name, after the parameter sets and
// configurations, when no m_reader is set.
int32_t CQuorvantix::ReadTemplate(int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

// The first of the content reads. Any result but qxcOK makes ReadObjectContents skip the remaining
// reads, and ReadObjectNames then returns that code before linking the templates. The shallow read
// does not come through here.
int32_t CQuorvantix::ReadParameterSet(int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ReadParameterValue(const std::string&, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

// A value stored by SetParameterValue is in the cached set, but this member does not look there.
int32_t CQuorvantix::GetParameterValue(const std::string&, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

// The cached template has the name in strParameterSet, yet the output string is not filled from
// it.
int32_t CQuorvantix::GetTemplateParameterSet(const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetSaveMode(int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetConfigurationValue(const std::string&, int16_t) {
    return qxcNotImplementedYet;
}

// Its result counts in ReadObjectContents just as that of ReadParameterSet does: anything but
// qxcOK stops the reads that follow.
int32_t CQuorvantix::ReadConfiguration(int16_t, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetTemplateConfiguration(const std::string&, std::string&) {
    return qxcNotImplementedYet;
}

// ReadLayerNames returns this result unchanged, so both members always report the same.
int32_t CQuorvantix::ReadLayers(int16_t, std::string&) {
    return qxcNotImplementedYet;
}

// Cached names stay as they are, so lookups continue to work with the old name.
int32_t CQuorvantix::RenameObject(int16_t, int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::CopyObject(int16_t, int16_t, std::string&, bool) {
    return qxcNotImplementedYet;
}

}  // namespace qx::client

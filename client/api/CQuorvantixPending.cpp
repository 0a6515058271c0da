#include "client/api/CQuorvantix.h"

// Members whose commands are not built yet: each reports qxcNotImplementedYet (texts come back
// empty, flags off) and sends nothing.
namespace qx::client {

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

int32_t CQuorvantix::ExportDBObject(int16_t, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportDBObject(int16_t, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLaserDate(int16_t, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetLaserTime(int16_t, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::GetLaserDateTime(int16_t&, int16_t&, int16_t&, int16_t&, int16_t&, int16_t&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportTemplate(const std::string&, const std::string&, bool, bool, bool, bool, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ImportTemplateText(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::CreateTemplate(const std::string&, const std::string&, const std::string&, bool) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetTemplateText(const std::string&, const std::string&) {
    return qxcNotImplementedYet;
}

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

int32_t CQuorvantix::DeleteTemplate(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::DeleteLogo(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::DeleteFont(const std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ShowTemplateDlg() {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::ShowMarkingDlg() {
    return qxcNotImplementedYet;
}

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

int32_t CQuorvantix::SetVarList(int16_t, const std::string&, std::string&, int16_t) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::SetVarDate(const std::string&, int16_t, int16_t) {
    return qxcNotImplementedYet;
}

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

int32_t CQuorvantix::XML__GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetRoot(std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::XML_GetLaser(std::string&) {
    return qxcNotImplementedYet;
}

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

int32_t CQuorvantix::RenameObject(int16_t, int16_t, std::string&, std::string&) {
    return qxcNotImplementedYet;
}

int32_t CQuorvantix::CopyObject(int16_t, int16_t, std::string&, bool) {
    return qxcNotImplementedYet;
}

}  // namespace qx::client

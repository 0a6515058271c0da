/*
 * Holds the list of replies that remote commands may get and answers how many fields a given reply
 * carries. Rows come in two kinds: "R" ties a keyword to one command, while "S" stands for a
 * keyword that is valid without a command. Both Add methods build a row and pass it to Append,
 * which guards the capacity; FillStandard loads the built-in rows by the same path. LookupResponse
 * scans the rows in the order they were added, so that order decides between duplicates.
 */
#include "client/engine/CResponseTable.h"

#include "client/engine/AutomationError.h"

namespace qx::client {

namespace {

// Plain pointers to literals let the whole table be constexpr, and the literals live as long as
// the program. There is no kind field, because FillStandard adds these rows through AddResponse,
// which makes each an "R" row.
struct StandardRow {
    const char* command;
    const char* keyword;
    int16_t count;
};

// The replies each remote command may get, in the order the table is filled: most commands
// answer "ACK" or "Error" with its code; those that return data name their keyword and field count.
constexpr StandardRow kStandardRows[] = {
    {"ImportAi", "ACK", 0}, {"ImportAi", "Error", 1},
    {"ImportBmp", "ACK", 0}, {"ImportBmp", "Error", 1},
    {"ImportGif", "ACK", 0}, {"ImportGif", "Error", 1},
    {"ImportMCL", "ACK", 0}, {"ImportMCL", "Error", 1},
    {"ImportSVG", "ACK", 0}, {"ImportSVG", "Error", 1},
    {"ImportTTF", "ACK", 0}, {"ImportTTF", "Error", 1},
    {"ImportTemplateText", "ACK", 0}, {"ImportTemplateText", "Error", 1},
    {"CreateTemplate", "ACK", 0}, {"CreateTemplate", "Error", 1},
    {"SetTemplateText", "ACK", 0}, {"SetTemplateText", "Error", 1},
    {"GetTemplateText", "TemplateText", 1}, {"GetTemplateText", "Error", 1},
    {"AddTemplateText", "ACK", 0}, {"AddTemplateText", "Error", 1},
    {"SetActualTemplate", "ACK", 0}, {"SetActualTemplate", "Error", 1},
    {"ConnectOnlineDB", "ACK", 0}, {"ConnectOnlineDB", "Error", 1},
    {"ConnectOfflineDB", "ACK", 0}, {"ConnectOfflineDB", "Error", 1},
    {"StartLaser", "ACK", 0}, {"StartLaser", "Error", 1},
    {"StopLaser", "ACK", 0}, {"StopLaser", "Error", 1},
    {"GetLaserStatus", "LaserStatus", 1}, {"GetLaserStatus", "Error", 1},
    {"DeleteTemplate", "ACK", 0}, {"DeleteTemplate", "Error", 1},
    {"DeleteLogo", "ACK", 0}, {"DeleteLogo", "Error", 1},
    {"DeleteFont", "ACK", 0}, {"DeleteFont", "Error", 1},
    {"MinimizeWnd", "ACK", 0}, {"MinimizeWnd", "Error", 1},
    {"MaximizeWnd", "ACK", 0}, {"MaximizeWnd", "Error", 1},
    {"RestoreWnd", "ACK", 0}, {"RestoreWnd", "Error", 1},
    {"ShowTemplateDlg", "ACK", 0}, {"ShowTemplateDlg", "Error", 1},
    {"ShowMarkingDlg", "ACK", 0}, {"ShowMarkingDlg", "Error", 1},
    {"Version", "ACK", 0}, {"Version", "Error", 1},
    {"SetExternText", "ACK", 0}, {"SetExternText", "Error", 1},
    {"SetDate", "ACK", 0}, {"SetDate", "Error", 1},
    {"SetTime", "ACK", 0}, {"SetTime", "Error", 1},
    {"SetSerial", "ACK", 0}, {"SetSerial", "Error", 1},
    {"SetVarList", "ACK", 0}, {"SetVarList", "Error", 1},
    {"DirectMarking", "ACK", 0}, {"DirectMarking", "Error", 1},
    {"ShowPreview", "ACK", 0}, {"ShowPreview", "Error", 1},
    {"SetPreviewSource", "ACK", 0}, {"SetPreviewSource", "Error", 1},
    {"CenterXY", "ACK", 0}, {"CenterXY", "Error", 1},
    {"CreateLayer", "ACK", 0}, {"CreateLayer", "Error", 1},
    {"DeleteLayer", "ACK", 0}, {"DeleteLayer", "Error", 1},
    {"RenameLayer", "ACK", 0}, {"RenameLayer", "Error", 1},
    {"SetLayerAttributes", "ACK", 0}, {"SetLayerAttributes", "Error", 1},
    {"GetLayerAttributes", "LayerAttributes", 13}, {"GetLayerAttributes", "Error", 1},
    {"GetNumberOfLayers", "NumberOflayers", 1}, {"GetNumberOfLayers", "Error", 1},
    {"GetLayerByVisibleSequence", "LayerName", 1}, {"GetLayerByVisibleSequence", "Error", 1},
    {"GetLayerScriptCode", "LayerScriptCode", 1}, {"GetLayerScriptCode", "Error", 1},
    {"SetLayerScriptCode", "ACK", 0}, {"SetLayerScriptCode", "Error", 1},
    {"CreateParameterSet", "ACK", 0}, {"CreateParameterSet", "Error", 1},
    {"EditParameterSet", "ACK", 0}, {"EditParameterSet", "Error", 1},
    {"GetParameterValue", "ParameterValue", 1}, {"GetParameterValue", "Error", 1},
    {"DeleteParameterSet", "ACK", 0}, {"DeleteParameterSet", "Error", 1},
    {"SetParameterSet", "ACK", 0}, {"SetParameterSet", "Error", 1},
    {"GetParameterSet", "ParameterSet", 1}, {"GetParameterSet", "Error", 1},
    {"AddIndexLevel", "ACK", 0}, {"AddIndexLevel", "Error", 1},
    {"GetNumberIndexLevels", "IndexLevels", 1}, {"GetNumberIndexLevels", "Error", 1},
    {"DeleteIndexLevel", "ACK", 0}, {"DeleteIndexLevel", "Error", 1},
    {"GroupSelectedComps", "ACK", 0}, {"GroupSelectedComps", "Error", 1},
    {"GroupAllComps", "ACK", 0}, {"GroupAllComps", "Error", 1},
    {"UnGroupComps", "ACK", 0}, {"UnGroupComps", "Error", 1},
    {"SetCompPosition", "ACK", 0}, {"SetCompPosition", "Error", 1},
    {"SetCompRotation", "ACK", 0}, {"SetCompRotation", "Error", 1},
    {"SetCompSize", "ACK", 0}, {"SetCompSize", "Error", 1},
    {"GetCompProps", "CompProps", 5}, {"GetCompProps", "Error", 1},
    {"GetProductConfiguration", "Error", 1}, {"GetProductConfiguration", "ProductConfiguration", 1},
    {"SetProductConfiguration", "ACK", 0}, {"SetProductConfiguration", "Error", 1},
    {"EditProductConfiguration", "ACK", 0}, {"EditProductConfiguration", "Error", 1},
    {"GetProductConfigurationValue", "ProductConfigurationValue", 1}, {"GetProductConfigurationValue", "Error", 1},
    {"CreateProductConfiguration", "ACK", 0}, {"CreateProductConfiguration", "Error", 1},
    {"DeleteProductConfiguration", "ACK", 0}, {"DeleteProductConfiguration", "Error", 1},
    {"GetObjectNames", "SendObjectNames", 2}, {"GetObjectNames", "Error", 1},
    {"GetGraphics", "SendGraphics", 1}, {"GetGraphics", "Error", 1},
    {"SaveDatabase", "ACK", 0}, {"SaveDatabase", "Error", 1},
    {"CreateDatabase", "ACK", 0}, {"CreateDatabase", "Error", 1},
    {"SelectDatabase", "ACK", 0}, {"SelectDatabase", "Error", 1},
    {"CopyObject", "ACK", 0}, {"CopyObject", "Error", 1},
    {"RenameObject", "ACK", 0}, {"RenameObject", "Error", 1},
    {"GetVarList", "SendVarList", 2}, {"GetVarList", "Error", 1},
    {"GetVersion", "SendVersion", 1}, {"GetVersion", "Error", 1},
    {"GetObjectDependency", "SendObjectDependency", 2}, {"GetObjectDependency", "Error", 1},
    {"GetLayerNames", "SendLayerNames", 2}, {"GetLayerNames", "Error", 1},
    {"SetLayerRepeat", "ACK", 0}, {"SetLayerRepeat", "Error", 1},
    {"SetLayerPrint", "ACK", 0}, {"SetLayerPrint", "Error", 1},
    {"SetLayerLocked", "ACK", 0}, {"SetLayerLocked", "Error", 1},
    {"SetLayerDelay", "ACK", 0}, {"SetLayerDelay", "Error", 1},
    {"SetIndexLevelForLayer", "ACK", 0}, {"SetIndexLevelForLayer", "Error", 1},
    {"GetParameterSetValues", "SendParameterSet", 1}, {"GetParameterSetValues", "Error", 1},
    {"GetLayers", "SendLayers", 1}, {"GetLayers", "Error", 1},
    {"SaveMode", "ACK", 0}, {"SaveMode", "Error", 1},
    {"GetDBName", "SendDBName", 2}, {"GetDBName", "Error", 1},
    {"ExportDBObject", "ACK", 0}, {"ExportDBObject", "Error", 1},
    {"ImportDBObject", "ACK", 0}, {"ImportDBObject", "Error", 1},
    {"GetActualTemplateName", "ActualTemplateName", 1}, {"GetActualTemplateName", "Error", 1},
    {"ImportTrace", "ACK", 0}, {"ImportTrace", "Error", 1},
    {"SetTemplateAdjust", "ACK", 0}, {"SetTemplateAdjust", "Error", 1},
    {"GetTemplateAdjust", "SendTemplateAdjust", 3}, {"GetTemplateAdjust", "Error", 1},
    {"GetMarkingTimeLaser", "SendMarkingTimeLaser", 1}, {"GetMarkingTimeLaser", "Error", 1},
    {"GetMarkingTimeCalc", "SendMarkingTimeCalc", 1}, {"GetMarkingTimeCalc", "Error", 1},
    {"GetTemplateList", "SendTemplateList", 2}, {"GetTemplateList", "Error", 1},
    {"SetTemplateList", "ACK", 0}, {"SetTemplateList", "Error", 1},
    {"SetMarkableMatrixCells", "ACK", 0}, {"SetMarkableMatrixCells", "Error", 1},
    {"UIServiceMode", "ACK", 0}, {"UIServiceMode", "Error", 1},
    {"ImportTemplate", "ACK", 0}, {"ImportTemplate", "Error", 1},
    {"SetLaserDate", "ACK", 0}, {"SetLaserDate", "Error", 1},
    {"SetLaserTime", "ACK", 0}, {"SetLaserTime", "Error", 1},
    {"GetLaserDateTime", "SendLaserDateTime", 6}, {"GetLaserDateTime", "Error", 1},
};

}  // namespace

// The command becomes the key and the keyword the second thing to match, so one command can have
// several rows, such as "ACK" with 0 fields and "Error" with 1. Neither the count nor an existing
// row for the same pair is checked.
void CResponseTable::AddResponse(const std::string& command, const std::string& keyword, int16_t count) {
    Append(Row{"R", command, keyword, count});
}

// Here the keyword itself is the key and the row's keyword stays empty. After adding "Ready" with
// 2, a lookup of kind "S" with key "Ready" returns 2, whatever it passes as keyword.
void CResponseTable::AddGenericResponse(const std::string& keyword, int16_t count) {
    Append(Row{"S", keyword, std::string(), count});
}

void CResponseTable::Append(Row row) {
    // The check comes before the insertion, so a refused row leaves the table as it was. Both
    // kinds share this one limit, and the error names CEngine.AddResponse as its source for
    // generic rows too.
    if (m_rows.size() >= kCapacity) throw AutomationError(9, "CEngine.AddResponse", "Subscript out of range");
    // The row was taken by value, so its strings can be moved into the table instead of being
    // copied again.
    m_rows.push_back(std::move(row));
}

// Returns the field count of the first match, or -1. For "GetObjectNames", the keyword
// "SendObjectNames" gives 2, "Error" gives 1 and "ACK" gives -1 with the standard rows alone. An
// "R" lookup does not fall back to the generic rows; a caller that wants those must ask again with
// "S" and the keyword as key.
int16_t CResponseTable::LookupResponse(const std::string& kind, const std::string& key, const std::string& keyword) const {
    if (kind != "R" && kind != "S") return -1;
    for (const Row& row : m_rows) {
        // Comparisons are exact, including case, so a row must spell its keyword just as the reply
        // carries it: the standard row for "GetNumberOfLayers" matches "NumberOflayers" and not
        // "NumberOfLayers".
        if (row.kind != kind || row.key != key) continue;
        // Only "R" rows are tied to a keyword as well. Without this test, every reply to a command
        // would get the count of that command's first row.
        if (kind == "R" && row.keyword != keyword) continue;
        // The first match wins, so a later row for the same command and keyword takes up space but
        // does not change the result. To replace a standard count, the new row has to be added
        // before FillStandard runs.
        return row.count;
    }
    // Callers must test for -1 and not for 0, since 0 is a proper count: an "ACK" reply has no
    // fields.
    return -1;
}

// Drops rows of both kinds, including the standard ones, and so frees the full capacity. Lookups
// then return -1 until rows are added again.
void CResponseTable::Clear() { m_rows.clear(); }

// Adds to what is already there without clearing it, so a second call stores the standard rows
// twice. If the capacity runs out on the way, the error from Append passes through and the rows
// added up to then remain.
void CResponseTable::FillStandard() {
    for (const StandardRow& row : kStandardRows) AddResponse(row.command, row.keyword, row.count);
}

}  // namespace qx::client

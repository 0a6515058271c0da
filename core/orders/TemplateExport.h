#pragma once
#include <string>

class CPerDatabase;

// A template of a database drawn into a file: as SVG or as an MCL vector file. The
// drawing comes from a job of that template that is entered nowhere, so the database
// keeps every entry it holds. The file is replaced only once it is written whole.
namespace qx {

// False without a database, for a missing template, when the drawing fails or the
// file cannot be written.
bool ExportTemplateToSvg(CPerDatabase* database, const std::string& templateName, const std::string& path);
bool ExportTemplateToMcl(CPerDatabase* database, const std::string& templateName, const std::string& path);

}  // namespace qx

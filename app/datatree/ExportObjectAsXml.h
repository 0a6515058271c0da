#pragma once

class CPerDatabase;

// Writes the element of the stored object (category, name) into the file, as the
// controller's tree holds it: the element serialised at indentation level 1 with
// formatting, UTF-8 without declaration, and one line end. The file is created or
// truncated. False, with no file touched, when the object is missing or has no
// element; false also when the file cannot be written.
bool ExportObjectAsXml(CPerDatabase* database, const char* category, const char* name, const char* fileName);

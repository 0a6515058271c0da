#pragma once
#include "core/persist/CXmlLibWrapper.h"

class CProductConf;

// The line setups of the controller tree ("/Root/Databases/Database/LineSetups"):
// one "LineSetup" per product configuration, in the holder's current tree. A line
// setup carries the identity of its configuration (attributes "ID", "Name") and the
// configuration's "Mode" as the child "Mode"; the line's further hardware belongs to
// the line configuration, which this system does not have.
class CXmlConfigToLineSetup {
public:
    // The "LineSetup" of the configuration, made or updated (found by "ID", else by
    // "Name", compared in code) under the holder tree's lock. Null when it cannot be
    // made (no tree, no "LineSetups", no "Mode"): a message beginning
    // "CXmlConfigToLineSetup::ConfigToLineSetup: " goes to the standard output. With
    // `notify` set a change document is sent for the element.
    static xmlNodePtr ConfigToLineSetup(CProductConf* configuration, const char* name, bool notify);
};

// Finds the "LineSetup" of the configuration (by ID when given, else by name) in the
// holder's current tree. Removing it is left to the line configuration, which this
// system lacks, so nothing changes; true when it was found.
bool DeleteConfigurationLineSetup(const char* name, const char* id);

class CPerDatabase;

// The line setup of every product configuration of the database (category
// "Product", in name order); nothing without the category. No change documents.
void ConvertProductsToLineSetups(CPerDatabase* database);

#pragma once
#include "core/persist/CXmlLibWrapper.h"

class CProductConf;
class CXmlDomTreeCtrl;

// The line setups of the controller tree ("/Root/Databases/Database/LineSetups"):
// one "LineSetup" per product configuration, in the tree handed in. A line
// setup carries the identity of its configuration (attributes "ID", "Name") and the
// configuration's "Mode" as the child "Mode"; the line's further hardware belongs to
// the line configuration, which this system does not have.
class CXmlConfigToLineSetup {
public:
    // The "LineSetup" of the configuration, made or updated (found by "ID", else by
    // "Name", compared in code) under the tree's lock. Null when it cannot be made (no
    // "LineSetups", no "Mode"): a message beginning
    // "CXmlConfigToLineSetup::ConfigToLineSetup: " goes to the standard output. With
    // `notify` set a change document is sent for the element.
    static xmlNodePtr ConfigToLineSetup(CXmlDomTreeCtrl& tree, CProductConf* configuration, const char* name,
                                        bool notify);
};

// Finds the "LineSetup" of the configuration (by ID when given, else by name) in the
// tree. Removing it is left to the line configuration, which this
// system lacks, so nothing changes; true when it was found.
bool DeleteConfigurationLineSetup(CXmlDomTreeCtrl& tree, const char* name, const char* id);

class CPerDatabase;

// The line setup of every product configuration of the database (category
// "Product", in name order) in the tree; nothing without the category. No change
// documents.
void ConvertProductsToLineSetups(CXmlDomTreeCtrl& tree, CPerDatabase* database);

#pragma once
#include "core/persist/CXmlLibWrapper.h"

class CPerDatabase;
class CXmlDomTreeCtrl;

// The values only the controller keeps, merged into the data tree mirror from the
// controller's stored tree file: containers, line setups, container IDs, the fillings
// pool, partition IDs and the templates' variables. The tree owns one.
class CStoredTreeMerge {
public:
    explicit CStoredTreeMerge(CXmlDomTreeCtrl& tree) : m_tree(tree) {}
    CStoredTreeMerge(const CStoredTreeMerge&) = delete;
    CStoredTreeMerge& operator=(const CStoredTreeMerge&) = delete;

    // Values only the controller keeps, from its stored tree file
    // ("/Vornalis/Database/db.xml" below the controller root). 40101 when the file
    // is missing or does not parse (the mirror unchanged).
    int MergeStoredTree(CPerDatabase* database);
    // Merge steps on the parsed stored document.
    int CopyContainers(xmlDocPtr storedDocument);
    bool StampContainers();
    int CopyLineSetups(xmlDocPtr storedDocument, CPerDatabase* database);
    int AddActualLineSetup();
    int CopyContainerIds(xmlDocPtr storedDocument);
    int CopyFillingsPool(xmlDocPtr storedDocument);
    // Each mirror GraphObject gets deep copies of the "PartitionIDS" elements that
    // the stored GraphObject of the same ID holds (those it had are replaced).
    int CopyPartitionIds(xmlDocPtr storedDocument);
    // Appends to each template's Variables the stored Variable elements it lacks.
    // 0 without file; 40027 (nothing copied) when a stored template has no
    // Variables, an ID that cannot be addressed, or the mirror lacks its Variables.
    int MergeStoredVariables();

private:
    CXmlDomTreeCtrl& m_tree;
};

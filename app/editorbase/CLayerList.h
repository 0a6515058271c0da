#pragma once
#include <map>
#include <memory>
#include <vector>

#include "app/editorbase/CLayer.h"

class CUniComboBox;
class ILayerComponents;
namespace qx::diagram {
class Node;
}

// The layers of one template, keyed by layer number: hands out numbers, knows the
// active layer, keeps the view and marking sequences 1..n when one changes or a layer
// goes, removes layers with their components and filters components by the state of
// their layer.
class CLayerList {
public:
    enum SequenceKind { kVisibleSequence = 1, kMarkingSequence = 2 };
    enum FilterMask { kFilterLocked = 1, kFilterNotPrinted = 2, kFilterHidden = 4 };

    CLayerList() = default;
    CLayerList(const CLayerList&) = delete;
    CLayerList& operator=(const CLayerList&) = delete;

    // Takes the record; one without a number gets the next free one. A record already
    // under that number is replaced (and deleted). The number; -1 for none.
    int AddLayer(std::unique_ptr<CLayer> layer);
    // "Default Layer", number 0, active, both sequences 1.
    int AddDefaultLayer();
    CLayer* GetLayer(int id) const;
    int GetCount() const { return static_cast<int>(m_layers.size()); }
    // The first active layer by number; null when none is.
    CLayer* GetActiveLayer() const;
    // False for none or the active one; a locked one is refused with a message.
    bool SetActiveLayer(CLayer* layer);
    bool SetActiveLayerById(int id);
    // The number of the first layer (by number) at that place; -1 when none or for
    // another kind.
    int FindIdBySequence(int sequence, int kind) const;
    // The numbers in the order of that sequence; in number order when the sequence is
    // not exactly 1..n.
    std::vector<int> GetIdsInSequence(int kind) const;
    // Moves the layer to place n (1..count), shifting the layers in between.
    bool SetVisibleSequence(CLayer* layer, int sequence);
    bool SetMarkingSequence(CLayer* layer, int sequence);
    // Same numbers, copies of every record (CLayer::Clone).
    std::unique_ptr<CLayerList> Clone() const;
    // Every layer's name, sorted, with its number as the item's pointer value.
    void FillListControl(CUniComboBox* box) const;
    // Empties the list; the records are deleted either way (the list owns them), so
    // deleteRecords only says what callers meant.
    void Clear(bool deleteRecords = true);
    void RemoveAll() { Clear(true); }
    // 0 nothing removed, 1 removed without components, 2 removed with its components
    // (deleted through the controller as one undoable command).
    int RemoveLayer(int id, ILayerComponents* controller, bool noQuestions);
    static bool IsLayerFiltered(const CLayer* layer, int mask);
    bool IsComponentFiltered(const qx::diagram::Node* component, int mask) const;
    void RemoveFilteredComponents(std::vector<qx::diagram::Node*>* components, int mask) const;

    int GetNextFreeId() const { return m_iNextFreeId; }
    // Numbers in ascending order.
    std::vector<int> GetIds() const;

private:
    bool SetSequence(CLayer* layer, int sequence, int CLayer::*field);

    std::map<int, std::unique_ptr<CLayer>> m_layers;
    int m_iNextFreeId = 0;
};

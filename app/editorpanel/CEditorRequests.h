#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/diagram/Region.h"

class CGraphModel;
class CLayerList;
class CLayoutEditGraphDialog;
namespace qx::diagram {
class Node;
}

// The layout editor panel's answers to the remote executor's requests (user messages
// 1285-1347; the arguments come in the executor's request record): templates made,
// reloaded, made actual and appended to from text, the single selected component's place,
// size and rotation, and the layer requests, which work on the template in the editor or
// on any other of the database. The panel owns one and hands it its messages; it keeps
// whether a remote change is stored at once, which the remote "save mode" switches.
class CEditorRequests {
public:
    explicit CEditorRequests(CLayoutEditGraphDialog& panel);
    ~CEditorRequests();
    CEditorRequests(const CEditorRequests&) = delete;
    CEditorRequests& operator=(const CEditorRequests&) = delete;

    // The message's result (0 for a message that is none of the requests).
    std::intptr_t OnMessage(unsigned msg, std::intptr_t lParam);
    // A client's request is being served: its result answers it, no window does.
    bool IsServing() const { return m_iServing > 0; }
    void SetStoreAfterRemoteChange(bool on) { m_bStoreAfterRemoteChange = on; }
    bool IsStoreAfterRemoteChange() const { return m_bStoreAfterRemoteChange; }
    // On (the default), a layer query on a template outside the editor reads only the text's
    // LAYER statements once the template's build has read the text without error; off, it
    // reads the whole text. The answers are the same; a megabyte takes seconds read whole.
    void SetLayersFromStatements(bool on) { m_bLayersFromStatements = on; }
    // The single selected component's bounds and rotation (tenths of a degree); 1 without a
    // controller, 35 unless exactly one suitable component is selected.
    int GetSelectedComponentProps(qx::diagram::IntRect& bounds, int& rotation) const;

private:
    std::intptr_t Serve(unsigned msg, std::intptr_t lParam);
    struct LayerTarget;

    CGraphModel& Model() const;
    std::intptr_t OnCreateTemplate();
    std::intptr_t OnReloadOrder();
    std::intptr_t OnSetActualTemplate();
    std::intptr_t OnLoadTemplateText();
    std::intptr_t OnCenterXY();
    std::intptr_t OnSingleComponent(unsigned msg, std::intptr_t lParam);
    std::intptr_t OnRefreshPropertyPage();
    std::intptr_t OnLayerQuery(unsigned msg);
    std::intptr_t OnLayerSetter(unsigned msg);
    int ReadLayerTarget(const std::string& templateName, bool setter, LayerTarget& target);
    int StoreLayerTarget(LayerTarget& target);
    int SetIndexLevel(LayerTarget& target, int layerId, int level);
    // Layers made, removed and renamed, their settings and scripts (1340-1347).
    std::intptr_t OnLayerEdit(unsigned msg);
    std::intptr_t OnLayerRead(unsigned msg);
    // The edit on the target's layers (in the editor through its undoable command), then
    // the store; the edit's code when it refuses.
    int ApplyLayerEdit(LayerTarget& target, const std::function<int(CLayerList&)>& edit);
    bool LayerHoldsComponents(LayerTarget& target, int layerId);
    // "key:value:..." pairs of the layer settings, all checked before any is set.
    int SetLayerAttributes(LayerTarget& target, int layerId, const std::string& pairs);
    qx::diagram::Node* SingleSelected(int& result) const;

    CLayoutEditGraphDialog& m_panel;
    int m_iServing = 0;
    bool m_bStoreAfterRemoteChange = true;
    bool m_bLayersFromStatements = true;
};

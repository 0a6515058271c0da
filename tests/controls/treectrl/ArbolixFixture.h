#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CTreeDialog.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Variant.h"
#include "platform/sys/MemoryProfile.h"

namespace arbolix::test {

// Records the events fired at it, by id.
class EventRecorder : public qx::Dispatch {
public:
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant>, qx::Variant*) override
    {
        ids.push_back(id);
        return qx::S_OK;
    }
    std::vector<qx::DispId> ids;
};

// One control made by its ProgID, its window 400 × 300 and shown, its events recorded;
// the library's profile in memory. CreateTree() makes the tree dialog.
class ArbolixTest : public ::testing::Test {
protected:
    ArbolixTest();
    ~ArbolixTest() override;

    // Calls a member with its arguments; fails the test when the call fails.
    qx::Variant Call(qx::DispId id, std::vector<qx::Variant> args = {});
    qx::HRESULT TryCall(qx::DispId id, std::vector<qx::Variant> args, qx::Variant* result = nullptr);

    void CreateTree();
    // InsertItemW with the texts given.
    void Insert(const std::u16string& parent, const std::u16string& name, int32_t index = 1,
                const std::u16string& modTime = {}, const std::u16string& vectors = {},
                const std::u16string& markTime = {}, int32_t type = 2, bool updateParent = false);

    CTreeDialog& Tree();
    QTreeWidget& Widget();
    // Column 0 of the top-level rows, or of the items of one of them.
    std::vector<QString> Categories();
    std::vector<QString> Items(int category);
    std::vector<QString> Column(int category, int column);
    QTreeWidgetItem* ItemNamed(const QString& text);
    std::u16string Text(qx::DispId id, std::vector<qx::Variant> args = {});

    qx::platform::MemoryProfile m_profile;
    qx::RefPtr<CArbolixCtrl> m_pCtrl;
    qx::RefPtr<EventRecorder> m_pEvents;
};

}  // namespace arbolix::test

#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "app/remote/ILayoutCommands.h"

class CQuorvantixUICommands;
class CLayoutEditGraphDialog;

// The executor's operations on the layout editor: its selected components, the store mode,
// and the layers of a job's template with their settings and scripts. Each stores its
// request in the executor's record and sends one message to the layout editor panel, all on
// the user-interface thread; a change of the actual job refreshes the laser preview.
class CLayoutOperations final : public qx::remote::ILayoutCommands {
public:
    explicit CLayoutOperations(CQuorvantixUICommands& executor) : m_Executor(executor) {}

    int CenterXY(float x, float y) override;
    int SetCompPosition(std::int32_t x, std::int32_t y) override;
    int SetCompSize(std::int32_t width, std::int32_t height) override;
    int SetCompRotation(std::int32_t tenths) override;
    int SaveMode(const std::string& mode) override;
    int GroupSelectedComps() override;
    int GroupAllComps() override;
    int UnGroupComps() override;
    int GetCompProps(std::int32_t& left, std::int32_t& top, std::int32_t& width, std::int32_t& height,
                     std::int32_t& rotation) override;
    int GetLayerNames(const std::string& job, std::string& text) override;
    int GetLayers(const std::string& job, std::string& text) override;
    int SetLayerRepeat(const std::string& job, const std::string& layer, int count) override;
    int SetLayerDelay(const std::string& job, const std::string& layer, int delay) override;
    int SetLayerLocked(const std::string& job, const std::string& layer, bool locked) override;
    int SetLayerPrint(const std::string& job, const std::string& layer, bool print) override;
    int SetIndexLevelForLayer(const std::string& job, const std::string& layer, int level) override;
    int CreateLayer(const std::string& job, const std::string& layer) override;
    int DeleteLayer(const std::string& job, const std::string& layer) override;
    int RenameLayer(const std::string& job, const std::string& layer, const std::string& newName) override;
    int GetLayerAttributes(const std::string& job, const std::string& layer, std::string& text) override;
    int SetLayerAttributes(const std::string& job, const std::string& layer, const std::string& pairs) override;
    int GetNumberOfLayers(const std::string& job, std::string& text) override;
    int GetLayerByVisibleSequence(const std::string& job, int place, std::string& name) override;
    int GetLayerScriptCode(const std::string& job, const std::string& layer, int script, std::string& text) override;
    int SetLayerScriptCode(const std::string& job, const std::string& layer, int script,
                           const std::string& text) override;

private:
    // The main window's layout editor panel; null without one.
    CLayoutEditGraphDialog* GetEditorPanel() const;
    // Editor commands to the panel's controller, then its store (1325) and that result.
    int RunEditorCommands(std::initializer_list<int> commands);
    // A layer message to the layout editor for the job and the preview refresh after it.
    int SendLayerChange(unsigned msg, const std::string& job, const std::string& layer,
                        const std::function<void()>& store);

    CQuorvantixUICommands& m_Executor;
};

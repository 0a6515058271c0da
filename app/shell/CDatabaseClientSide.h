#pragma once
#include "app/shell/CDirectMarkingController.h"

class CDatabaseClient;

namespace qx::shell {

// Direct marking's view of the selected database through the program's database client:
// the actual job, its parameter set and product configuration, the database control. The
// program makes one over the client it hands the panels and selects it for the marking
// controller (CDirectMarkingController::SetSelectedSide) for as long as the client lives.
// Asked on the user-interface thread (the controller sends the worker's questions there).
class CDatabaseClientSide final : public IDirectMarkingSide {
public:
    explicit CDatabaseClientSide(CDatabaseClient& client) : m_Client(client) {}

    std::string GetActualJobName() override;
    std::string GetActualJobConfig() override;
    std::string GetActualJobParameterSet() override;
    std::string GetSingleJobTemplateName() override;
    qx::DispatchPtr GetDatabaseControl() override;
    bool GetProductConfigProperty(std::string_view name, std::string& value) override;

private:
    CDatabaseClient& m_Client;
};

}  // namespace qx::shell

#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "jobrix/IAutomation.h"

namespace qx::test {

// A scripted stand-in for the automation class: it records every call ("Connect(TCP,127.0.0.1,
// 10888)", "get_m_iOnOfflineDB()"), answers from a small model of the two databases, and
// returns scripted results. XML__GetRoot builds the description in the form of the class's
// root view (Root, Databases, Database with Templates, ParameterSets, Configurations; the
// online database only while the laser answers).
class FakeAutomation : public qx::jobrix::IAutomation {
public:
    struct Layer {
        std::string name;
        std::string repeat = " 1";  // as the class writes them: a blank before a non-negative number
        std::string delay = " 0";
    };
    struct Template {
        std::string name;
        std::optional<std::string> parameterSetID;  // none: no ParameterSetID element
        std::optional<std::string> configurationID;
        std::vector<Layer> layers;
    };
    struct Object {
        std::string id;
        std::string name;
        int32_t indexLevels = 0;  // parameter sets: GetParameterIndex's answer
    };
    struct Database {
        std::string name;
        std::vector<Template> templates;
        std::vector<Object> parameterSets;
        std::vector<Object> configurations;
    };

    // [0] the online, [1] the offline database.
    std::array<Database, 2> databases;
    int16_t selector = 1;
    bool laserAnswers = true;  // the online database is in the description
    // What GetActualDatabase finds the main program on; it switches the selection to it.
    std::optional<std::pair<int16_t, std::string>> actual;
    // GetLaserStatus answers these in turn, then `laserStatus`.
    std::deque<int32_t> laserStates;
    int32_t laserStatus = 1;
    // Results by member name, in turn; members without a script return 1 (the model's
    // members their model answer).
    std::map<std::string, std::deque<int32_t>> results;
    // Replaces the description text when set.
    std::optional<std::string> descriptionText;
    std::string version = "2.12.7";
    // A wait of every member that sends a command to the main program (not the cache reads).
    std::chrono::milliseconds commandDelay{0};
    // Runs at every call, after it was recorded (a pump, a change of the model).
    std::function<void(const std::string& call)> onCall;

    std::vector<std::string> calls;
    int32_t connectTimeout = 30, laserConnectTimeout = 60, commandTimeout = 10;

    // The calls whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;
    std::string Description() const;
    Database& Selected() { return databases[selector == 0 ? 0 : 1]; }

    void put_m_iConnectTimeout(int32_t seconds) override;
    void put_m_iLaserConnectTimeout(int32_t seconds) override;
    void put_m_iCommandTimeout(int32_t seconds) override;
    int32_t Connect(const std::string& strConnectionType, const std::string& strRemoteHostName,
                    const std::string& strRemotePort) override;
    int32_t Disconnect() override;
    int32_t GetVersion(int16_t iComponent, std::string& strVersion) override;
    int16_t get_m_iOnOfflineDB() override;
    std::string get_m_strDBName() override;
    int32_t GetActualDatabase(std::string& strDatabaseName) override;
    int32_t SelectDatabase(int16_t iOnOffline) override;
    int32_t ConnectOnlineDB(const std::string& strLaserName) override;
    int32_t ConnectOfflineDB(const std::string& strDatabaseName) override;
    int32_t SaveDatabase(int16_t iOnOffline) override;
    int32_t GetLaserStatus() override;
    int32_t XML__GetRoot(std::string& oDOM) override;
    int32_t get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) override;
    std::string get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) override;
    int32_t get_m_LayerNumber(int16_t iOnOffline, const std::string& strTemplateName) override;
    std::string get_m_LayerName(int16_t iOnOffline, const std::string& strTemplateName, int16_t iLayerNb) override;
    int32_t GetParameterIndex(const std::string& strParameterSetName) override;
    int32_t SetLayerRepeat(int16_t iOnOffline, const std::string& strTemplateName, const std::string& strLayerName,
                           int32_t lLayerRepeat) override;
    int32_t SetLayerDelay(int16_t iOnOffline, const std::string& strTemplateName, const std::string& strLayerName,
                          int32_t lLayerDelay) override;
    int32_t SetLayerMarkIndex(int16_t iOnOffline, const std::string& strTemplateName,
                              const std::string& strLayerName, int16_t iMarkIndex) override;
    int32_t WriteLayerSettings(int16_t iOnOffline, const std::string& strTemplateName) override;
    int32_t SetTemplateParameterSet(const std::string& strTemplateName,
                                    const std::string& strParameterSetName) override;
    int32_t SetTemplateConfiguration(const std::string& strTemplateName,
                                     const std::string& strConfigurationName) override;
    int32_t SetActualTemplate(const std::string& strTemplateName) override;
    int32_t StartLaser() override;
    int32_t DirectMark() override;
    int32_t SetWindowState(int16_t iWindowState) override;
    int32_t SetUIServiceMode(bool bServiceMode) override;
    int32_t ShowPreview(int16_t iPreviewState) override;

private:
    // Records the call, runs the hook, waits for commands; the scripted result or `fallback`.
    int32_t Call(const std::string& member, const std::vector<std::string>& arguments, int32_t fallback,
                 bool command);
    const Database* Find(int16_t selector) const;
    const Template* FindTemplate(int16_t selector, const std::string& name) const;
};

}  // namespace qx::test

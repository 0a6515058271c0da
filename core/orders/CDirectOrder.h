#pragma once
#include "core/orders/COrder.h"

#include <cstdint>

// The order of direct marking: the controller connection streams the content
// itself and reports how far it got; the order only resolves the parameter set
// and the product configuration the controller is told to use. It draws
// nothing and builds no template.
//
// Record: parameter-set name and configuration name, each "<length>:<text>:",
// then the persistent base record.
class CDirectOrder : public COrder {
public:
    static constexpr const char* kClassName = "CDirectOrder";
    static constexpr const char* kTemplateName = "DirectTemplate";
    static constexpr std::int32_t kMarkingTime = 5000000;

    explicit CDirectOrder(CPerDatabase* database = nullptr);
    ~CDirectOrder() override;

    // Without both names: fail set and only the base record written.
    void Store(COStream& os) override;
    // Not prepared afterwards. Names up to 7 length digits each.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // Base data and both names of another direct (or any) order.
    void Assign(const PPersistent& other) override;

    // Resolves parameter set and configuration (arguments unused); 0 with a
    // console line when either is missing, else 1. No template is built.
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC*) override {}
    bool Draw(PDC*) override { return false; }
    // time := 5000000; width and height untouched.
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    void MarkingDone(bool) override {}
    // The flag the connection sets; while false two progress lines go to the console.
    bool IsRenderComplete() const override;
    bool GetReferencePoint(std::int32_t&, std::int32_t&) const override { return false; }
    void SetRunOption(int) override {}
    bool CheckDynamics(int) override { return true; }
    void UpdatePaths(int, float, void*) override {}

    // A change of an observed object prepares the order again at once.
    void Update(CSubject* subject) override;

    // --- set by the streaming code of the controller connection ---------------------------
    void SetRenderComplete(bool complete) { m_bRenderComplete = complete ? 1 : 0; }
    void SetCharactersRead(std::int32_t count) { m_iCharactersRead = count; }
    void SetIntegersSent(std::int32_t count) { m_iIntegersSent = count; }
    std::int32_t GetCharactersRead() const { return m_iCharactersRead; }
    std::int32_t GetIntegersSent() const { return m_iIntegersSent; }

private:
    std::uint8_t m_bRenderComplete = 0;
    std::int32_t m_iUnused1 = 0;
    std::int32_t m_iUnused2 = 0;
    std::int32_t m_iCharactersRead = 0;
    std::int32_t m_iIntegersSent = 0;
};

namespace qx::order {

// The names record of the direct and vector-channel orders (see CDirectOrder).
void StoreNamesRecord(COrder& order, COStream& os);
// Clears prepared, reads both names into the order and then the base record.
void RestoreNamesRecord(COrder& order, CIStream& is);
// Base data of the other order and, from any order, both names.
void AssignNames(COrder& order, const PPersistent& other);
// Resolves parameter set and configuration; false with a console line naming
// `className` and the step that failed.
bool ResolveNames(COrder& order, const char* className);

}  // namespace qx::order

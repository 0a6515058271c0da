#pragma once
#include "core/orders/COrder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// An order for content that reaches the controller over the separate vector
// channel: it only resolves the parameter set and the product configuration
// and validates the head. It draws nothing. Record as the direct order's.
class CVectorChannelOrderAbstract : public COrder {
public:
    static constexpr int kChannelValueCount = 6;
    // The channel value GetTimeAndSize clears.
    static constexpr int kPendingValue = 3;

    CVectorChannelOrderAbstract(CPerDatabase* database, const char* templateName);
    // Frees the buffer under the order lock.
    ~CVectorChannelOrderAbstract() override;

    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    // Base data and both names of the other order.
    void Assign(const PPersistent& other) override;

    // 1 when prepared; else parameter set, configuration and head; 0 with a
    // console line when a name names nothing.
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC*) override {}
    void PrimeDevice(PDC*) override {}
    void SetRunOption(int) override {}
    void Refresh() override {}
    void UpdatePaths(int, float, void*) override {}
    // True, nothing drawn.
    bool Draw(PDC*) override { return true; }
    // Clears the pending channel value; outputs untouched.
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    bool IsRenderComplete() const override { return true; }
    bool CheckDynamics(int) override { return true; }
    bool GetReferencePoint(std::int32_t&, std::int32_t&) const override { return false; }

    // Changes of the observed objects are ignored.
    void Update(CSubject*) override {}

    std::int32_t GetChannelValue(int i) const { return m_ChannelValues.at(static_cast<std::size_t>(i)); }
    void SetChannelValue(int i, std::int32_t value) { m_ChannelValues.at(static_cast<std::size_t>(i)) = value; }
    // Channel data (null until the channel hands some over).
    std::vector<std::uint8_t>* GetBuffer() { return m_pBuffer.get(); }
    void SetBuffer(std::unique_ptr<std::vector<std::uint8_t>> buffer);

private:
    std::unique_ptr<std::vector<std::uint8_t>> m_pBuffer;
    std::array<std::int32_t, kChannelValueCount> m_ChannelValues{-1, -1, 10000, 0, 0, 0};
};

// The registered vector-channel order ("CVectorChannelOrder"); its factory
// gives it the template name "VCTunnel".
class CVectorChannelOrder : public CVectorChannelOrderAbstract {
public:
    static constexpr const char* kClassName = "CVectorChannelOrder";
    static constexpr const char* kTemplateName = "VCTunnel";

    explicit CVectorChannelOrder(CPerDatabase* database = nullptr, const char* templateName = kTemplateName)
        : CVectorChannelOrderAbstract(database, templateName)
    {
    }

    const char* GetClassName() const override { return kClassName; }
};

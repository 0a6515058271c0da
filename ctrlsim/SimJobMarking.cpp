/*
 * Draws a job into memory and turns the resulting words back into readable steps, and moves a
 * job's fields on once it has been marked. For drawing, the order writes to a WordDevice, which
 * gathers the pushed words as bytes in the framing SimMarkData expects, and a fresh reader then
 * decodes them in one go. Failures on the way are reported as text in the result.
 */
#include "ctrlsim/SimJobMarking.h"

#include "core/devices/PMarkDC.h"
#include "core/graphics/fields/CSerial.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/CVarList.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimMarkData.h"

namespace qx::sim {

namespace {

// The words of a job as the marking-data port carries them (a zero byte, then bits 23-16,
// 15-8, 7-0), with the layer words of a direct job: one reader reads both.
class WordDevice : public PMarkDC {
public:
    static constexpr std::uint32_t kWait = 0x480000;
    static constexpr std::uint32_t kFlagByte = 0x510000;

    void Flush() override {}
    // SimMarkData::Feed checks each word for the leading zero byte. Bits 31-24 are dropped, so -5
    // goes out as FF FF FB and the reader's sign extension gives -5 again.
    void PushWord(std::uint32_t word) override
    {
        m_bytes += '\0';
        m_bytes += static_cast<char>((word >> 16) & 0xFF);
        m_bytes += static_cast<char>((word >> 8) & 0xFF);
        m_bytes += static_cast<char>(word & 0xFF);
    }
    void PushCommand(std::uint32_t word, std::int32_t x, std::int32_t y) override
    {
        PushWord(word);
        PushWord(static_cast<std::uint32_t>(x));
        PushWord(static_cast<std::uint32_t>(y));
    }
    // A delay of zero or less sends nothing. Otherwise the wait word is followed by the one
    // argument word the reader expects after it.
    void SetLayerDelay(std::int32_t milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        PushWord(kWait);
        PushWord(static_cast<std::uint32_t>(milliseconds));
    }
    // The layer number is cut to its low byte: layer 3 gives 0x510003, read back as "flag 3".
    void BeginLayer(std::int32_t layer) override { PushWord(kFlagByte | (static_cast<std::uint32_t>(layer) & 0xFF)); }
    void EndLayer() override { PushWord(kEndLayer); }

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Null for a missing entry and also for an entry that is not a COrder.
COrder* FindJob(CPerDatabase& database, const std::string& job)
{
    return dynamic_cast<COrder*>(database.GetEntry("Order", job.c_str()));
}

}  // namespace

SimJobMarking DrawJob(CPerDatabase& database, const std::string& job, CSysFontPool* fonts)
{
    SimJobMarking marking;
    COrder* order = FindJob(database, job);
    if (!order) {
        marking.error = "no job " + job;
        return marking;
    }
    order->SetFontPool(fonts);
    if (order->Assign(false, false, 0, true) == POrder::kFailed) {
        marking.error = "job " + job + " cannot be prepared";
        return marking;
    }
    WordDevice device;
    // The job's set gives each level's line width, which fills and module grids follow.
    if (CParameterSet* set = order->GetParameterSet())
        device.SetParameterSet(set);
    order->SetPrepareMode(1);
    device.SetRotation(order->GetRotation());
    order->SetupDevice(&device);
    device.Begin();
    const bool drawn = order->Draw(&device);
    if (!drawn) {
        marking.error = "job " + job + " cannot be drawn";
        return marking;
    }
    // The job's words up to its end; what follows the end word belongs to no job.
    SimMarkData reader;
    const SimMarkData::Result read = reader.Feed(device.Bytes());
    for (const SimMarkData::Step& step : read.steps) {
        // A job that opens with a jump yields a first step without text, since its coordinates are
        // still to come. The end step's text is added before the loop stops, which keeps "endjob"
        // last.
        if (!step.text.empty())
            marking.steps.push_back(step.text);
        if (step.jobEnded)
            break;
    }
    if (!read.error.empty())
        marking.error = read.error;
    return marking;
}

bool JobMarked(CPerDatabase& database, const std::string& job)
{
    COrder* order = FindJob(database, job);
    if (!order)
        return false;
    // The fields advance before the variables are stored, so that the block takes the new values.
    order->MarkingDone(true);
    if (CVarList* variables = database.GetVarList())
        variables->Store(nullptr);
    bool serial = false;
    // The field list is walked under the order's lock; the answer is kept in a local so that it
    // can be returned after unlocking.
    order->Lock();
    if (const auto* fields = order->GetDynamicList())
        for (const auto& field : *fields)
            serial = serial || dynamic_cast<const CSerial*>(field.get()) != nullptr;
    order->Unlock();
    return serial;
}

}  // namespace qx::sim

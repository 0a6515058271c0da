// The marking information of a job and the adjustment values of a template element.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/datatree/DataTreeCodes.h"
#include <libxml/tree.h>

#include "app/datatree/internal/BuilderText.h"
#include "core/devices/CInfoDC.h"
#include "core/orders/COrder.h"
#include "core/orders/POrder.h"
#include "core/persist/CPerDatabase.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;

namespace {

// Turns what an estimator device measured into eleven texts and writes them as children of a tree
// element, either adding new children or overwriting existing ones. The texts travel as a vector
// whose positions match this name table, so the table, InfoTexts and AddExtentTexts must change
// together. The measurements come from the job's own device, read under the job's lock, or from a
// copy drawn for the purpose. Separately, a template's adjustment values are compared with those
// in the tree, and a node command is sent only when they differ.
constexpr const char* kInfoNames[] = {"MarkingTime", "VectorCount", "PointCount", "MarkingDistance",
                                      "JumpDistance", "Height", "Width", "Xmax", "Xmin", "Ymax", "Ymin"};
// The first five names are the counters; the six extent values after them bring the total to
// kInfoCount, the length both writers loop over.
constexpr int kCounterCount = 5;
constexpr int kInfoCount = 11;

// Device units are 1/10000 mm; the tree shows mm.
std::string Millimetres(std::int64_t units) { return b::FixedText(static_cast<double>(units) / 10000.0, 2); }

// The six extent values; differences in 64 bits, so that the untouched extent of a
// device that drew nothing does not overflow.
void AddExtentTexts(const CInfoDC& device, std::vector<std::string>& texts)
{
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    device.GetExtent(xMin, yMin, xMax, yMax);
    // Height before width, then each maximum before its minimum, as in positions 5 to 10 of
    // kInfoNames. With yMin -5000 and yMax 20000 the height is 25000 units, or 2.5 mm.
    texts.push_back(Millimetres(static_cast<std::int64_t>(yMax) - yMin));
    texts.push_back(Millimetres(static_cast<std::int64_t>(xMax) - xMin));
    texts.push_back(Millimetres(xMax));
    texts.push_back(Millimetres(xMin));
    texts.push_back(Millimetres(yMax));
    texts.push_back(Millimetres(yMin));
}

// The eleven texts from the estimator; roundUp counts a remainder of the marking time
// as one more second.
std::vector<std::string> InfoTexts(const CInfoDC& device, bool roundUp)
{
    // Going through 32 unsigned bits keeps a value with its top bit set from turning negative, and
    // 64 bits leave room for adding 999. A time of 1500 gives 2 when rounded up and 1 otherwise;
    // 2000 gives 2 both ways.
    const std::uint64_t time = static_cast<std::uint32_t>(device.GetMarkingTime());
    std::vector<std::string> texts;
    texts.push_back(b::IntText(static_cast<long long>(roundUp ? (time + 999) / 1000 : time / 1000)));
    texts.push_back(b::IntText(device.GetJumpCount()));
    texts.push_back(b::IntText(static_cast<std::uint32_t>(device.GetMarkCount())));
    texts.push_back(Millimetres(device.GetMarkLength()));
    texts.push_back(Millimetres(device.GetJumpLength()));
    AddExtentTexts(device, texts);
    return texts;
}

// Reads the job's own estimator under the job's lock when it has one.
bool ReadJobInfo(POrder* job, bool roundUp, std::vector<std::string>& texts)
{
    // A job that is not a COrder is read without a lock. The texts are built before Unlock, so no
    // part of the reading happens outside the lock.
    COrder* order = dynamic_cast<COrder*>(job);
    if (order)
        order->Lock();
    CInfoDC* device = job->GetInfoDevice();
    if (device)
        texts = InfoTexts(*device, roundUp);
    if (order)
        order->Unlock();
    return device != nullptr;
}

// A prepared copy of the order measured and drawn into a fresh estimator; the
// counters are not taken from it.
void MeasurePreparedCopy(COrder& order, CPerDatabase* database, std::vector<std::string>& texts)
{
    // Declared before the copy, which is handed its address, so the estimator outlives it.
    CInfoDC estimator(true);
    int assignResult = 0;
    CSysFontPool* fontPool = order.GetFontPool() ? order.GetFontPool() : database->GetFontPool();
    std::unique_ptr<COrder> copy = order.CreateCopy(database, assignResult, fontPool, &estimator, true);
    if (copy) {
        std::int32_t time = 0, width = 0, height = 0;
        copy->GetTimeAndSize(time, width, height, &estimator);
        copy->Draw(&estimator);
        copy.reset();
    }
    // Runs also when no copy could be made, so the caller gets eleven texts in every case: five
    // zeros, then the extent.
    texts.assign(kCounterCount, "0");
    AddExtentTexts(estimator, texts);
}

// Children of an element by position, elements only.
std::vector<xmlNodePtr> ChildElements(xmlNodePtr element, std::size_t most)
{
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr child = W::GetChildren(element); child && children.size() < most; child = W::GetNext(child)) {
        if (child->type == XML_ELEMENT_NODE)
            children.push_back(child);
    }
    return children;
}

}  // namespace

// The marking time is rounded down here but up in UpdateMarkingInfo: 1500 is added as 1 and a
// later update writes 2. When a child cannot be made, those added before it stay in the element.
int CObjectNodeBuilder::AddMarkingInfo(xmlNodePtr element, POrder* job, CPerDatabase* database, bool fromPreparedCopy)
{
    if (!element || !job || !database)
        return code::kMissing;
    std::vector<std::string> texts;
    if (fromPreparedCopy) {
        COrder* order = dynamic_cast<COrder*>(job);
        if (!order)
            return code::kMissing;
        MeasurePreparedCopy(*order, database, texts);
    } else if (!ReadJobInfo(job, false, texts)) {
        return code::kMissing;
    }
    for (int i = 0; i < kInfoCount; ++i) {
        if (!b::AddText(element, kInfoNames[i], texts[i]))
            return code::kMissing;
    }
    return code::kOk;
}

int CObjectNodeBuilder::UpdateMarkingInfo(xmlNodePtr element, POrder* job, CPerDatabase* database)
{
    if (!element || !job || !database)
        return code::kMissing;
    // All children are found before any is written, so a missing one changes nothing.
    xmlNodePtr children[kInfoCount];
    for (int i = 0; i < kInfoCount; ++i) {
        children[i] = W::FindChild(element, kInfoNames[i]);
        if (!children[i])
            return code::kMissing;
    }
    std::vector<std::string> texts;
    // A true result means eleven texts, so the loop below can index them without a check.
    if (!ReadJobInfo(job, true, texts))
        return code::kMissing;
    for (int i = 0; i < kInfoCount; ++i)
        W::SetContent(children[i], texts[i].c_str());
    return code::kOk;
}

int CObjectNodeBuilder::WriteTemplateAdjust(xmlNodePtr element, int offsetX, int offsetY, float rotation,
                                         float scaleX, float scaleY)
{
    if (!element)
        return code::kMissing;
    // The children are taken by position, not by name: offset X, offset Y, rotation, scale X,
    // scale Y. The first three must exist.
    std::vector<xmlNodePtr> children = ChildElements(element, 5);
    if (children.size() < 3)
        return code::kMissing;
    // A missing scale becomes a null entry, which makes the comparison fail, so the child is
    // created below.
    children.resize(5, nullptr);

    // Narrowing the parsed double to float matters: 0.1 as a double is not equal to 0.1f, and an
    // unchanged value would look changed.
    const bool same = b::ReadInt(b::ContentOf(children[0])) == offsetX &&
                      b::ReadInt(b::ContentOf(children[1])) == offsetY &&
                      static_cast<float>(b::ReadDouble(b::ContentOf(children[2]))) == rotation &&
                      children[3] && static_cast<float>(b::ReadDouble(b::ContentOf(children[3]))) == scaleX &&
                      children[4] && static_cast<float>(b::ReadDouble(b::ContentOf(children[4]))) == scaleY;
    if (same)
        return code::kOk;

    W::SetContent(children[0], b::IntText(offsetX).c_str());
    W::SetContent(children[1], b::IntText(offsetY).c_str());
    W::SetContent(children[2], b::FixedText(rotation, 2).c_str());
    const std::string scaleXText = b::FixedText(scaleX, 4);
    const std::string scaleYText = b::FixedText(scaleY, 4);
    // X is handled before Y, so that two new children land in the order the reading by position
    // expects.
    if (children[3])
        W::SetContent(children[3], scaleXText.c_str());
    else if (!W::NewChild(element, "AdjustScaleX", scaleXText.c_str()))
        return code::kCannotCreate;
    if (children[4])
        W::SetContent(children[4], scaleYText.c_str());
    else if (!W::NewChild(element, "AdjustScaleY", scaleYText.c_str()))
        return code::kCannotCreate;

    // The tree already holds the new values here, also when there is no connection list to send
    // through.
    if (!m_tree.GetConnectionList())
        return code::kNoConnectionList;
    return m_tree.SendNodeCommand(element, true, nullptr);
}

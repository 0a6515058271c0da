// Drawing a prepared order: layers with their repeats, delays and scripts,
// matrix cells that are switched off, the device set-up from the product
// configuration and the marking order of the items.
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PHead.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"
#include "core/barcode/CBarcodePath.h"
#include "core/devices/PMarkDC.h"
#include "core/orders/internal/LayerScriptRunner.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/DbNames.h"
#include "core/persist/PathHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Projection distance of a product that does not move.
constexpr float kStaticProjectionDistance = 2000000.0f;
// The direction point lies this far out, so that every item is on the near side.
constexpr double kDirectionScale = 1000000.0;

}  // namespace

bool COrderReal::Draw(PDC* device)
{
    // The last argument makes the full version take the lock itself.
    return Draw(device, CTransMatrix(), false);
}

bool COrderReal::Draw(PDC* device, const CTransMatrix& transform, bool lockHeld)
{
    if (!lockHeld)
        LockOrder();
    // One hold is released on every way out, whoever took it.
    struct Release {
        // The destructor runs on each return below, early ones included. ReleaseOrderLock also
        // applies changes noted during the drawing, so the lists must not be used after it.
        COrderReal* order;
        ~Release() { order->ReleaseOrderLock(); }
    } release{this};

    // Must come before the lists are looked at, because it may prepare the order again and so
    // replace them.
    ApplyPendingChanges();
    if (device == nullptr)
        return false;
    // Nothing to draw counts as success, whereas a missing device is a failure.
    if (!m_pPathList || m_pPathList->empty())
        return true;
    if (!m_bPrepared)
        std::puts("was NOT assigned");
    // A snapshot can do without the parameter set, since it skips the evaluation below that needs
    // one.
    if (!m_bSnapshot && !m_pParameterSet)
        return false;

    const CTransMatrix effective = transform.Multiply(m_Placement);
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path)
                path->SetOwnerObject(m_pParameterSet);
    bool dynamicsFailed = false;
    // A snapshot keeps the values it was taken with, so neither the dynamic fields nor the paths
    // are brought up to date.
    if (!m_bSnapshot) {
        m_InfoDevice.SetParameterSet(m_pParameterSet);
        if (m_pDynamicList && !m_pDynamicList->empty())
            dynamicsFailed = !CheckDynamics(1);
        UpdatePaths(2, 0.0f, nullptr);
    }
    PMarkDC* mark = dynamic_cast<PMarkDC*>(device);
    // Failed fields stop a marking device before any output. Other devices still get the picture,
    // and the final return reports the failure.
    if (mark && dynamicsFailed)
        return false;  // nothing reaches the controller
    // Drawn into a recording (a view's picture, which keeps what it was shown), the records
    // keep no recording of their own: a large job's would stay in memory, hundreds of
    // megabytes, for a second copy of the same picture.
    const bool intoRecording = device->IsRecording();

    // Looked up once and then kept, unlike the script extension, which is read again for each
    // drawing.
    if (!m_pScriptsFolder)
        m_pScriptsFolder = GetCustomScriptsDirectory();
    // A private copy draws without a template and keeps the identifier it has. A live order
    // without a template draws nothing and still returns true.
    if (m_pTemplate) {
        if (!m_bIsCopy)
            m_TemplateId = m_pTemplate->GetUuid();
    } else if (!m_bIsCopy) {
        return true;
    }

    // Both restart with each drawing. Leading records with layer sequence 0 match this start
    // value, so they begin no layer and add no delay.
    m_iLayerDelaySum = 0;
    m_iCurrentLayer = 0;
    m_ScriptExtension = qx::LayerScriptRunner::ExtensionFromDatabase(GetDatabase());
    // May reorder m_pPathList, so it has to finish before the loop walks that list. It also
    // follows UpdatePaths, so records adopted there are sorted as well.
    SetupDevice(device);

    bool layerBegun = false;
    // Held back until the next layer change or the end of the list, because only then is the layer
    // complete.
    const PPath* pendingEndScript = nullptr;
    for (const auto& owned : *m_pPathList) {
        PPath* record = owned.get();
        if (!record || IsCellSkipped(*record))
            continue;
        // Repeat mode 0 forces a single pass whatever the record asks for.
        const int repeats = m_bRepeatMode == 0 ? 1 : record->GetRepeatCount();
        const int layer = record->GetLayerSequence();
        // Going from layer 1 to layer 2 runs in this order: end layer 1, its end script, begin
        // layer 2, its start script, then the delay. The first record drawn in a layer decides the
        // scripts and the delay; those of later records in that layer are not looked at.
        if (layer != m_iCurrentLayer) {
            if (layerBegun)
                device->EndLayer();
            if (mark && pendingEndScript) {
                mark->WaitForLayer();
                RunLayerScript(mark, *pendingEndScript, "End");
            }
            pendingEndScript = nullptr;
            if (mark && record->HasStartScript())
                mark->WaitForLayer();
            device->BeginLayer(layer);
            layerBegun = true;
            if (mark) {
                if (record->HasStartScript())
                    RunLayerScript(mark, *record, "Start");
                if (record->HasEndScript())
                    pendingEndScript = record;
            }
            device->SetLayerDelay(record->GetLayerDelay());
            // Added once per layer change, not per repeat: two layers with delays 2 and 3 give
            // 5000.
            m_iLayerDelaySum += record->GetLayerDelay() * 1000;
            m_iCurrentLayer = layer;
        }
        for (int i = 0; i < repeats; ++i) {
            if (m_bSnapshot)
                record->SetChanged(true);
            if (mark)
                mark->SetZOffset(record->GetZOffset());
            const CTransMatrix outer = effective;
            if (intoRecording)
                record->DrawOnce(device, &outer, false, true);
            else
                record->Draw(device, &outer, false, true);
        }
    }
    // The loop closes a layer only when another one begins, so the last layer and its end script
    // are finished here.
    device->EndLayer();
    if (mark && pendingEndScript) {
        mark->WaitForLayer();
        RunLayerScript(mark, *pendingEndScript, "End");
    }
    return !dynamicsFailed;
}

bool COrderReal::IsCellSkipped(const PPath& record) const
{
    const char* group = record.GetComponentName();
    const int cell = record.GetCellIndex();
    // Index -1 marks a record that belongs to no cell. Records without a group or a cell map are
    // drawn too.
    if (group == nullptr || cell == -1 || !m_pCellMap)
        return false;
    const auto it = m_pCellMap->find(group);
    // An unknown group, an empty list or a negative index means "draw". Testing the sign here also
    // keeps the cast below from turning a negative index into a huge one.
    if (it == m_pCellMap->end() || it->second.empty() || cell < 0)
        return false;
    // Beyond the list the last value holds.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(cell), it->second.size() - 1);
    // With the list 1, 0 a record in cell 5 uses the last entry, 0, and is skipped.
    return it->second[at] == 0;
}

void COrderReal::RunLayerScript(PDC* device, const PPath& record, const char* kind)
{
    auto* mark = dynamic_cast<PMarkDC*>(device);
    if (!mark || record.IsControllerScript())
        return;  // the controller runs those itself
    const char* uid = record.GetLayerUid();
    // A missing folder or layer identifier is passed as an empty string, so BuildScriptPath
    // decides whether a usable path results.
    const std::string path = qx::LayerScriptRunner::BuildScriptPath(
        m_pScriptsFolder ? *m_pScriptsFolder : std::string(), uid ? uid : "", kind, m_ScriptExtension);
    if (path.empty())
        return;  // refused and logged; drawing goes on
    mark->SetScriptActive(true);
    qx::LayerScriptRunner::RunPath(path, m_ScriptExtension);
    mark->SetScriptActive(false);
}

void COrderReal::SetupDevice(PDC* device)
{
    if (device == nullptr)
        return;
    CProductConf* conf = nullptr;
    // A copy uses the configuration it holds, independent of the database. A live order looks its
    // own up by name on each call; an entry that is no CProductConf gives null.
    if (m_bIsCopy) {
        conf = m_pProductConf;
    } else if (CPerDatabase* db = GetDatabase()) {
        conf = dynamic_cast<CProductConf*>(db->GetEntry(qx::db::kProduct, m_pConfigName ? m_pConfigName->c_str() : ""));
    }
    // These values stand when there is no configuration or no moving product: rotation 0, and a
    // zero direction that makes SortPaths leave the order alone.
    double angle = 0.0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    if (conf) {
        if (conf->GetConveyor().GetMode() == 0 || m_iConveyorOff != 0) {
            device->SetProjectionDistance(kStaticProjectionDistance);
        } else {
            PHead* head = m_pProductConf ? m_pProductConf->GetHead() : nullptr;
            // Head rotation 120, conveyor angle 30 and template angle 0 give 90 degrees. The
            // direction is then dx 0, dy -10000, with y negated, and the device is turned by -90.
            angle = (head ? head->GetRotation() : 0.0) - conf->GetConveyor().GetAngle() + m_iTemplateAngle;
            device->SetProjectionDistance(head ? head->GetFocusDistance() : 0.0f);
            dx = static_cast<std::int32_t>(std::trunc(std::cos(angle * kDegree) * 10000.0));
            dy = static_cast<std::int32_t>(std::trunc(std::sin(angle * kDegree) * -10000.0));
        }
    }
    const auto rotation = static_cast<float>(0.0 - angle);  // never -0
    device->SetRotation(rotation);
    // The info device gets the same rotation; when it is the target itself, the line above has
    // already set it.
    if (device != &m_InfoDevice)
        m_InfoDevice.SetRotation(rotation);
    // SetupDevice can also be called on its own, so it takes its own hold for the sorting.
    LockOrder();
    SortPaths(dx, dy);
    ReleaseOrderLock();
}

void COrderReal::SortPaths(std::int32_t dx, std::int32_t dy)
{
    if (!m_pPathList || m_pPathList->empty())
        return;
    // Into template coordinates. Double throughout: the scaled point is far
    // beyond int32, and float would not tell close items apart.
    const double r = -static_cast<double>(m_fRotation) * kDegree;
    // Turns the direction back by the job's rotation, because record positions are not rotated.
    // For a job turned by 90 degrees, direction (10000, 0) becomes about (0, -10000).
    const double x = dx * std::cos(r) - dy * std::sin(r);
    const double y = dx * std::sin(r) + dy * std::cos(r);
    // Without a direction the list keeps its order entirely; it is not even sorted by layer.
    if (dx == 0 && dy == 0)
        return;
    const double px = x * kDirectionScale;
    const double py = y * kDirectionScale;
    // Squared distances are enough for comparing. With direction (10000, 0) and no rotation the
    // far point lies at x = 1e10, so an item at x = 500 comes before one at x = 100.
    auto distance = [px, py](const PPath& record) {
        float ax = 0.0f, ay = 0.0f;
        record.GetPosition(ax, ay);
        const double ex = ax - px;
        const double ey = ay - py;
        return ex * ex + ey * ey;
    };
    // Lower layers first; within a layer the items nearest the far point in
    // the product's direction first, records without item last. Equal
    // records keep their template order.
    std::stable_sort(m_pPathList->begin(), m_pPathList->end(),
                     [&](const std::unique_ptr<PPath>& a, const std::unique_ptr<PPath>& b) {
                         // Null entries go last and two of them count as equal. stable_sort needs
                         // such a consistent order, and the checks further down may then
                         // dereference both records.
                         if (!a || !b)
                             return a != nullptr && b == nullptr;
                         if (a->GetLayerSequence() != b->GetLayerSequence())
                             return a->GetLayerSequence() < b->GetLayerSequence();
                         const bool itemA = a->GetItem() != nullptr;
                         const bool itemB = b->GetItem() != nullptr;
                         if (!itemA || !itemB)
                             return itemA && !itemB;
                         return distance(*a) < distance(*b);
                     });
}

void COrderReal::PrimeDevice(PDC* device)
{
    if (!m_pParameterSet || !device)
        return;
    device->SetParameterSet(m_pParameterSet);
    LockOrder();
    if (m_pPathList)
        for (const auto& record : *m_pPathList) {
            // Looks for the first record with a non-empty item; only that one can supply the
            // parameter.
            if (!record || !record->GetItem() || record->GetItem()->IsEmpty())
                continue;
            // If that record has no parameter of its own, the search still ends, and the device
            // keeps just the parameter set given above.
            if (!record->GetParameter().IsNone())
                device->SetParameter(record->GetParameter());
            break;
        }
    ReleaseOrderLock();
}

void COrderReal::UpdatePaths(int mode, float value, void* data)
{
    // A private copy keeps the contents it was made with.
    if (m_bIsCopy) {
        std::puts("UpdatePaths m_bIsCopy");
        return;
    }
    LockOrder();
    // Only mode 2 hands on a new placement and clears the flag. Other modes leave it set, so the
    // change waits for the next update in mode 2.
    const bool placementChanged = m_bPlacementChanged && mode == 2;
    if (placementChanged && m_pPathList)
        for (const auto& record : *m_pPathList)
            if (record)
                record->SetOuterTransform(m_Placement);
    // The cast is unchecked: data must be null or come from a PDynamic pointer.
    auto* field = static_cast<PDynamic*>(data);
    if (m_pDrawingPathList)
        for (const auto& path : *m_pDrawingPathList) {
            if (!path)
                continue;
            // After a placement change each path gets an extra update in mode 0 before the one
            // asked for.
            if (placementChanged)
                path->Update(0, value, field);
            path->Update(mode, value, field);
        }
    // Has to follow the updates, since those may have made the new records. It stays outside the
    // loops because it can lengthen m_pPathList.
    AdoptCodeRecords();
    if (mode == 2)
        m_bPlacementChanged = 0;
    ReleaseOrderLock();
}

void COrderReal::AdoptCodeRecords()
{
    if (m_bIsCopy || !m_pDrawingPathList || !m_pPathList)
        return;
    // Walks the drawing paths while the record list is handed out to be extended, so its growth
    // does not disturb this loop.
    for (const auto& path : *m_pDrawingPathList)
        if (path && path->GetPathKind() == qx::PathKind::Barcode)
            static_cast<CBarcodePath&>(*path).AdoptNewRecords(*m_pPathList);
}

// The controller's software versions under ".../Components/SoftwareVersion".
//
// Module names. Each version belongs to one software module of the controller; the
// names are this system's own, chosen to say what the module does:
//   72 "MainApplication"   81 "BootLoader"         90 "ScanControl" (when given)
//   87 "MotionControl" (when given)                74 "OperatingSystem"
//   152 "WebInterface"     153 "RemoteInterface"   154 "FieldBus"
//   155 "IOControl"        156 "LaserControl"      157 "SafetyControl"
//   158 "PowerControl"     159 "CoolingControl"    160 "DisplayControl"
//   161 "FontLibrary"      162 "CodeLibrary"       163 "Calibration"
//   last "MemoryCard": the memory card's version ("Undefined" without version file).
#include <memory>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/ControllerTreeSupport.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using namespace qx::ctree;

namespace {

constexpr ChildSpec kLeadingModules[] = {
    Value("MainApplication", 72),
    Value("FPGA", 82),
    Value("BootLoader", 81),
};
// Present only when the controller reports them.
constexpr ChildSpec kOptionalModules[] = {Value("ScanControl", 90), Value("MotionControl", 87)};
constexpr ChildSpec kFlashModuleChildren[] = {
    Value("PN", 83), Value("FM_Index", 84), Value("SerialNumber", 167), Value("SW", 85), Value("FPGA", 86),
};
constexpr ChildSpec kTrailingModules[] = {
    Value("OperatingSystem", 74), Value("WebInterface", 152),  Value("RemoteInterface", 153),
    Value("FieldBus", 154),       Value("IOControl", 155),     Value("LaserControl", 156),
    Value("SafetyControl", 157),  Value("PowerControl", 158),  Value("CoolingControl", 159),
    Value("DisplayControl", 160), Value("FontLibrary", 161),   Value("CodeLibrary", 162),
    Value("Calibration", 163),
};
constexpr char kMemoryCardModule[] = "MemoryCard";

}  // namespace

bool CControllerSkeleton::AddLaserComponentSoftwareVersionChilds(xmlNodePtr element, int& code, CPerDatabase* database)
{
    int recorded = code::kOk;
    AddChildren(m_tree, element, kLeadingModules, recorded);
    for (const ChildSpec& module : kOptionalModules) {
        if (ReadSystemValue(m_tree, module.identifier).available)
            AddChildren(m_tree, element, std::span(&module, 1), recorded);
    }
    if (xmlNodePtr flash = W::NewChild(element, "FM"))
        AddChildren(m_tree, flash, kFlashModuleChildren, recorded);
    else
        Record(recorded, code::kCannotCreate);
    AddChildren(m_tree, element, kTrailingModules, recorded);

    char version[CXmlDomTreeCtrl::kMemoryCardBufferSize] = {};
    m_tree.ReadMemoryCardVersion(version);
    version[CXmlDomTreeCtrl::kMemoryCardBufferSize - 1] = '\0';
    if (!W::NewChild(element, kMemoryCardModule, version[0] ? version : nullptr))
        Record(recorded, code::kCannotCreate);
    if (database) {
        auto text = std::make_unique<CTextString>(database);
        text->SetText(version);
        if (database->InsertEntry(text.get(), "Config", "MemoryCardVersion"))
            text.release();
    }
    if (recorded != code::kOk)
        PrintXmlError(recorded, " while creating XML_NODE_LASER_SOFTWAREVERSION childs");
    code = recorded;
    return recorded == code::kOk;
}

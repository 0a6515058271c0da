/*
 * Spells out, as compile-time strings, the XPath locations of a laser's data in the tree under
 * "/Root/Lasers". Three groups serve three uses: whole paths ready for a look-up, fragments to be
 * joined to the laser's own path, and paths that pin the laser by its position. No literal is
 * derived from another, so renaming an element in the tree means changing every literal that
 * passes through it, in all three groups. Within the first group a parent stands before its
 * children, and the name of a constant follows the steps of its path. There is no state here and
 * no order of use.
 */
#pragma once

// Named paths of the laser branch. The laser is written "Laser": a look-up takes the
// first node it selects, so with several lasers these reach the first one.

namespace qx::treepath::laser {

// Ends without a slash because the fragments in rel begin with one: these 18 characters followed
// by rel::kComponentsLens give "/Root/Lasers/Laser/Components/Lens/". Both are char arrays, so
// adding them with + does not compile; one side has to become a std::string first. Comparing with
// == against another char pointer compares addresses, not text. sizeof counts the terminating null
// and so yields 19, not 18.
inline constexpr char kLaser[] = "/Root/Lasers/Laser";
// A constant's name is the steps below "Laser" run together without a separator, and an attribute
// step "@X" is written AttrX. A doubled word is therefore a parent and its child, not a slip:
// kComponentsTypeTypeName stands for Components, Type, TypeName. New paths should keep to this, so
// that the path can be told from the name.
inline constexpr char kComponents[] = "/Root/Lasers/Laser/Components";
inline constexpr char kOperation[] = "/Root/Lasers/Laser/Operation";
inline constexpr char kLaserConfiguration[] = "/Root/Lasers/Laser/LaserConfiguration";
inline constexpr char kHIRES[] = "/Root/Lasers/Laser/HIRES";
inline constexpr char kRemoteService[] = "/Root/Lasers/Laser/RemoteService";
inline constexpr char kSystemInformation[] = "/Root/Lasers/Laser/SystemInformation";
inline constexpr char kComponentsType[] = "/Root/Lasers/Laser/Components/Type";
inline constexpr char kComponentsSoftwareVersion[] = "/Root/Lasers/Laser/Components/SoftwareVersion";
inline constexpr char kComponentsScanner[] = "/Root/Lasers/Laser/Components/Scanner";
inline constexpr char kComponentsPilotLaser[] = "/Root/Lasers/Laser/Components/PilotLaser";
inline constexpr char kComponentsEncoderAttached[] = "/Root/Lasers/Laser/Components/EncoderAttached";
inline constexpr char kComponentsTriggerDetectorAttached[] = "/Root/Lasers/Laser/Components/TriggerDetectorAttached";
inline constexpr char kComponentsIMP[] = "/Root/Lasers/Laser/Components/IMP";
inline constexpr char kComponentsPowerMeter[] = "/Root/Lasers/Laser/Components/PowerMeter";
inline constexpr char kComponentsExtInterface[] = "/Root/Lasers/Laser/Components/ExtInterface";
inline constexpr char kComponentsFocusShifter[] = "/Root/Lasers/Laser/Components/FocusShifter";
// The tree has two elements called "Lens" at different depths. This one is a direct child of
// Components; the camera's is kComponentsIMPCameraLens, two levels further down.
// rel::kComponentsLens belongs to this one.
inline constexpr char kComponentsLens[] = "/Root/Lasers/Laser/Components/Lens";
inline constexpr char kComponentsTube[] = "/Root/Lasers/Laser/Components/Tube";
// The children of Type can also be reached by appending a bare name to kComponentsTypePrefix,
// which already ends in a slash: adding "TypeName" yields exactly kComponentsTypeTypeName. A name
// that itself began with a slash would produce "//", which in XPath searches all descendants
// instead of the direct children.
inline constexpr char kComponentsTypeBranding[] = "/Root/Lasers/Laser/Components/Type/Branding";
inline constexpr char kComponentsTypeTypeName[] = "/Root/Lasers/Laser/Components/Type/TypeName";
inline constexpr char kComponentsTypeBoardTemperature[] = "/Root/Lasers/Laser/Components/Type/BoardTemperature";
inline constexpr char kComponentsTypeHeadTemperature[] = "/Root/Lasers/Laser/Components/Type/HeadTemperature";
inline constexpr char kComponentsTypeLaserTemperature[] = "/Root/Lasers/Laser/Components/Type/LaserTemperature";
inline constexpr char kComponentsTypeHeadEnvironmentTemperature[] = "/Root/Lasers/Laser/Components/Type/HeadEnvironmentTemperature";
inline constexpr char kComponentsTypeCPUTemperature[] = "/Root/Lasers/Laser/Components/Type/CPUTemperature";
// PN, FM_Index, SerialNumber, SW and FPGA are children of this FM element, not of SoftwareVersion.
// Leaving out the FM step selects nothing for them, because "/" goes down exactly one level.
inline constexpr char kComponentsSoftwareVersionFM[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM";
inline constexpr char kComponentsSoftwareVersionFMPN[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM/PN";
inline constexpr char kComponentsSoftwareVersionFMFM_Index[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM/FM_Index";
inline constexpr char kComponentsSoftwareVersionFMSerialNumber[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM/SerialNumber";
inline constexpr char kComponentsSoftwareVersionFMSW[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM/SW";
inline constexpr char kComponentsSoftwareVersionFMFPGA[] = "/Root/Lasers/Laser/Components/SoftwareVersion/FM/FPGA";
inline constexpr char kComponentsScannerArticleNumber[] = "/Root/Lasers/Laser/Components/Scanner/ArticleNumber";
inline constexpr char kComponentsScannerIndex[] = "/Root/Lasers/Laser/Components/Scanner/Index";
inline constexpr char kComponentsScannerSerialNumber[] = "/Root/Lasers/Laser/Components/Scanner/SerialNumber";
inline constexpr char kComponentsScannerXGalvoSerialNumber[] = "/Root/Lasers/Laser/Components/Scanner/XGalvoSerialNumber";
inline constexpr char kComponentsScannerYGalvoSerialNumber[] = "/Root/Lasers/Laser/Components/Scanner/YGalvoSerialNumber";
inline constexpr char kComponentsPilotLaserState[] = "/Root/Lasers/Laser/Components/PilotLaser/State";
inline constexpr char kComponentsIMPIMPLightControl[] = "/Root/Lasers/Laser/Components/IMP/IMPLightControl";
inline constexpr char kComponentsIMPCamera[] = "/Root/Lasers/Laser/Components/IMP/Camera";
// The channels are told apart by element name, not by a position such as Channel[1]. The digit is
// part of the name and starts at 1, so a loop running from 0 to 3 has to add one before it builds
// the name: index 0 belongs to "Channel1", index 3 to "Channel4".
inline constexpr char kComponentsIMPIMPLightControlChannel1[] = "/Root/Lasers/Laser/Components/IMP/IMPLightControl/Channel1";
inline constexpr char kComponentsIMPIMPLightControlChannel2[] = "/Root/Lasers/Laser/Components/IMP/IMPLightControl/Channel2";
inline constexpr char kComponentsIMPIMPLightControlChannel3[] = "/Root/Lasers/Laser/Components/IMP/IMPLightControl/Channel3";
inline constexpr char kComponentsIMPIMPLightControlChannel4[] = "/Root/Lasers/Laser/Components/IMP/IMPLightControl/Channel4";
inline constexpr char kComponentsIMPCameraLens[] = "/Root/Lasers/Laser/Components/IMP/Camera/Lens";
inline constexpr char kComponentsIMPCameraFOV[] = "/Root/Lasers/Laser/Components/IMP/Camera/FOV";
inline constexpr char kComponentsExtInterfaceExtIntfType[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfType";
inline constexpr char kComponentsExtInterfaceStatus[] = "/Root/Lasers/Laser/Components/ExtInterface/Status";
inline constexpr char kComponentsExtInterfaceExtIntfNetwork[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork";
inline constexpr char kComponentsExtInterfaceModule[] = "/Root/Lasers/Laser/Components/ExtInterface/Module";
// These address settings hang below the ExtInterface component. The interfaces below
// LaserConfiguration/Networks are a separate branch with its own elements, so a change made under
// one path does not touch the nodes of the other.
inline constexpr char kComponentsExtInterfaceExtIntfNetworkExtIntfIP[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/ExtIntfIP";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkExtIntfSubnetMask[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/ExtIntfSubnetMask";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkExtIntfGateway[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/ExtIntfGateway";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkExtIntfHostname[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/ExtIntfHostname";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkExtIntfUseDHCP[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/ExtIntfUseDHCP";
// The "@" step selects an attribute of ExtIntfNetwork, whereas ExtIntfIP and its neighbours are
// child elements. In libxml2 the node found is then an attribute node, so code that expects an
// element has to check the node type before it uses element fields or adds children.
inline constexpr char kComponentsExtInterfaceExtIntfNetworkAttrApply[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/@Apply";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkServices[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/Services";
inline constexpr char kComponentsExtInterfaceExtIntfNetworkServicesHTTP[] = "/Root/Lasers/Laser/Components/ExtInterface/ExtIntfNetwork/Services/HTTP";
inline constexpr char kComponentsExtInterfaceModuleFirmwareUpdate[] = "/Root/Lasers/Laser/Components/ExtInterface/Module/FirmwareUpdate";
inline constexpr char kOperationIOStatus[] = "/Root/Lasers/Laser/Operation/IOStatus";
inline constexpr char kOperationActualTemplate[] = "/Root/Lasers/Laser/Operation/ActualTemplate";
inline constexpr char kOperationSystemState[] = "/Root/Lasers/Laser/Operation/SystemState";
inline constexpr char kOperationClock[] = "/Root/Lasers/Laser/Operation/Clock";
inline constexpr char kOperationDST[] = "/Root/Lasers/Laser/Operation/DST";
inline constexpr char kOperationAbsoluteOperatingHours[] = "/Root/Lasers/Laser/Operation/AbsoluteOperatingHours";
inline constexpr char kOperationRelativeOperatingHours[] = "/Root/Lasers/Laser/Operation/RelativeOperatingHours";
inline constexpr char kOperationMarkingTimeLaser[] = "/Root/Lasers/Laser/Operation/MarkingTimeLaser";
inline constexpr char kOperationGlobalPrintCounter[] = "/Root/Lasers/Laser/Operation/GlobalPrintCounter";
inline constexpr char kOperationPrintCounter[] = "/Root/Lasers/Laser/Operation/PrintCounter";
inline constexpr char kOperationProductCounter[] = "/Root/Lasers/Laser/Operation/ProductCounter";
inline constexpr char kOperationLot[] = "/Root/Lasers/Laser/Operation/Lot";
inline constexpr char kOperationVectorChannelStatus[] = "/Root/Lasers/Laser/Operation/VectorChannelStatus";
inline constexpr char kOperationVectorChannelPilotStatus[] = "/Root/Lasers/Laser/Operation/VectorChannelPilotStatus";
inline constexpr char kOperationGalvoOperation[] = "/Root/Lasers/Laser/Operation/GalvoOperation";
inline constexpr char kOperationErrorMessages[] = "/Root/Lasers/Laser/Operation/ErrorMessages";
inline constexpr char kOperationIOStatusFassOutput[] = "/Root/Lasers/Laser/Operation/IOStatus/FassOutput";
inline constexpr char kOperationIOStatusSafetyCircuitState[] = "/Root/Lasers/Laser/Operation/IOStatus/SafetyCircuitState";
inline constexpr char kOperationIOStatusCIInput[] = "/Root/Lasers/Laser/Operation/IOStatus/CIInput";
inline constexpr char kOperationIOStatusCIOutput[] = "/Root/Lasers/Laser/Operation/IOStatus/CIOutput";
// PrintCounter, ProductCounter and Lot each hold their value and their offset as two separate
// children, so a caller that needs both has to look up two paths. The children repeat the parent's
// name, except that those of Lot are called LotCounterValue and LotCounterOffset.
// GlobalPrintCounter is a sibling of PrintCounter, not its parent.
inline constexpr char kOperationPrintCounterPrintCounterValue[] = "/Root/Lasers/Laser/Operation/PrintCounter/PrintCounterValue";
inline constexpr char kOperationPrintCounterPrintCounterOffset[] = "/Root/Lasers/Laser/Operation/PrintCounter/PrintCounterOffset";
inline constexpr char kOperationProductCounterProductCounterValue[] = "/Root/Lasers/Laser/Operation/ProductCounter/ProductCounterValue";
inline constexpr char kOperationProductCounterProductCounterOffset[] = "/Root/Lasers/Laser/Operation/ProductCounter/ProductCounterOffset";
inline constexpr char kOperationLotLotCounterValue[] = "/Root/Lasers/Laser/Operation/Lot/LotCounterValue";
inline constexpr char kOperationLotLotCounterOffset[] = "/Root/Lasers/Laser/Operation/Lot/LotCounterOffset";
inline constexpr char kOperationLotLotSize[] = "/Root/Lasers/Laser/Operation/Lot/LotSize";
// Selects the attribute, not the element that carries it. When GalvoOperation is present without a
// Move attribute this path finds nothing, while kOperationGalvoOperation still finds the element;
// an empty result here therefore does not show that the element is absent.
inline constexpr char kOperationGalvoOperationAttrMove[] = "/Root/Lasers/Laser/Operation/GalvoOperation/@Move";
inline constexpr char kLaserConfigurationPermissions[] = "/Root/Lasers/Laser/LaserConfiguration/Permissions";
inline constexpr char kLaserConfigurationNetworks[] = "/Root/Lasers/Laser/LaserConfiguration/Networks";
// Selects every Permission child, and a look-up that takes the first node sees just the first in
// document order. To reach a particular one, walk the children of kLaserConfigurationPermissions
// or add a predicate in square brackets.
inline constexpr char kLaserConfigurationPermissionsPermission[] = "/Root/Lasers/Laser/LaserConfiguration/Permissions/Permission";
// Without a predicate this matches each Interface element whatever its name. The fragments
// rel::kInterfaceEth0 and rel::kInterfaceEth0Alias narrow the same step to one interface name; use
// them when it matters which interface is found.
inline constexpr char kLaserConfigurationNetworksInterface[] = "/Root/Lasers/Laser/LaserConfiguration/Networks/Interface";
inline constexpr char kSystemInformationHardware[] = "/Root/Lasers/Laser/SystemInformation/Hardware";
inline constexpr char kSystemInformationAvailableDevices[] = "/Root/Lasers/Laser/SystemInformation/AvailableDevices";
inline constexpr char kSystemInformationBootDevice[] = "/Root/Lasers/Laser/SystemInformation/BootDevice";
inline constexpr char kSystemInformationHardwareCPU[] = "/Root/Lasers/Laser/SystemInformation/Hardware/CPU";
inline constexpr char kSystemInformationHardwareModule[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Module";
inline constexpr char kSystemInformationHardwareSource[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source";
// Each of the Source paths is evaluated on its own from the root. Should Hardware hold more than
// one Source and the first lack, say, PeakPower, that look-up would land in a later Source while
// SN still came from the first. Values that must belong together are better read as children of
// one node found with kSystemInformationHardwareSource.
inline constexpr char kSystemInformationHardwareSourceSourceType[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/SourceType";
inline constexpr char kSystemInformationHardwareSourceSN[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/SN";
inline constexpr char kSystemInformationHardwareSourceFirmware[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/Firmware";
inline constexpr char kSystemInformationHardwareSourceAveragePower[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/AveragePower";
inline constexpr char kSystemInformationHardwareSourcePulseDuration[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/PulseDuration";
inline constexpr char kSystemInformationHardwareSourcePulseEnergy[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/PulseEnergy";
inline constexpr char kSystemInformationHardwareSourcePeakPower[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/PeakPower";
inline constexpr char kSystemInformationHardwareSourceACMainSupply[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/ACMainSupply";
inline constexpr char kSystemInformationHardwareSourceACHousekeepingSupply[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/ACHousekeepingSupply";
inline constexpr char kSystemInformationHardwareSourceACSystem[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/ACSystem";
inline constexpr char kSystemInformationHardwareSourceACTemperature[] = "/Root/Lasers/Laser/SystemInformation/Hardware/Source/ACTemperature";

// Prefix to which the name of a "Type" child is appended.
inline constexpr char kComponentsTypePrefix[] = "/Root/Lasers/Laser/Components/Type/";

}  // namespace qx::treepath::laser

// Fragments appended to laser::kLaser; those ending in "/" take an element name.
namespace qx::treepath::laser::rel {

// This name also exists in the enclosing laser namespace, with a different value: there it is the
// whole path without a final slash, here a fragment with one. Inside rel the unqualified name
// means the fragment, so write the qualifier. The final slash makes the fragment unusable without
// an element name: kLaser + this + "Index" gives the text of laser::kComponentsScannerIndex, but a
// path that stops at the slash is not valid XPath.
inline constexpr char kComponentsScanner[] = "/Components/Scanner/";
inline constexpr char kComponentsFocusShifter[] = "/Components/FocusShifter/";
inline constexpr char kComponentsLens[] = "/Components/Lens/";
inline constexpr char kComponentsTube[] = "/Components/Tube/";
// Takes the name of a direct child: with "Networks" appended, kLaser and this fragment together
// give the text of laser::kLaserConfigurationNetworks.
inline constexpr char kLaserConfiguration[] = "/LaserConfiguration/";
// The network interface whose child "InterfaceName" holds "eth0" or "eth0:0".
inline constexpr char kInterfaceEth0[] = "/LaserConfiguration/Networks/Interface[InterfaceName=\"eth0\"]";
// The predicate compares the whole text, not a beginning, so "eth0" does not match an interface
// called "eth0:0" and each name needs its own fragment. The backslashes belong to the C++ literal;
// the path itself contains plain double quotes. Since this fragment ends with the predicate and
// not with a slash, a child is added with its own slash, as in "/InterfaceName".
inline constexpr char kInterfaceEth0Alias[] = "/LaserConfiguration/Networks/Interface[InterfaceName=\"eth0:0\"]";

}  // namespace qx::treepath::laser::rel

// Paths through the first laser, "Laser[1]", as the command documents name it.
namespace qx::treepath::laser1 {

// XPath positions count from 1, so "[1]" is the first Laser and "[0]" would match nothing. The
// index is applied before the deeper steps: if the first laser has no Clock,
// laser1::kOperationClock selects nothing, whereas the path without an index goes on to the Clock
// of a later laser that has one.
inline constexpr char kLaser[] = "/Root/Lasers/Laser[1]";
// The constants in this namespace repeat names from laser, yet their text differs by the "[1]". A
// string comparison between the two forms fails even where both select the same node, so compare
// paths of one form or compare the nodes found.
inline constexpr char kOperationVectorChannelStatus[] = "/Root/Lasers/Laser[1]/Operation/VectorChannelStatus";
inline constexpr char kOperationVectorChannelPilotStatus[] = "/Root/Lasers/Laser[1]/Operation/VectorChannelPilotStatus";
inline constexpr char kOperationGalvoOperation[] = "/Root/Lasers/Laser[1]/Operation/GalvoOperation";
inline constexpr char kOperationPrintCounterPrintCounterOffset[] = "/Root/Lasers/Laser[1]/Operation/PrintCounter/PrintCounterOffset";
inline constexpr char kOperationLotLotCounterOffset[] = "/Root/Lasers/Laser[1]/Operation/Lot/LotCounterOffset";
inline constexpr char kOperationLotLotSize[] = "/Root/Lasers/Laser[1]/Operation/Lot/LotSize";
inline constexpr char kOperationErrorMessages[] = "/Root/Lasers/Laser[1]/Operation/ErrorMessages";
inline constexpr char kComponentsIMPCameraLens[] = "/Root/Lasers/Laser[1]/Components/IMP/Camera/Lens";
inline constexpr char kComponentsIMPCameraFOV[] = "/Root/Lasers/Laser[1]/Components/IMP/Camera/FOV";
inline constexpr char kOperationIOStatusSafetyCircuitState[] = "/Root/Lasers/Laser[1]/Operation/IOStatus/SafetyCircuitState";
inline constexpr char kOperationSystemState[] = "/Root/Lasers/Laser[1]/Operation/SystemState";
inline constexpr char kOperationClock[] = "/Root/Lasers/Laser[1]/Operation/Clock";
inline constexpr char kOperationAbsoluteOperatingHours[] = "/Root/Lasers/Laser[1]/Operation/AbsoluteOperatingHours";
inline constexpr char kOperationMarkingTimeLaser[] = "/Root/Lasers/Laser[1]/Operation/MarkingTimeLaser";
// As in the laser namespace, this is an attribute step. The index belongs to the Laser step alone;
// GalvoOperation itself carries none.
inline constexpr char kOperationGalvoOperationAttrMove[] = "/Root/Lasers/Laser[1]/Operation/GalvoOperation/@Move";
inline constexpr char kOperationDST[] = "/Root/Lasers/Laser[1]/Operation/DST";

}  // namespace qx::treepath::laser1

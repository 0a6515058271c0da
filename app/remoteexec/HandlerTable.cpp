/*
 * Fills the command processor's table that leads from an XML element name or controller tree path
 * to the method handling it. The key lists stand first, grouped by handler; BuildHandlerTable
 * pairs each list with a member function pointer and enters its keys one by one into m_handlers.
 * The table holds just a handler per key, so keys that share a handler must be told apart by that
 * handler, from the location and element it is given. A new key needs a line in the right list; a
 * new list also needs a Run line in BuildHandlerTable, or its keys are not entered.
 */
#include "app/remoteexec/CXmlCommandProcessor.h"

#include <iterator>

#include "app/datatree/TreePaths.h"

// The keys: element names, and the plain paths of the controller tree's path constants
// (whose texts live as long as the program, as the table's borrowed keys must).

namespace {

using P = CXmlCommandProcessor;

// One handler with the list of keys that lead to it. It borrows the list and owns nothing, so it
// can be copied freely and dropped once the keys are in the table.
struct KeyRun {
    // A pointer to member function. Where the method is virtual, the call picks the override of
    // the actual object: &P::HandlePrompt reaches CXmlCommandRemoteProcessor::HandlePrompt on a
    // remote processor, so one table serves the derived classes too.
    P::Handler handler;
    // Points to the first entry of a file-level array, which must outlive the run.
    const char* const* keys;
    // Number of entries behind keys; the pointer alone does not know where the list ends.
    std::size_t count;
};

// Taking the array by reference keeps it from decaying to a pointer, so N is deduced:
// kHandleRefusedActionNames gives N = 5. No list has a written count to keep in step when a key is
// added or removed. The parameter accepts arrays only, not a bare pointer.
template <std::size_t N>
constexpr KeyRun Run(P::Handler handler, const char* const (&keys)[N])
{
    return {handler, keys, N};
}

namespace tp = qx::treepath;

// Kept apart from "Template" and "Templates" further down: the three names have a handler each.
constexpr const char* kHandleActualTemplateNames[] = {
    "ActualTemplate",
};

constexpr const char* kHandleRootNames[] = {
    "Root",
};

// RepeatValue goes to HandleRefusedAction with the four date and time offsets, whereas Repeat is
// an ordinary variable field in a list below; the two are easily mixed up.
constexpr const char* kHandleRefusedActionNames[] = {
    "DateOffsetUnit", "DateOffsetValue", "TimeOffsetUnit", "TimeOffsetValue", "RepeatValue",
};

// The bare name only: StartValue and EndValue are keys of their own among the variable fields and
// do not come here.
constexpr const char* kHandleValueNames[] = {
    "Value",
};

// 43 names share HandleVariableField. The table passes no field number, so the handler has to go
// by the element or location it receives: DateTextField_1 and DateTextField_6 arrive at the same
// method.
constexpr const char* kHandleVariableFieldNames[] = {
    "MaxLength", "Default", "PromptOnce", "Binary", "StartValue", "EndValue", "Increment", "Repeat",
    "StartCharVisible", "StartRange", "EndRange", "StopOnEnd", "DateChangeOffset", "DateFormat", "DateFormats",
    "DayFormat", "DayFormatName", "DayFormatSequence", "WeekdayFormat", "WeekdayFormatName", "WeekdayFormatSequence",
    "MonthFormat", "MonthFormatName", "MonthFormatSequence", "YearFormat", "YearFormatName", "YearFormatSequence",
    "DateTextField_1", "DateTextField_2", "DateTextField_3", "DateTextField_4", "DateTextField_5", "DateTextField_6",
    "TimeFormat", "TimeTextField_1", "TimeTextField_2", "TimeTextField_3", "TimeTextField_4", "TimeTextField_5",
    "TimeTextField_6", "StartingTime", "ShiftCodeString", "Weekday",
};

// PromptOnce is not here but among the variable fields, so it does not go to HandlePrompt, which
// the remote processor overrides.
constexpr const char* kHandlePromptNames[] = {
    "Prompt",
};

// The plural name leads to DispatchAction. HandleDeleteAction and HandleAppendChildAction, the
// action targets the remote processor overrides, have no run in the table, so no key leads to them
// directly.
constexpr const char* kDispatchActionNames[] = {
    "ValueQueues",
};

// The singular ValueQueue and its settings; the plural has the list above. The remote processor
// overrides HandleValueQueue, so there all seven names end in 40001.
constexpr const char* kHandleValueQueueNames[] = {
    "ValueQueue", "UseQueues", "ActiveQueueID", "ActiveQueueValueIndex", "AutoQueueReUse", "AutoQueueAdvance",
    "NextValueIndex",
};

// Both are whole keys: IndexParameterSetID, though it ends alike, goes to HandleUnchanged.
constexpr const char* kHandleJobReferenceNames[] = {
    "ParameterSetID", "ConfigurationID",
};

// A prefix makes another key with another handler: MarkingIntensity is here, pmMarkingIntensity is
// under HandleUnchanged. Check the whole name before moving an entry.
constexpr const char* kHandleParameterValueNames[] = {
    "vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay", "LaserOffDelay", "LaserFrequency",
    "MarkingIntensity", "LineWidth", "LineOverlap", "Queueswitch", "OperatingMode", "FPSCorrection", "MinVector",
    "MaxVector", "GreyScale", "PulseWidth",
};

// Index, Indices, ParameterSet and ParameterSets have a list of one each, as each has a handler of
// its own, whereas the 18 parameter values above share one.
constexpr const char* kHandleIndexNames[] = {
    "Index",
};

constexpr const char* kHandleManualModeNames[] = {
    "ManualMode",
};

constexpr const char* kHandleIndicesNames[] = {
    "Indices",
};

constexpr const char* kHandleParameterSetNames[] = {
    "ParameterSet",
};

constexpr const char* kHandleParameterSetsNames[] = {
    "ParameterSets",
};

// StartTrigger counts as a value, while ConsecutiveTrigger and StopTrigger are in the part list
// below. Together with the path list that follows, 11 keys lead to HandleConfigurationValue.
constexpr const char* kHandleConfigurationValueNames[] = {
    "TriggerSource", "StartDelay", "StopDelay", "ConsecutiveDelay", "StartTrigger", "Angle", "Encoder", "FixedSpeed",
    "DistancePerRotation", "PulsesPerRotation",
};

// A constexpr array, like the name lists, would demand that each path constant be a constant
// expression; const does not. A handler with both names and paths gets two lists, joined by giving
// each a Run line with the same method.
const char* const kHandleConfigurationValuePaths[] = {
    tp::db::kConfigurationsConfigurationMOTF_ConfigurationType,
};

// MOTF_Configuration itself is handled as a part, but the path constant
// kConfigurationsConfigurationMOTF_ConfigurationType above goes to HandleConfigurationValue.
constexpr const char* kHandleConfigurationPartNames[] = {
    "ConsecutiveTrigger", "StopTrigger", "MOTF_Configuration", "Direction",
};

// UsedConfiguration and Default_Configuration are other keys, both under HandleUnchanged.
constexpr const char* kHandleConfigurationNames[] = {
    "Configuration",
};

constexpr const char* kHandleConfigurationsNames[] = {
    "Configurations",
};

// Longer names do not follow this entry: TemplateList, TemplateBatch and TemplateSequence are in
// the HandleUnchanged list, and TemplateProperties is a graph property.
constexpr const char* kHandleTemplateNames[] = {
    "Template",
};

constexpr const char* kHandleTemplatesNames[] = {
    "Templates",
};

// GraphObjectRef, GraphObjectPool and GraphObjectFilling are not covered by this entry; they go to
// HandleUnchanged.
constexpr const char* kHandleGraphObjectNames[] = {
    "GraphObject",
};

constexpr const char* kHandleGraphObjectsNames[] = {
    "GraphObjects",
};

// Being listed here differs from being left out: a key without a handler is answered with 40001,
// and removing a name makes it such a key. Short names such as ID, Name and Length carry no
// parent, so the entry itself cannot tell one Name element from another. Several have a near twin
// elsewhere: FillingFillAngle is here, FillAngle is a graph property; StartTriggerDelay is here,
// StartDelay is a configuration value.
constexpr const char* kHandleUnchangedNames[] = {
    "IndexParameterSetID", "LayerRepeat", "MarkingTime", "IDMatrixText", "IDMToken", "LensType", "Length",
    "FocalDifference", "pmIsEnabled", "pmServiceMode", "pmShouldRead", "Ack", "pmMarkingIntensity",
    "pmMarkingFrequency", "Rotation", "Position_x", "Position_y", "Scale_x", "Scale_y", "TransformationsMode",
    "UseMaxMarkingField", "UserRectangleTop", "UserRectangleBottom", "UserRectangleLeft", "UserRectangleRight",
    "UseMaxSquareXY", "Installed", "Offset_x", "Offset_y", "RelativeScale_x", "RelativeScale_y", "IP", "Subnet",
    "Interlock-Timeout", "Language", "Timezone", "Clock", "ErrorMessage", "Acknowledged", "PrintCounter",
    "PrintCounterValue", "PrintCounterOffset", "ProductCounter", "ProductCounterValue", "ProductCounterOffset", "Lot",
    "LotCounterValue", "LotCounterOffset", "LotSize", "EmissionSource", "GalvoOperation", "ClientReady",
    "VectorChannelStatus", "VectorChannelPilotStatus", "HIRES", "OstvalenBasic", "LogoIDREF", "Default_ParameterSet",
    "Default_Configuration", "Default_Font", "TemplateLists", "TemplateList", "TemplateListElements",
    "TemplateListElement", "ListTemplateID", "TemplateBatches", "TemplateBatch", "TemplateBatchElements",
    "BatchTemplateID", "TemplateSequences", "TemplateSequence", "TemplateSequenceElements", "SequenceTemplateID",
    "MarkMatrixCell", "StandbyDelay", "PowerChangeDelay", "LaserName", "ID", "Containers", "Container",
    "ContainerXPos", "ContainerYPos", "ContainerWidth", "ContainerHeight", "ContainerOrientation",
    "ContainerCentered", "ContainerKeepAspectRatio", "IsContainerMirrored", "IsContainerFlipped", "Partitions",
    "Partition", "PartitionXPos", "PartitionYPos", "PartitionWidth", "PartitionHeight", "MarginsTop", "MarginsBottom",
    "MarginsLeft", "MarginsRight", "PartitionVertAlign", "PartitionHorAlign", "ParentPartition", "SplitAction",
    "PartitionOrientation", "IsPartitionFlipped", "IsPartitionMirrored", "ChildPartitions", "ChildPartition",
    "ContainerID", "PartitionID", "GraphObjectRefs", "GraphObjectRef", "GraphObjectPool", "LineSetups",
    "ActualLineSetup", "LineSetup", "ProductMovement", "PosOrientationSetting", "ProductSideSelection",
    "LaserProductPosition", "MessageOrientation", "LineDirection", "SpeedTriggerSettings", "LineSpeed", "LockedSpeed",
    "MovedDistance", "ProductSize", "ProductPitch", "PulsesPerRev", "DistancePerRev", "LineTriggerSettings",
    "ProductDetector", "InvertPolarity", "StartTriggerDistance", "BlockingTriggerDistance", "StartTriggerDelay",
    "BlockingTriggerDelay", "MarkingFieldSettings", "MaxMarkingFieldEnabled", "LeftBorder", "UpperBorder",
    "RightBorder", "LowerBorder", "LineInformation", "ObserveLine", "CoderPulses", "CountPulses", "TimeInterval",
    "LineTrigger", "TriggerEvent", "TriggerTimeStamp", "UsedConfiguration", "ContainerName", "PartitionName", "Name",
    "FillingsPool", "GraphObjectFillings", "GraphObjectFilling", "GlobalFillingActive", "FillingOutline",
    "FillingOverlappedLine", "FillingFillDirection", "FillingEdgeDist", "FillingLineSpace", "FillingNumberFillCycles",
    "FillingFillAngle", "FillingFillIndexPSetID", "FillingFillAccelerationCompBegin",
    "FillingFillAccelerationCompEnd", "FillingFillSort", "FillingFillBidirectional", "FillingFillMeander",
    "FillingOutlineParameter", "FillingRefs", "FillingRef", "ShiftCode", "ShiftCodes", "Fonts", "Logos", "Logo",
    "Font",
};

// Each node and each attribute is listed for itself: entering kAXCInstallation adds nothing for
// the nodes under it. The Default, Custom and Current profiles repeat the same nine axis fields,
// so a new axis field that all three have needs three entries.
const char* const kHandleUnchangedPaths[] = {
    tp::laser::kLaserConfigurationPermissions,
    tp::laser::kLaserConfigurationPermissionsPermission,
    tp::kAxesControl,
    tp::axes::kAXCInstallation,
    tp::axes::kAXCInstallationAxesAmount,
    tp::axes::kAXCInstallationAxes,
    tp::axes::kAXCInstallationAxesAxis,
    tp::axes::kAXCInstallationAxesAxisPartNo,
    tp::axes::kAXCInstallationAxesAxisHardware,
    tp::axes::kAXCInstallationAxesAxisHardwareType,
    tp::axes::kAXCInstallationAxesAxisHardwareLimited,
    tp::axes::kAXCInstallationAxesAxisHardwareClockwise,
    tp::axes::kAXCInstallationAxesAxisHardwareHomeDirection,
    tp::axes::kAXCInstallationAxesAxisHardwareGearNumerator,
    tp::axes::kAXCInstallationAxesAxisHardwareGearDenominator,
    tp::axes::kAXCInstallationAxesAxisHardwareBallScrewPitch,
    tp::axes::kAXCInstallationAxesAxisHardwareHomeSensorAvailable,
    tp::axes::kAXCInstallationAxesAxisHardwareHomeSensorPolarity,
    tp::axes::kAXCInstallationAxesAxisHardwareEndSensorsAvailable,
    tp::axes::kAXCInstallationAxesAxisHardwareEndSensorsPolarity,
    tp::axes::kAXCInstallationAxesAxisHardwareEndSensorsReversed,
    tp::axes::kAXCInstallationAxesAxisHardwarePanicSensorAvailable,
    tp::axes::kAXCInstallationAxesAxisHardwarePanicSensorPolarity,
    tp::axes::kAXCInstallationAxesAxisHardwareBrakesAvailable,
    tp::axes::kAXCInstallationAxesAxisHardwareHandWheelType,
    tp::axes::kAXCInstallationAxesAxisMotor,
    tp::axes::kAXCInstallationAxesAxisMotorRampingMode,
    tp::axes::kAXCInstallationAxesAxisMotorStartVelocity,
    tp::axes::kAXCInstallationAxesAxisMotorAccelMin,
    tp::axes::kAXCInstallationAxesAxisMotorDecelMin,
    tp::axes::kAXCInstallationAxesAxisMotorVelocityMax,
    tp::axes::kAXCInstallationAxesAxisMotorNominalVoltage,
    tp::axes::kAXCInstallationAxesAxisMotorCurrentSetMode,
    tp::axes::kAXCInstallationAxesAxisMotorCurrentRunValue,
    tp::axes::kAXCInstallationAxesAxisMotorCurrentStopValue,
    tp::axes::kAXCInstallationAxesAxisMotorCurrentAccValue,
    tp::axes::kAXCInstallationAxesAxisMotorTorqueFFControl,
    tp::axes::kAXCInstallationAxesAxisMotorJerkFilterDelay,
    tp::axes::kAXCInstallationAxesAxisMotorLoadEstimationNeeded,
    tp::axes::kAXCInstallationAxesAxisMotorLoadInertia,
    tp::axes::kAXCInstallationAxesAxisMotorLoadFriction,
    tp::axes::kAXCInstallationAxesAxisMotorLoadGravity,
    tp::axes::kAXCInstallationAxesAxisMotorLoadStaticFriction,
    tp::axes::kAXCInstallationAxesAxisMotorTorqueLimit,
    tp::axes::kAXCInstallationAxesAxisMotorStartVelocityRefMove,
    tp::axes::kAXCInstallationConstraints,
    tp::axes::kAXCInstallationConstraintsConstr,
    tp::axes::kAXCInstallationConstraintsConstrK,
    tp::axes::kAXCInstallationConstraintsConstrAxes,
    tp::axes::kAXCInstallationConstraintsConstrAxesAxis,
    tp::axes::kAXCInstallationConstraintsConstrAxesAxisMin,
    tp::axes::kAXCInstallationConstraintsConstrAxesAxisMax,
    tp::axes::kAXCInstallationConstraintsConstrAxesAxisK,
    tp::axes::kAXCStatesMachineState,
    tp::axes::kAXCStatesAxisState,
    tp::axes::kAXCMessagesAttrAck,
    tp::axes::kProfiles,
    tp::axes::kProfilesDefault,
    tp::axes::kProfilesCustom,
    tp::axes::kProfilesDefaultAttrActive,
    tp::axes::kProfilesCustomAttrActive,
    tp::axes::kProfilesCurrent,
    tp::axes::kProfilesCurrentAttrActive,
    tp::axes::kProfilesDefaultAxis,
    tp::axes::kProfilesCustomAxis,
    tp::axes::kProfilesDefaultAxisOperationMode,
    tp::axes::kProfilesDefaultAxisIncrementalMode,
    tp::axes::kProfilesDefaultAxisAutoFeedback,
    tp::axes::kProfilesDefaultAxisHomeOffset,
    tp::axes::kProfilesDefaultAxisSWEnd1Limit,
    tp::axes::kProfilesDefaultAxisSWEnd2Limit,
    tp::axes::kProfilesDefaultAxisVelocityRef,
    tp::axes::kProfilesDefaultAxisAccelRef,
    tp::axes::kProfilesDefaultAxisDecelRef,
    tp::axes::kProfilesCustomAxisOperationMode,
    tp::axes::kProfilesCustomAxisIncrementalMode,
    tp::axes::kProfilesCustomAxisAutoFeedback,
    tp::axes::kProfilesCustomAxisHomeOffset,
    tp::axes::kProfilesCustomAxisSWEnd1Limit,
    tp::axes::kProfilesCustomAxisSWEnd2Limit,
    tp::axes::kProfilesCustomAxisVelocityRef,
    tp::axes::kProfilesCustomAxisAccelRef,
    tp::axes::kProfilesCustomAxisDecelRef,
    tp::axes::kProfilesCurrentAxis,
    tp::axes::kProfilesCurrentAxisOperationMode,
    tp::axes::kProfilesCurrentAxisIncrementalMode,
    tp::axes::kProfilesCurrentAxisAutoFeedback,
    tp::axes::kProfilesCurrentAxisHomeOffset,
    tp::axes::kProfilesCurrentAxisSWEnd1Limit,
    tp::axes::kProfilesCurrentAxisSWEnd2Limit,
    tp::axes::kProfilesCurrentAxisVelocityRef,
    tp::axes::kProfilesCurrentAxisAccelRef,
    tp::axes::kProfilesCurrentAxisDecelRef,
    tp::axes::kMotion,
    tp::axes::kMotionAxes,
    tp::axes::kMotionAxesAxis,
    tp::axes::kMotionAxesAxisPositionRef,
    tp::axes::kRotationAxesAxisRPM,
    tp::axes::kSWHandWheelAxisStep,
    tp::axes::kSWHandWheelAxisMoveUp,
    tp::axes::kSWHandWheelAxisMoveDown,
};

// LayerRepeat is another key, under HandleUnchanged.
constexpr const char* kHandleLayerNames[] = {
    "Layer",
};

constexpr const char* kHandleLayersNames[] = {
    "Layers",
};

// BCodeText shares the text line's handler, unlike BCodeX, BCodeY and BCodeHeight, which are graph
// properties.
constexpr const char* kHandleTextLineNames[] = {
    "TextLine", "BCodeText",
};

constexpr const char* kHandleTextFragmentNames[] = {
    "TextFragment",
};

// Just the text of a field: TextField itself, FixedWidth and FieldWidth are graph properties.
constexpr const char* kHandleTextFieldTextNames[] = {
    "TextFieldText",
};

// Spelling counts: Arc and arc are two entries that differ in case only. General words such as
// Size, Delay, Active and Unit are taken here for the whole table, so an element of another kind
// with such a name cannot get its own handler by that name; it would need a key of another text,
// such as a path.
constexpr const char* kHandleGraphPropertyNames[] = {
    "TemplateProperties", "GridCenterX", "GridCenterY", "GridSpaceX", "GridSpaceY", "GridVisible", "AlignToGrid",
    "CenterX", "CenterY", "BoundingBoxMode", "Unit", "SortingAngle", "SortingOrder", "Delay", "StartScript",
    "EndScript", "VSeq", "MSeq", "Visible", "Print", "DefaultIndex", "Color", "Transparency", "Locked", "Active",
    "Inverted", "FillingActive", "Outline", "OverlappedLine", "FillDirection", "EdgeDist", "LineSpace",
    "NumberFillCycles", "FillAngle", "FillParameterIndex", "FillSort", "FillBidirectional", "FillMeander",
    "FillIndexPSetID", "FillAccelerationCompBegin", "FillAccelerationCompEnd", "OutlineParameter", "OutlineDist",
    "AccelerationCompBegin", "AccelerationCompEnd", "IndexLevel", "TransMatrix", "a11", "a12", "a21", "a22", "tx",
    "ty", "tz", "TextField", "FixedWidth", "FieldWidth", "TextAnchorH", "TextAnchorV", "TextX", "TextFill", "Spacing",
    "Align", "TextFormat", "TextFont", "Size", "Token", "TextToken", "VariableID", "Ring", "RingX", "RingY", "Radius",
    "StartAngle", "EndAngle", "RingInscribtion", "RingText", "Arc", "ArcX", "ArcY", "ArcFill", "rx", "ry", "ArcType",
    "Rect", "RectX", "RectY", "RectFill", "RectWidth", "RectHeight", "arc", "LogoObject", "LogoXMin", "LogoYMin",
    "LogoXMax", "LogoYMax", "LogoName", "PixelRepresentation", "DisplayInverted", "LogoFill", "Barcode", "BCodeX",
    "BCodeY", "BarcodeTyp", "BCodeHeight", "ModuleWidth", "QuietZone", "QuietZoneRight", "WideNarrow", "ModuleGap",
    "GapNarrow", "BearerBar", "BearerOnTopBottom", "BearerCustomThick", "BearerThick", "BC128Mode", "CheckNumber",
    "DisplayCheckNumber", "SeparatorLineHeight", "SegmentNumber", "CCEnabled", "SeparationHeightCC", "CCHeight",
    "QuietZoneCC", "LinearPartEnabled", "TextDisplay", "Polygon", "Polyline", "PolyFill", "Points", "MatrixX",
    "MatrixY", "MatrixTransMatrix", "CellOrientation", "IDMatrix", "IDMatrixX", "IDMatrixY", "IDMatrixType",
    "IDMatrixRows", "IDMatrixCols", "Representation", "SwipeJumpDistance", "SwipeLineDisplacement", "IDMQuietZone",
    "DotCodeGap", "DotCodeEncoding", "DotCodeFixedSize", "AztecSizeMode", "AztecNbLayers", "AztecCorrection",
    "QrVersion", "QrLevel", "QrMode", "QrCaseSensitive", "PDF417CorrectionLevel", "PDF417CompactionMode",
    "IDMTextToken", "IDMVariableID",
};

// The element and its five fields share a handler, so HandleTemplateAdjust can be reached both for
// the group and for a single value.
constexpr const char* kHandleTemplateAdjustNames[] = {
    "TemplateAdjust", "AdjustOffsetX", "AdjustOffsetY", "AdjustRotation", "AdjustScaleX", "AdjustScaleY",
};

// TypeName and Tuning lead to methods the remote processor overrides. Listing them gives the same
// 40001 there as leaving them out, but another class derived from CXmlCommandProcessor could
// answer them otherwise.
constexpr const char* kHandleTypeNameNames[] = {
    "TypeName",
};

constexpr const char* kHandleTuningNames[] = {
    "Tuning",
};

// DefaultJumpSpeed and DefaultJumpDelay belong to this handler, not to HandleParameterValue, which
// has vJump and JumpDelay.
constexpr const char* kHandleFocusShifterNames[] = {
    "FocusShifterAttached", "FocusShifterName", "DefaultJumpSpeed", "DefaultJumpDelay", "ZAxisPos1", "ZAxisPos2",
    "ZAxisPos3", "FocusDistanceAtPos1", "FocusDistanceAtPos2", "FocusDistanceAtPos3",
};

// Operation is a general word bound to one handler; GalvoOperation goes to HandleUnchanged and the
// path kSystemOperationRequest to HandleMachineControl.
constexpr const char* kHandleLaserOperationNames[] = {
    "USCompliant", "Operation",
};

// Speed, Move and XPos are taken as they stand: LineSpeed, MovedDistance and ContainerXPos are
// separate keys of HandleUnchanged.
constexpr const char* kHandleScanHeadMoveNames[] = {
    "ScanHeadID", "XPos", "YPos", "ZPos", "Speed", "MovePause", "Move",
};

// Not to be confused with kUserIOOutput, which is a machine control path.
constexpr const char* kHandleControllerOutputNames[] = {
    "CIOutput", "DigitalTemplateSelectCode",
};

constexpr const char* kHandleVariablesNames[] = {
    "Variables",
};

// Covers the element alone: its fields have the HandleVariableField list, and VariableID is a
// graph property.
constexpr const char* kHandleVariableNames[] = {
    "Variable",
};

// The capital S is part of the key: PartitionIDS is this entry, PartitionID goes to
// HandleUnchanged.
constexpr const char* kHandlePartitionIdsNames[] = {
    "PartitionIDS",
};

constexpr const char* kHandleZOffsetNames[] = {
    "ZOffset",
};

constexpr const char* kHandleModifiedByQXNames[] = {
    "ModifiedByQX",
};

// These 12 names and the 30 paths of the next list lead to HandleMachineControl, so the remote
// processor's one override answers all 42.
constexpr const char* kHandleMachineControlNames[] = {
    "InfieldCalibration", "UseInfieldCalibration", "ActualRectangle", "TargetRectangle", "Ax", "Ay", "Bx", "By", "Cx",
    "Cy", "Dx", "Dy",
};

// Not only tp::machine paths: the four light control channels and the external interface settings
// come from tp::laser, and kSystemOperationRequest from tp itself. A path can part what a bare
// name would lump together: kMachineMessagesAttrAck comes here, whereas kAXCMessagesAttrAck and
// the name Ack go to HandleUnchanged.
const char* const kHandleMachineControlPaths[] = {
    tp::kMachineControl,
    tp::machine::kMachineOperationWorkstationOperationMode,
    tp::machine::kMachineOperationLiftingDoorAttrMove,
    tp::machine::kMachineOperationTurntableAttrMove,
    tp::machine::kMachineOperationSequenceMode,
    tp::machine::kUserIOOutput,
    tp::machine::kMachineOperationTurntableAngle,
    tp::machine::kMachineOperationLiftingDoorPosition,
    tp::machine::kMachineOperationLightControl,
    tp::machine::kMachineInstallationSettingsDoorTimeout,
    tp::machine::kMachineInstallationSettingsDoorRampUpTime,
    tp::machine::kMachineInstallationSettingsDoorRampDownTime,
    tp::machine::kMachineInstallationSettingsTurntableTimeout,
    tp::machine::kMachineInstallationSettingsPartPresence,
    tp::machine::kMachineInstallationWorkstationTypeTriggerEvents,
    tp::machine::kMachineMessagesAttrAck,
    tp::laser::kComponentsIMPIMPLightControlChannel1,
    tp::laser::kComponentsIMPIMPLightControlChannel2,
    tp::laser::kComponentsIMPIMPLightControlChannel3,
    tp::laser::kComponentsIMPIMPLightControlChannel4,
    tp::kSystemOperationRequest,
    tp::laser::kComponentsExtInterfaceExtIntfType,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkExtIntfIP,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkExtIntfSubnetMask,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkExtIntfGateway,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkExtIntfUseDHCP,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkExtIntfHostname,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkAttrApply,
    tp::laser::kComponentsExtInterfaceExtIntfNetworkServicesHTTP,
    tp::laser::kComponentsExtInterfaceModuleFirmwareUpdate,
};

}  // namespace

// Must run before the first lookup, as the keys listed here have no handler until then. Nothing is
// cleared first: entries already in m_handlers stay, and emplace on a map with unique keys leaves
// them as they are.
void CXmlCommandProcessor::BuildHandlerTable()
{
    // 46 runs for 43 handlers: HandleConfigurationValue, HandleUnchanged and HandleMachineControl
    // have one run for names and one for paths. The array lives for this call only, which is
    // enough, since the keys point to the texts themselves and not into it.
    const KeyRun runs[] = {
        Run(&P::HandleActualTemplate, kHandleActualTemplateNames),
        Run(&P::HandleRoot, kHandleRootNames),
        Run(&P::HandleRefusedAction, kHandleRefusedActionNames),
        Run(&P::HandleValue, kHandleValueNames),
        Run(&P::HandleVariableField, kHandleVariableFieldNames),
        Run(&P::HandlePrompt, kHandlePromptNames),
        Run(&P::DispatchAction, kDispatchActionNames),
        Run(&P::HandleValueQueue, kHandleValueQueueNames),
        Run(&P::HandleJobReference, kHandleJobReferenceNames),
        Run(&P::HandleParameterValue, kHandleParameterValueNames),
        Run(&P::HandleIndex, kHandleIndexNames),
        Run(&P::HandleManualMode, kHandleManualModeNames),
        Run(&P::HandleIndices, kHandleIndicesNames),
        Run(&P::HandleParameterSet, kHandleParameterSetNames),
        Run(&P::HandleParameterSets, kHandleParameterSetsNames),
        Run(&P::HandleConfigurationValue, kHandleConfigurationValueNames),
        Run(&P::HandleConfigurationValue, kHandleConfigurationValuePaths),
        Run(&P::HandleConfigurationPart, kHandleConfigurationPartNames),
        Run(&P::HandleConfiguration, kHandleConfigurationNames),
        Run(&P::HandleConfigurations, kHandleConfigurationsNames),
        Run(&P::HandleTemplate, kHandleTemplateNames),
        Run(&P::HandleTemplates, kHandleTemplatesNames),
        Run(&P::HandleGraphObject, kHandleGraphObjectNames),
        Run(&P::HandleGraphObjects, kHandleGraphObjectsNames),
        Run(&P::HandleUnchanged, kHandleUnchangedNames),
        Run(&P::HandleUnchanged, kHandleUnchangedPaths),
        Run(&P::HandleLayer, kHandleLayerNames),
        Run(&P::HandleLayers, kHandleLayersNames),
        Run(&P::HandleTextLine, kHandleTextLineNames),
        Run(&P::HandleTextFragment, kHandleTextFragmentNames),
        Run(&P::HandleTextFieldText, kHandleTextFieldTextNames),
        Run(&P::HandleGraphProperty, kHandleGraphPropertyNames),
        Run(&P::HandleTemplateAdjust, kHandleTemplateAdjustNames),
        Run(&P::HandleTypeName, kHandleTypeNameNames),
        Run(&P::HandleTuning, kHandleTuningNames),
        Run(&P::HandleFocusShifter, kHandleFocusShifterNames),
        Run(&P::HandleLaserOperation, kHandleLaserOperationNames),
        Run(&P::HandleScanHeadMove, kHandleScanHeadMoveNames),
        Run(&P::HandleControllerOutput, kHandleControllerOutputNames),
        Run(&P::HandleVariables, kHandleVariablesNames),
        Run(&P::HandleVariable, kHandleVariableNames),
        Run(&P::HandlePartitionIds, kHandlePartitionIdsNames),
        Run(&P::HandleZOffset, kHandleZOffsetNames),
        Run(&P::HandleModifiedByQX, kHandleModifiedByQXNames),
        Run(&P::HandleMachineControl, kHandleMachineControlNames),
        Run(&P::HandleMachineControl, kHandleMachineControlPaths),
    };
    // Order matters for a key that stands in two lists: in a map with unique keys the first run to
    // enter it wins and the later one is dropped without a sign. To move a key, delete it from its
    // old list; adding it to another is not enough.
    for (const KeyRun& run : runs) {
        // For kHandleJobReferenceNames count is 2: i = 0 enters ParameterSetID and i = 1
        // ConfigurationID, both with HandleJobReference.
        for (std::size_t i = 0; i < run.count; ++i)
            m_handlers.emplace(run.keys[i], run.handler);
    }
}

/*
 * Lists, as compile-time strings, the XPath locations of the machine's installation data, states,
 * messages, user inputs and outputs, and operation elements. Each literal is a whole path from the
 * root that can be handed to a look-up as it is; there are no fragments to join and no positions
 * in brackets. The parent elements come first and their children follow, grouped by parent. A
 * renamed element has to be changed in each path that runs through it.
 */
#pragma once

// Named paths of the machine branch, below "/Root/MachineControl".

namespace qx::treepath::machine {

inline constexpr char kMachineInstallation[] = "/Root/MachineControl/MachineInstallation";
inline constexpr char kFrontPanelVersion[] = "/Root/MachineControl/FrontPanelVersion";
inline constexpr char kMachineStates[] = "/Root/MachineControl/MachineStates";
inline constexpr char kMachineMessages[] = "/Root/MachineControl/MachineMessages";
inline constexpr char kUserIO[] = "/Root/MachineControl/UserIO";
inline constexpr char kMachineOperation[] = "/Root/MachineControl/MachineOperation";
inline constexpr char kAxesOperationMode[] = "/Root/MachineControl/AxesOperationMode";
inline constexpr char kMachineInstallationWorkstationType[] = "/Root/MachineControl/MachineInstallation/WorkstationType";
inline constexpr char kMachineInstallationSettings[] = "/Root/MachineControl/MachineInstallation/Settings";
inline constexpr char kMachineInstallationWorkstationTypeMachineType[] = "/Root/MachineControl/MachineInstallation/WorkstationType/MachineType";
// TriggerEvents sits below WorkstationType, beside MachineType, and not among the Settings
// children that follow.
inline constexpr char kMachineInstallationWorkstationTypeTriggerEvents[] = "/Root/MachineControl/MachineInstallation/WorkstationType/TriggerEvents";
inline constexpr char kMachineInstallationSettingsDoorTimeout[] = "/Root/MachineControl/MachineInstallation/Settings/DoorTimeout";
inline constexpr char kMachineInstallationSettingsDoorRampUpTime[] = "/Root/MachineControl/MachineInstallation/Settings/DoorRampUpTime";
inline constexpr char kMachineInstallationSettingsDoorRampDownTime[] = "/Root/MachineControl/MachineInstallation/Settings/DoorRampDownTime";
inline constexpr char kMachineInstallationSettingsTurntableTimeout[] = "/Root/MachineControl/MachineInstallation/Settings/TurntableTimeout";
inline constexpr char kMachineInstallationSettingsInitialMode[] = "/Root/MachineControl/MachineInstallation/Settings/InitialMode";
inline constexpr char kMachineInstallationSettingsLiftingDoorShutdown[] = "/Root/MachineControl/MachineInstallation/Settings/LiftingDoorShutdown";
// PartPresence is an installation setting. The states PartPresentInside and PartPresentOutside are
// other elements, below MachineStates, and differ from it by more than their parent.
inline constexpr char kMachineInstallationSettingsPartPresence[] = "/Root/MachineControl/MachineInstallation/Settings/PartPresence";
inline constexpr char kMachineInstallationSettingsZAxisSafePosition[] = "/Root/MachineControl/MachineInstallation/Settings/ZAxisSafePosition";
inline constexpr char kMachineInstallationSettingsAxesSetupVelocity[] = "/Root/MachineControl/MachineInstallation/Settings/AxesSetupVelocity";
inline constexpr char kMachineStatesWorkstation[] = "/Root/MachineControl/MachineStates/Workstation";
inline constexpr char kMachineStatesActor[] = "/Root/MachineControl/MachineStates/Actor";
// Three elements have similar names and different parents: SystemOperationMode is below
// MachineStates, WorkstationOperationMode below MachineOperation, and AxesOperationMode directly
// below MachineControl. Exchanging the parents gives a well-formed path that finds none of them.
inline constexpr char kMachineStatesSystemOperationMode[] = "/Root/MachineControl/MachineStates/SystemOperationMode";
// XPath names are case-sensitive, so the lower-case second part of "Startswitch", "Stopswitch",
// "Lightgrid" and "Laserhead" has to stay as it is; "StartSwitch" would select nothing and raise
// no syntax error.
inline constexpr char kMachineStatesStartswitch[] = "/Root/MachineControl/MachineStates/Startswitch";
inline constexpr char kMachineStatesStopswitch[] = "/Root/MachineControl/MachineStates/Stopswitch";
inline constexpr char kMachineStatesLightgrid[] = "/Root/MachineControl/MachineStates/Lightgrid";
inline constexpr char kMachineStatesSafetyDoors[] = "/Root/MachineControl/MachineStates/SafetyDoors";
inline constexpr char kMachineStatesPartPresentInside[] = "/Root/MachineControl/MachineStates/PartPresentInside";
inline constexpr char kMachineStatesPartPresentOutside[] = "/Root/MachineControl/MachineStates/PartPresentOutside";
inline constexpr char kMachineStatesTriggerSet[] = "/Root/MachineControl/MachineStates/TriggerSet";
inline constexpr char kMachineStatesLaserheadCollision[] = "/Root/MachineControl/MachineStates/LaserheadCollision";
// Ack is an attribute of the MachineMessages element, so there is at most one for the whole group
// and not one for each Error child.
inline constexpr char kMachineMessagesAttrAck[] = "/Root/MachineControl/MachineMessages/@Ack";
// Matches each Error child of MachineMessages. To handle all of them, iterate over the result or
// over the parent's children; taking the first node drops the rest.
inline constexpr char kMachineMessagesError[] = "/Root/MachineControl/MachineMessages/Error";
inline constexpr char kUserIOInput[] = "/Root/MachineControl/UserIO/Input";
inline constexpr char kUserIOOutput[] = "/Root/MachineControl/UserIO/Output";
inline constexpr char kMachineOperationWorkstationOperationMode[] = "/Root/MachineControl/MachineOperation/WorkstationOperationMode";
inline constexpr char kMachineOperationSequenceMode[] = "/Root/MachineControl/MachineOperation/SequenceMode";
inline constexpr char kMachineOperationLiftingDoor[] = "/Root/MachineControl/MachineOperation/LiftingDoor";
inline constexpr char kMachineOperationTurntable[] = "/Root/MachineControl/MachineOperation/Turntable";
inline constexpr char kMachineOperationLightControl[] = "/Root/MachineControl/MachineOperation/LightControl";
// The lifting door and the turntable are laid out alike: Move is an attribute of the element,
// while Feedback is a child element of it. Reading the children of LiftingDoor therefore does not
// turn up Move.
inline constexpr char kMachineOperationLiftingDoorAttrMove[] = "/Root/MachineControl/MachineOperation/LiftingDoor/@Move";
inline constexpr char kMachineOperationLiftingDoorPosition[] = "/Root/MachineControl/MachineOperation/LiftingDoor/Position";
inline constexpr char kMachineOperationLiftingDoorFeedback[] = "/Root/MachineControl/MachineOperation/LiftingDoor/Feedback";
inline constexpr char kMachineOperationTurntableAttrMove[] = "/Root/MachineControl/MachineOperation/Turntable/@Move";
// The turntable has Angle where the lifting door has Position, so code that builds one path from
// the other by exchanging the element name works for Move and Feedback but not for this child.
inline constexpr char kMachineOperationTurntableAngle[] = "/Root/MachineControl/MachineOperation/Turntable/Angle";
inline constexpr char kMachineOperationTurntableFeedback[] = "/Root/MachineControl/MachineOperation/Turntable/Feedback";

}  // namespace qx::treepath::machine

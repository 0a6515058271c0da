/*
 * Defines the numeric codes and the nested records that hold a cached database. A DBType owns the
 * templates, logos, fonts, configurations and parameter sets of one connection, and a template
 * refers to its configuration and parameter set by name, so users of the model look them up again.
 * Several enumerations double as subscripts: ConnectionTypes into the array of databases, the
 * property enumerations into the lParameter arrays. Renumbering one of those therefore changes
 * which element is read. The checks at the end stop the build when a value they cover moves.
 */
#pragma once
// The public enumerations and records of the automation library. Values and names are a
// contract with client programs and stay as they are, odd spellings and repeated values included.
// ProtocolConstants, TcpSocket_ReturnCodes and TcpSocket_States are in CSocket.h,
// ProtocolEngine_ReturnCodes in CEngine.h, qxcMicroTimingType and qxcMicroFormatType in
// CMicroTiming.h.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::client {

// Components 3 to 10 are the software parts of the marking controller.
enum Quorvantix_SoftwareComponents : int32_t {
    qxcQuorvantixCOM = 0,
    qxcQuorvantix = 1,
    qxcQuorvantixStellquin = 2,
    qxcControllerFirmware = 3,
    qxcControllerBootLoader = 4,
    qxcControllerFpga = 5,
    qxcControllerOperatingSystem = 6,
    qxcControllerUserInterface = 7,
    qxcControllerRemoteServer = 8,
    qxcControllerLaserSource = 9,
    qxcControllerScanHead = 10,
};

enum Quorvantix_BooleanFlags : int32_t {
    // All bits set, as in Visual Basic and COM. A C++ true converts to 1, so comparing it with
    // qxcTrue fails; test against qxcFalse instead.
    qxcTrue = -1,
    qxcFalse = 0,
};

enum Quorvantix_ReturnCodes : int32_t {
    // Success is 1, not 0, and the errors are negative. Lookups that return an index can also
    // return 1 for the first object, so their callers test for less than 0, while view results are
    // compared with qxcOK.
    qxcOK = 1,
    qxcUnknownError = -20000,
    qxcUndefinedError = -20001,
    qxcCommandError = -20002,
    qxcConnectionError = -20003,
    qxcTemplateAlreadyExists = -20004,
    qxcParameterSetNotFound = -20005,
    qxcConfigurationNotFound = -20006,
    qxcTemplateNotFound = -20007,
    qxcDatabaseNotFound = -20008,
    qxcLogoNotFound = -20009,
    qxcFontNotFound = -20010,
    qxcUnknownCommand = -20011,
    qxcUnknownVersion = -20012,
    qxcCantDeleteActualTemplate = -20013,
    qxcTypeError = -20014,
    qxcVarNotFound = -20015,
    qxcWrongValue = -20016,
    qxcFileOpenError = -20017,
    qxcFontInUse = -20018,
    qxcLogoInUse = -20019,
    qxcFontImportError = -20020,
    qxcInvalidLaserName = -20021,
    qxcTemplateTextError = -20022,
    qxcPromptOnceError = -20023,
    qxcLayerAlreadyExistsError = -20024,
    qxcLayerNotFoundError = -20025,
    qxcLayerInUseError = -20026,
    qxcParameterSetInUseError = -20027,
    qxcTemplateInUseError = -20028,
    qxcCantDeleteDefaultParameterSetError = -20029,
    qxcUnknownPropertyError = -20030,
    qxcParemeterIndexNotFoundError = -20031,
    qxcCantDeleteDefaultFontError = -20032,
    qxcCantAddIndexError = -20033,
    qxcCantDeleteIndexError = -20034,
    qxcObjectSelectionError = -20035,
    qxcObjectSizeError = -20036,
    qxcObjectRotationError = -20037,
    qxcObjectPositionError = -20038,
    qxcKeySwitchNotOpenError = -20039,
    qxcCantDeleteDefaultConfiguration = -20040,
    qxcConfigurationInUse = -20041,
    qxcDatabaseWriteError = -20042,
    qxcUnknownLensName = -20043,
    qxcUnknownHeadName = -20044,
    qxcUnknownLaserName = -20045,
    qxcDatabaseExistsError = -20046,
    qxcObjectNotFoundError = -20047,
    qxcObjectExistsError = -20048,
    qxcUnknownObjectType = -20049,
    qxcWrongObjectNumber = -20050,
    qxcUnknownComponent = -20051,
    qxcCantCreateFile = -20052,
    qxcWrongFileName = -20053,
    qxcUnknownLayerName = -20054,
    qxcLaserStartNotAllowed = -20055,
    qxcDBObjectNotFound = -20056,
    qxcDBObjectAlreadyExists = -20057,
    qxcImportError = -20058,
    qxcQXUIServiceMode = -20059,
    qxcInvalidName = -20060,
    qxcCantSetActualTemplate = -20061,
    // These three form a block of their own, so a range test from -20000 down to -20061 does not
    // include them.
    qxcWrongDependencyIndex = -21001,
    qxcWrongVarIndex = -21002,
    qxcNotImplementedYet = -21003,
};

enum LayerSettings : int32_t {
    qxcLayerName = 1,
    qxcLayerRepeat = 2,
    qxcLayerDelay = 3,
    qxcLayerStartScript = 4,
    qxcLayerEndScript = 5,
    qxcLayerVSeq = 6,
    qxcLayerMSeq = 7,
    qxcLayerVisible = 8,
    qxcLayerPrint = 9,
    qxcLayerColor = 10,
    qxcLayerTransparency = 11,
    qxcLayerActive = 12,
    qxcLayerLocked = 13,
    qxcLayerDefaultIndex = 14,
    // Settings start at 1, so this count equals the last setting, and a loop over them has to
    // include it. A fifteenth setting means raising the count and its check at the end of the
    // file.
    qxcNbLayerSettings = 14,
};

enum Quorvantix_ParameterSetProperties : int32_t {
    // The parameter set view loops from this value to qxcGreyScale and uses each number as
    // subscript and as property to name, so the run must stay without gaps.
    qxcVMark = 1,
    qxcVJump = 2,
    qxcJumpDelay = 3,
    qxcMarkDelay = 4,
    qxcStrokeDelay = 5,
    qxcLaserOnDelay = 6,
    qxcLaserOffDelay = 7,
    qxcLaserFrequency = 8,
    qxcMarkingIntensity = 9,
    qxcLineWidth = 10,
    qxcLineOverlap = 11,
    qxcQueueSwitch = 12,
    qxcOperatingMode = 13,
    qxcFPSCorrection = 14,
    qxcMinVector = 15,
    qxcMaxVector = 16,
    qxcGreyScale = 17,
    // IndexType::lParameter has one element more than this because element 0 is unused. A new
    // property needs the array enlarged too.
    qxcNbIndexParameters = 17,
};

enum Quorvantix_LaserOperatingModes : int32_t {
    qxcCWMode = 1,
    qxcPulseMode = 2,
    qxcNbOperationModes = 2,
};

enum Quorvantix_ConfigurationProperties : int32_t {
    qxcStartDelay = 1,
    qxcLockDelay = 2,
    qxcStopDelay = 3,
    // Each distance is its delay plus 3, which the configuration view relies on: qxcStopDelay 3
    // leads to qxcStopDist 6. Moving one group without the other would pair a trigger with the
    // wrong value.
    qxcStartDist = 4,
    qxcLockDist = 5,
    qxcStopDist = 6,
    qxcProductMovement = 7,
    qxcProductAngle = 8,
    qxcProductSpeed = 9,
    // The configuration view reads the speed, encoder and trigger properties by plain numbers, 9
    // to 15, so renumbering them here would not reach it.
    qxcEncoderPulsesPerRotation = 10,
    qxcEncoderDistancePerRotation = 11,
    qxcEncoderRotationDirection = 12,
    qxcStartTrigger = 13,
    qxcConsTrigger = 14,
    qxcStopTrigger = 15,
    qxcNbConfigurationParameters = 15,
};

enum Quorvantix_ConfigurationTriggerModes : int32_t {
    // The configuration view leaves out the consecutive and stop triggers in this mode, but writes
    // the start trigger all the same.
    qxcTriggerModeNone = 0,
    qxcTriggerModeAuto = 1,
    qxcTriggerMode1Raise = 2,
    qxcTriggerMode1Fall = 3,
    qxcTriggerMode2Raise = 4,
    qxcTriggerMode2Fall = 5,
    qxcTriggerMode3Raise = 6,
    qxcTriggerMode3Fall = 7,
    qxcTriggerModeProgram = 8,
};

enum Quorvantix_EncoderDirection : int32_t {
    qxcEncoderNone = 0,
    qxcEncoderLeft = 1,
    qxcEncoderRight = 2,
};

enum Quorvantix_ProductMovements : int32_t {
    qxcProductMoveNone = 0,
    qxcProductMoveEncoder = 1,
    // The values jump from 1 to 4. The configuration view treats any value but 0 as moving, yet
    // adds movement settings only for 1 and 4.
    qxcProductMoveConstant = 4,
};

enum Quorvantix_ColorReductionAlgorithms : int32_t {
    qxcThreshold = 1,
    qxcDither = 2,
    qxcOptimize = 3,
};

enum Quorvantix_WindowStates : int32_t {
    qxcWindowMinimize = 0,
    qxcWindowMaximize = 1,
    qxcWindowRestore = 2,
};

enum SaveModes : int32_t {
    qxcSaveModeOff = 0,
    qxcSaveModeOn = 1,
};

enum Quorvantix_PreviewStates : int32_t {
    qxcPreviewOff = 0,
    qxcPreviewOn = 1,
};

enum Quorvantix_PreviewSources : int32_t {
    qxcPreviewSourceLaser = 0,
    qxcPreviewSourceEditor = 1,
};

enum Quorvantix_LaserStatusCodes : int32_t {
    // Shares the value 1 with qxcOK. The other states are negative and count downwards, so a range
    // test has the later enumerator as its lower bound.
    qxcLaserStatusReady = 1,
    qxcLaserStatusKeySwitchOpen = -13000,
    qxcLaserStatusStartUp = -13001,
    qxcLaserStatusPrepareForMarking = -13002,
    qxcLaserStatusWaitForTrigger = -13003,
    qxcLaserStatusWaitFortriggerDelay = -13004,
    qxcLaserStatusMarking = -13005,
    qxcLaserStatusStandby = -13006,
    qxcLaserStatusBleeding = -13007,
    qxcLaserStatusInterlockOpen = -13008,
    qxcLaserStatusProtectedServiceMode = -13009,
    qxcLaserStatusServiceMode = -13010,
    qxcLaserStatusFatalError = -13011,
    qxcLaserStatusError = -13012,
    qxcLaserStatusServiceLaserStartUp = -13013,
    qxcLaserStatusUnknown = -13014,
    // From here on the root view does not describe the laser: AddLaserElement returns these codes
    // as failures.
    qxcLaserStatusNotConnected = -13015,
    qxcLaserStatusPause = -13016,
    qxcLaserStatusWaitForPause = -13017,
    qxcLaserStatusTimeoutInterlock = -13018,
    qxcLaserStatusInterlockRelease = -13019,
    qxcLaserStatusShutterlockOpen = -13020,
    qxcLaserStatusShutdown = -13021,
    qxcLaserStatusConfigMode = -13022,
};

enum TemplateLanguageCommandSettings : int32_t {
    qxcArcClose = 0,
    qxcArcOpen = 1,
    qxcArcMidOpen = 2,
    qxcFieldAlignLeft = 3,
    qxcFieldAlignRight = 4,
    qxcFieldAlignCenter = 5,
    qxcFieldAlignBlock = 6,
    qxcFillingDot = 7,
    qxcFillingQuare = 8,
    // Starts again at 1 and 0, which are also qxcArcOpen and qxcArcClose. A value is only
    // meaningful together with the command it belongs to, and one switch cannot have cases for
    // both groups.
    qxcPromptOnce = 1,
    qxcPromptMultiple = 0,
};

enum ConnectionTypes : int32_t {
    // Used as subscript into m_db, so record 0 is the laser's own database.
    qxcOnline = 0,
    qxcOffline = 1,
    qxcActual = 2,
    // A true count, since the selectors start at 0: valid ones are 0 to 2. The Nb constants of the
    // enumerations that start at 1 equal their last value instead.
    qxcConnectionTypes = 3,
};

enum VariableSettings : int32_t {
    // Types and units share one run of numbers: 1 to 5 go into varType::iType, 6 to 12 into
    // varType::iUnit. Days to years apply to dates, seconds to hours to times.
    qxcShiftType = 1,
    qxcSerialType = 2,
    qxcPromptType = 3,
    qxcDateType = 4,
    qxcTimeType = 5,
    qxcDaysUnit = 6,
    qxcWeeksUnit = 7,
    qxcMonthsUnit = 8,
    qxcYearsUnit = 9,
    qxcSecondsUnit = 10,
    qxcMinutesUnit = 11,
    qxcHoursUnit = 12,
};

enum ObjectTypes : int32_t {
    // The database view lists only kinds 1, 4 and 5; fonts and logos do not appear in it.
    qxcTemplate = 1,
    qxcFont = 2,
    qxcLogo = 3,
    qxcParameterSet = 4,
    qxcConfiguration = 5,
    qxcNbObjectTypes = 5,
};

enum ScriptTypes : int32_t {
    qxcStartScript = 1,
    qxcEndScript = 2,
};

// Records of the cached database model. Their arrays are used from index 1; element 0 is there
// but unused, so an array of n entries has n + 1 elements.
struct varType {
    std::string ID;
    std::string strName;
    // The default 0 is none of the variable types, so an unfilled record shows up in XML with ID
    // and name only.
    int16_t iType = 0;
    // The current value for serial numbers and prompts, but the size of the offset, counted in
    // iUnit, for dates and times.
    std::string strValue;
    int16_t iUnit = 0;
};

struct LogoType {
    std::string ID;
    std::string strName;
    // Counts the used entries, not the elements: 2 dependencies take a vector of 3. The same holds
    // for the other records with this pair of fields.
    int16_t iNbDependencies = 0;
    std::vector<std::string> strDependency;
};

struct FontType {
    std::string ID;
    std::string strName;
    int16_t iNbDependencies = 0;
    std::vector<std::string> strDependency;
};

struct ConfigurationType {
    std::string ID;
    std::string strName;
    int16_t iNbDependencies = 0;
    std::vector<std::string> strDependency;
    // Fifteen properties plus the unused element 0. The braces set all of them to 0, which the
    // views read as no movement and no trigger.
    std::array<int32_t, 16> lParameter{};  // indexed by Quorvantix_ConfigurationProperties
};

struct IndexType {
    std::string ID;
    // Seventeen properties plus the unused element 0, all 0 until filled.
    std::array<int32_t, 18> lParameter{};  // indexed by Quorvantix_ParameterSetProperties
};

struct ParameterType {
    std::string ID;
    std::string strName;
    int16_t iNbDependencies = 0;
    std::vector<std::string> strDependency;
    // ParameterSetView compares this with the number of levels the server reports and throws if
    // the cache has fewer.
    int16_t iNbIndices = 0;
    std::vector<IndexType> Indices;
};

struct LayerType {
    std::string ID;
    // The six flags from here to bLockedChanged are working state of the cache, as are iMarkIndex
    // and lChangedSettings; the XML view of a layer shows none of them.
    bool bChanged = false;
    bool bRepeat = false;
    bool bDelay = false;
    bool bMarkIndex = false;
    bool bPrintChanged = false;
    bool bLockedChanged = false;
    std::string strName;
    int32_t lRepeat = 0;
    int32_t lDelay = 0;
    std::string strStartScript;
    std::string strEndScript;
    int16_t iVSeq = 0;
    int16_t iMSeq = 0;
    bool bVisible = false;
    bool bPrint = false;
    int32_t lColor = 0;
    int16_t iTransparency = 0;
    bool bActive = false;
    bool bLocked = false;
    int16_t iDefaultIndex = 0;
    int16_t iMarkIndex = 0;
    // The settings changed in the cache that have no command of their own, as bits
    // 1 << LayerSettings value (scripts, sequences, visible, colour, transparency, active,
    // default index); SetLayerApply sends them with "SetLayerAttributes" and
    // "SetLayerScriptCode".
    uint32_t lChangedSettings = 0;
};

struct TemplateType {
    std::string ID;
    std::string strName;
    // XML_GetTemplate returns a negative count here, or in iNbLayers, as an error code, so a
    // number below 0 must not be stored as if it meant empty.
    int16_t iNbVars = 0;
    std::vector<varType> Vars;
    int16_t iNbLayers = 0;
    std::vector<LayerType> Layers;
    // The template view finds the configuration by this name and not by iConfigurationIdx, and the
    // parameter set likewise. A name that matches no object makes the whole view fail.
    std::string strConfiguration;
    int16_t iConfigurationIdx = 0;
    std::string strParameterSet;
    int16_t iParameterSetIdx = 0;
};

struct DBType {
    std::string ID;
    // In the online record this becomes the laser's name in the root view; when empty, the
    // attribute is left out.
    std::string strHost;
    int16_t iOnOffline = 0;
    std::string strDBName;
    int16_t iActualTemplate = 0;
    // Each count goes with the vector declared after it, which has one element more. Both have to
    // change together when an object is added or removed.
    int16_t iTemplates = 0;
    std::vector<TemplateType> Templates;
    int16_t iLogos = 0;
    std::vector<LogoType> Logos;
    int16_t iFonts = 0;
    std::vector<FontType> Fonts;
    int16_t iConfigurations = 0;
    std::vector<ConfigurationType> Configurations;
    int16_t iParameters = 0;
    std::vector<ParameterType> Parameters;
};

// The values client programs rely on most.
static_assert(qxcUnknownError == -20000 && qxcWrongVarIndex == -21002);
// Each line gives the code as its distance from -20000, so the number after the minus is its place
// in the list: 31 stands for -20031. A failing line names the code that was changed.
static_assert(qxcUndefinedError == -20000 - 1);
static_assert(qxcCommandError == -20000 - 2);
static_assert(qxcConnectionError == -20000 - 3);
static_assert(qxcTemplateAlreadyExists == -20000 - 4);
static_assert(qxcParameterSetNotFound == -20000 - 5);
static_assert(qxcConfigurationNotFound == -20000 - 6);
static_assert(qxcTemplateNotFound == -20000 - 7);
static_assert(qxcDatabaseNotFound == -20000 - 8);
static_assert(qxcLogoNotFound == -20000 - 9);
static_assert(qxcFontNotFound == -20000 - 10);
static_assert(qxcUnknownCommand == -20000 - 11);
static_assert(qxcUnknownVersion == -20000 - 12);
static_assert(qxcCantDeleteActualTemplate == -20000 - 13);
static_assert(qxcTypeError == -20000 - 14);
static_assert(qxcVarNotFound == -20000 - 15);
static_assert(qxcWrongValue == -20000 - 16);
static_assert(qxcFileOpenError == -20000 - 17);
static_assert(qxcFontInUse == -20000 - 18);
static_assert(qxcLogoInUse == -20000 - 19);
static_assert(qxcFontImportError == -20000 - 20);
static_assert(qxcInvalidLaserName == -20000 - 21);
static_assert(qxcTemplateTextError == -20000 - 22);
static_assert(qxcPromptOnceError == -20000 - 23);
static_assert(qxcLayerAlreadyExistsError == -20000 - 24);
static_assert(qxcLayerNotFoundError == -20000 - 25);
static_assert(qxcLayerInUseError == -20000 - 26);
static_assert(qxcParameterSetInUseError == -20000 - 27);
static_assert(qxcTemplateInUseError == -20000 - 28);
static_assert(qxcCantDeleteDefaultParameterSetError == -20000 - 29);
static_assert(qxcUnknownPropertyError == -20000 - 30);
static_assert(qxcParemeterIndexNotFoundError == -20000 - 31);
static_assert(qxcCantDeleteDefaultFontError == -20000 - 32);
static_assert(qxcCantAddIndexError == -20000 - 33);
static_assert(qxcCantDeleteIndexError == -20000 - 34);
static_assert(qxcObjectSelectionError == -20000 - 35);
static_assert(qxcObjectSizeError == -20000 - 36);
static_assert(qxcObjectRotationError == -20000 - 37);
static_assert(qxcObjectPositionError == -20000 - 38);
static_assert(qxcKeySwitchNotOpenError == -20000 - 39);
static_assert(qxcCantDeleteDefaultConfiguration == -20000 - 40);
static_assert(qxcConfigurationInUse == -20000 - 41);
static_assert(qxcDatabaseWriteError == -20000 - 42);
static_assert(qxcUnknownLensName == -20000 - 43);
static_assert(qxcUnknownHeadName == -20000 - 44);
static_assert(qxcUnknownLaserName == -20000 - 45);
static_assert(qxcDatabaseExistsError == -20000 - 46);
static_assert(qxcObjectNotFoundError == -20000 - 47);
static_assert(qxcObjectExistsError == -20000 - 48);
static_assert(qxcUnknownObjectType == -20000 - 49);
static_assert(qxcWrongObjectNumber == -20000 - 50);
static_assert(qxcUnknownComponent == -20000 - 51);
static_assert(qxcCantCreateFile == -20000 - 52);
static_assert(qxcWrongFileName == -20000 - 53);
static_assert(qxcUnknownLayerName == -20000 - 54);
static_assert(qxcLaserStartNotAllowed == -20000 - 55);
static_assert(qxcDBObjectNotFound == -20000 - 56);
static_assert(qxcDBObjectAlreadyExists == -20000 - 57);
static_assert(qxcImportError == -20000 - 58);
static_assert(qxcQXUIServiceMode == -20000 - 59);
static_assert(qxcInvalidName == -20000 - 60);
static_assert(qxcCantSetActualTemplate == -20000 - 61);
// The lParameter sizes 18 and 16 are written as plain numbers in the records, so raising one of
// these counts means changing the array and this check as well.
static_assert(qxcNbLayerSettings == 14 && qxcNbIndexParameters == 17 && qxcNbConfigurationParameters == 15);
static_assert(qxcProductMoveConstant == 4 && qxcConnectionTypes == 3 && qxcNbObjectTypes == 5);

}  // namespace qx::client

/*
 * Constant tables with no code to search them. A kClasses entry carries the identifiers of one
 * class, and separate Member arrays list the members of its interface and its events; no field
 * links the two, so a reader has to pair them by name. The rows of kQuorvantixMembers are expanded
 * from a macro list that TypeLibraryChecks.cpp expands again for its checks, while the other
 * arrays are written out here. Array lengths are spelled out: a surplus row does not compile, but
 * a missing one silently leaves an empty entry at the end.
 */
#pragma once
// The library's identifiers as data: the names, identifiers and member tables that client
// programs of the original automation library bound to. Nothing registers or dispatches by them
// here; they are kept so that the contract stays written down and checked.
#include <array>
#include <cstdint>
#include <string_view>

namespace qx::client::typelib {

// Both views point at string literals, so entries can be copied freely and stay valid for the
// whole run. The guid is kept as text, in braces and upper case, so a plain comparison needs the
// other side in the same form.
struct Identified {
    std::string_view name;
    std::string_view guid;
};

// A property that can be read and written takes two rows, one Get and one Put. PutRef is the
// setter that takes an object reference; its single use is m_cl in kEngineMembers.
enum class MemberKind { Get, Put, PutRef, Method };

struct Member {
    // Position 1 is therefore the eighth entry of the interface, index 7 when counted from zero.
    int position;  // 1-based, after the seven IUnknown and IDispatch entries
    // Unique neither within a table nor across them: the Get and Put rows of one property share
    // it, and 0x40030011 is m_lngByteRecvBufferLen in kSocketMembers but m_cl in kEngineMembers. A
    // lookup needs the right table and the kind as well as the id.
    uint32_t id;
    MemberKind kind;
    std::string_view name;
};

inline constexpr Identified kLibrary{"QuorvantixCOM", "{6B2CCFA3-1080-41DE-ADFA-DA4A8B8AA48D}"};
inline constexpr uint16_t kLibraryMajor = 1, kLibraryMinor = 0, kLibraryLocale = 0x0409;
// The library name and the class name joined by a dot. It is a literal of its own, so a change to
// kLibrary or kClasses does not carry over to it.
inline constexpr std::string_view kProgId = "QuorvantixCOM.CQuorvantix";

// The names follow a pattern: the interface has one underscore before the class name, the event
// interface two.
struct ClassIds {
    Identified coclass;
    Identified interface;
    Identified events;  // empty guid: no event interface
};

// CMicroTiming and CLog have no events, and both strings of their third entry are empty. Test for
// that before using the events entry as an identifier.
inline constexpr std::array<ClassIds, 5> kClasses{{
    {{"CQuorvantix", "{FAE31BA1-D2A2-4D9B-A377-60B51A41A88F}"},
     {"_CQuorvantix", "{6AB0BA88-5996-4973-94B1-CEEF2C685571}"},
     {"__CQuorvantix", "{F7808630-424E-49F2-934D-6A5BDDC2391F}"}},
    {{"CSocket", "{C25C642E-B9F5-4C5A-BA67-ECD3B6DA2FD2}"},
     {"_CSocket", "{271FB502-E667-403B-84C7-EB3C04830809}"},
     {"__CSocket", "{932F9C34-8AB2-4CC7-9475-7A500A3B1A5F}"}},
    {{"CMicroTiming", "{335EA738-4A0A-4824-B930-514DE38C2F95}"},
     {"_CMicroTiming", "{8FCCCDD3-3D24-470E-A04A-C51E90A4F817}"},
     {"", ""}},
    {{"CEngine", "{DCCA45DE-EFE2-45D1-819A-25138AC106D4}"},
     {"_CEngine", "{75996174-ED27-4547-89D1-2947711BC6AF}"},
     {"__CEngine", "{0099296A-54DA-42C7-B089-43BC64DA4203}"}},
    {{"CLog", "{DC601A04-FDA4-4FB9-9FE3-06B534A4ADF2}"},
     {"_CLog", "{420099C1-F98D-4E5D-8A3A-B2C9A3272528}"},
     {"", ""}},
}};

// Only the names and identifiers of the enumerations are recorded; their values are not part of
// this table.
inline constexpr std::array<Identified, 27> kEnumerations{{
    {"Quorvantix_SoftwareComponents", "{0BBCE2FB-31A6-4F56-8F3A-2DC61863FD8D}"},
    {"Quorvantix_BooleanFlags", "{22F85F50-F1A2-4170-AD2B-35C4C51A9BE8}"},
    {"Quorvantix_ReturnCodes", "{D65DE70A-3F2E-4FD3-B7E9-AF87A44F4CF8}"},
    {"LayerSettings", "{23B45E09-E291-4844-A4A1-6918958D694A}"},
    {"Quorvantix_ParameterSetProperties", "{5B9C8E3E-1362-4C95-8036-F39CC60C8CA4}"},
    {"Quorvantix_LaserOperatingModes", "{00B96900-86A1-4EE2-965B-608864478DE9}"},
    {"Quorvantix_ConfigurationProperties", "{95B0FF88-D502-4395-855D-11A2118AFA23}"},
    {"Quorvantix_ConfigurationTriggerModes", "{D488605C-83A7-47B7-BA92-221312AB6A84}"},
    {"Quorvantix_EncoderDirection", "{4675BE7B-8F0A-4AB4-BB5D-A31AB60BE2FE}"},
    {"Quorvantix_ProductMovements", "{1786AC41-F0EB-42BD-9AE4-370A52647ACA}"},
    {"Quorvantix_ColorReductionAlgorithms", "{0A42368E-3D97-4509-BD71-E77A1EFE6BAB}"},
    {"Quorvantix_WindowStates", "{6BC86055-9713-43D7-877C-E274B651FDFE}"},
    {"SaveModes", "{DB22EC7E-AD6B-46C9-ACDF-1BC6807B9CD0}"},
    {"Quorvantix_PreviewStates", "{AC60815B-874A-4540-86F8-E7F67CC11CC6}"},
    {"Quorvantix_PreviewSources", "{7B877C92-E013-4383-AC85-C91D45A495CD}"},
    {"Quorvantix_LaserStatusCodes", "{C212E584-3A63-4003-A61A-0A8CC3E967A2}"},
    {"TemplateLanguageCommandSettings", "{0D944DAA-1E26-458A-B641-6E47B208F7EB}"},
    {"ConnectionTypes", "{28920A44-8F92-4A59-87F7-A6FA680DD5E9}"},
    {"VariableSettings", "{C4C34BE9-395B-492C-8F30-828DD79515B7}"},
    {"ObjectTypes", "{0F3BB062-D7B0-453B-B514-17CA8B7428E9}"},
    {"ScriptTypes", "{AF811955-915E-4521-80AA-FD1448D85585}"},
    {"ProtocolConstants", "{30F53D4C-6833-4B8C-9716-290E65E11D0A}"},
    {"TcpSocket_ReturnCodes", "{21EA5E47-630F-42CB-A0E9-32A3D26FA09B}"},
    {"TcpSocket_States", "{A4343819-8DC4-4DEA-BE58-C351C2C27432}"},
    {"qxcMicroTimingType", "{5A31BC60-25D1-4019-B5CB-DAD26FD31EAC}"},
    {"qxcMicroFormatType", "{C4C3852A-38EC-4BF0-B284-8BE3BBDDA17B}"},
    {"ProtocolEngine_ReturnCodes", "{127023B1-026F-4681-B1E5-E45D52B55A36}"},
}};

// As with the enumerations, the fields of the records are not described here, so a change to a
// record's layout goes unnoticed by this table.
inline constexpr std::array<Identified, 9> kRecords{{
    {"varType", "{1B6561FF-C6DD-4558-888B-4CCA3055E40B}"},
    {"LogoType", "{39509EC0-7009-4BB2-B735-21A8C691F98E}"},
    {"FontType", "{62886160-9431-441F-A8F6-C510828BEC2C}"},
    {"ConfigurationType", "{A572BCDE-2267-4B11-92FC-B47DE20970B1}"},
    {"IndexType", "{7A348499-DBD7-4B0A-A538-B3A03667219A}"},
    {"ParameterType", "{1035D227-EEF9-49D0-B20E-A5EBD03A9A07}"},
    {"LayerType", "{02726C5C-4126-48A8-B31D-D7B15C0DBFA4}"},
    {"TemplateType", "{BA843F31-FECE-41DA-8795-58D4EFB92456}"},
    {"DBType", "{DC7372EC-7AF3-47BC-84F7-87294F912AD2}"},
}};

// The macro turns each row of the list into one initializer and drops its last argument, the C++
// name, which TypeLibraryChecks.cpp uses instead. The checks there demand 144 methods, 24 getters
// and 11 setters, together the full 179, so this table has no PutRef row. A new member needs the
// next position in sequence, a new array length and a new count for its kind. QX_MEMBER has to be
// undefined afterwards because the checks define it differently.
inline constexpr std::array<Member, 179> kQuorvantixMembers{{
#define QX_MEMBER(position, id, kind, name, cxx) {position, id, MemberKind::kind, #name},
#include "client/api/QuorvantixMembers.inl"
#undef QX_MEMBER
}};

// Events share one numbering: OnConnectionLost 1, OnXMLArrival 2 (of __CQuorvantix and __CEngine).
inline constexpr std::array<Member, 2> kQuorvantixEvents{{
    {1, 1, MemberKind::Method, "OnConnectionLost"},
    {2, 2, MemberKind::Method, "OnXMLArrival"},
}};
// A copy of the same rows, so an edit to kQuorvantixEvents changes the events of both classes
// together.
inline constexpr std::array<Member, 2> kEngineEvents = kQuorvantixEvents;

// Rows 1 and 2 are the two halves of one property and have to keep the same id and name.
inline constexpr std::array<Member, 3> kSocketMembers{{
    {1, 0x40030011, MemberKind::Get, "m_lngByteRecvBufferLen"},
    {2, 0x40030011, MemberKind::Put, "m_lngByteRecvBufferLen"},
    {3, 0x6003001C, MemberKind::Method, "Showdata"},
}};

// Event ids belong to their own table: OnXMLArrival is 5 here but 2 in kQuorvantixEvents.
inline constexpr std::array<Member, 8> kSocketEvents{{
    {1, 1, MemberKind::Method, "OnClose"},
    {2, 2, MemberKind::Method, "OnConnect"},
    {3, 3, MemberKind::Method, "OnConnectionRequest"},
    {4, 4, MemberKind::Method, "OnDataArrival"},
    {5, 5, MemberKind::Method, "OnXMLArrival"},
    {6, 6, MemberKind::Method, "OnError"},
    {7, 7, MemberKind::Method, "OnSendComplete"},
    {8, 8, MemberKind::Method, "OnSendProgress"},
}};

// Rows are ordered by position, not by id: the two read-only properties stand between StartTiming
// and StopTiming although their ids are higher than those of the methods. Sorting by id would
// break the positions.
inline constexpr std::array<Member, 8> kMicroTimingMembers{{
    {1, 0x60030004, MemberKind::Method, "StartTiming"},
    {2, 0x68030001, MemberKind::Get, "m_dblFrequency"},
    {3, 0x68030000, MemberKind::Get, "m_dblDelay"},
    {4, 0x60030005, MemberKind::Method, "StopTiming"},
    {5, 0x60030006, MemberKind::Method, "PauseTiming"},
    {6, 0x60030007, MemberKind::Method, "ResumeTiming"},
    {7, 0x60030008, MemberKind::Method, "GetFormattedTiming"},
    {8, 0x60030009, MemberKind::Method, "GetTiming"},
}};

// m_lResponseTimeout and ResponseTimeout are separate properties with ids of their own; the first
// can be read and written, the second only read. Row 8 is a PutRef, so code that looks for setters
// by Put alone passes over m_cl.
inline constexpr std::array<Member, 13> kEngineMembers{{
    {1, 0x40030006, MemberKind::Get, "m_InData"},
    {2, 0x40030006, MemberKind::Put, "m_InData"},
    {3, 0x4003000B, MemberKind::Get, "m_lResponseTimeout"},
    {4, 0x4003000B, MemberKind::Put, "m_lResponseTimeout"},
    {5, 0x4003000F, MemberKind::Get, "m_XmlData"},
    {6, 0x4003000F, MemberKind::Put, "m_XmlData"},
    {7, 0x40030011, MemberKind::Get, "m_cl"},
    {8, 0x40030011, MemberKind::PutRef, "m_cl"},
    {9, 0x6003000F, MemberKind::Method, "Trace"},
    {10, 0x68030004, MemberKind::Get, "OnlineConnectTimeout"},
    {11, 0x68030002, MemberKind::Get, "ResponseTimeout"},
    {12, 0x68030000, MemberKind::Get, "m_bDoTrace"},
    {13, 0x68030000, MemberKind::Put, "m_bDoTrace"},
}};

// Getter and setter come in no fixed order here, so the kind must be read from the row and not
// inferred from its place. m_iNbLogFileSize (write only) and m_iLogFileSize (read only) differ in
// name and id and do not form a pair.
inline constexpr std::array<Member, 10> kLogMembers{{
    {1, 0x60030005, MemberKind::Method, "Log"},
    {2, 0x60030006, MemberKind::Method, "Log2"},
    {3, 0x68030004, MemberKind::Put, "m_bDoLog"},
    {4, 0x68030004, MemberKind::Get, "m_bDoLog"},
    {5, 0x68030003, MemberKind::Put, "m_iNbLogFileSize"},
    {6, 0x68030002, MemberKind::Get, "m_iLogFileSize"},
    {7, 0x68030001, MemberKind::Put, "m_iNbLogFiles"},
    {8, 0x68030001, MemberKind::Get, "m_iNbLogFiles"},
    {9, 0x68030000, MemberKind::Get, "m_sLogDir"},
    {10, 0x68030000, MemberKind::Put, "m_sLogDir"},
}};

}  // namespace qx::client::typelib

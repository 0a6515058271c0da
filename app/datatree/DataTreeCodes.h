#pragma once

// Result codes of the controller data tree. They are returned, never thrown; every
// part of the tree uses the same numbers.
namespace qx::treecode {

inline constexpr int kOk = 0;
inline constexpr int kNoNodeTable = 1207;          // a node set without a node table
inline constexpr int kMissing = 40000;             // missing argument, node or child
inline constexpr int kUnknownCommand = 40001;      // a tree command of an unlisted class
inline constexpr int kCannotCreate = 40004;        // node, attribute, document or file not made
inline constexpr int kFixedNodeMissing = 40005;    // no node at a fixed location; insert not reversible
inline constexpr int kNoNameOrContent = 40007;     // a value child without name or text
inline constexpr int kNoModifyText = 40010;        // modify without text, or replacement failed
inline constexpr int kNoConnectionList = 40012;    // no connection list attached
inline constexpr int kBadSystemState = 40013;      // system-state number above 26
inline constexpr int kNoMarkingHead = 40015;       // the marking head "Ostvalen" is missing
inline constexpr int kStoredTreeContainers = 40022;
inline constexpr int kContainerId = 40023;
inline constexpr int kGraphicObjectsNoNodeSet = 40024;
inline constexpr int kNoTemplateList = 40027;
inline constexpr int kActualLineSetup = 40028;
inline constexpr int kBadGalvoMoveState = 40047;
inline constexpr int kNoDatabaseOrTreeFile = 40101;
inline constexpr int kUnknownCategory = 40116;
inline constexpr int kTextLineChild = 40120;       // a text line's last child has the wrong name
inline constexpr int kTextFragmentChild = 40121;   // a text fragment's last child has the wrong name
inline constexpr int kCommandIncomplete = 41001;   // no location or node; attribute exists
inline constexpr int kNoAttributeName = 41002;     // no location or attribute name
inline constexpr int kNotFound = 45023;            // location not evaluable or selects nothing

}  // namespace qx::treecode

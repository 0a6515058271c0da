#pragma once
// How the data tree names the Variable a field's text refers to. The element
// reader writes the ID into a text's token, the tree's variable builders make
// the Variable of that ID from the job's fields; both go by these rules.
#include <string>

class PDynamic;

namespace qx {

// What the data tree keeps of a field's statement, as text: two fields of one
// Variable say the same.
std::string FieldDefinition(const PDynamic& field);

// A date or time of a name may show in several formats: each format is a
// Variable of its own, named like the others. The first field of the name (in
// the template's field order) has the Variable of the fields' common ID; a
// field that says something else has this one, made from that ID and what it
// says (the same wherever it is computed).
std::string DerivedVariableId(const std::string& commonId, const PDynamic& field);

// Whether fields of one name may say different things in the data tree: dates
// and times (their value is the clock's, each Variable shows it its way).
bool MayDeriveVariable(const PDynamic& field);

}  // namespace qx

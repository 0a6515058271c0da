/*
 * Holds the XPath texts for finding elements below the database, written out in full from "/Root".
 * There are three kinds: complete paths to one element or to a list of like elements, paths that
 * follow the current line setup, and open prefixes that end after "=". The category names must
 * match those BuildDatabase creates, so renaming one means changing both places.
 */
#pragma once

// Named paths of the database branch and the prefixes that select an object by
// "ID" or "Name"; complete a prefix with qx::ByAttributePath (CommandTexts.h).

namespace qx::treepath::db {

// Has no index or ID test and relies on the skeleton keeping a single "Database" element.
inline constexpr char kDatabase[] = "/Root/Databases/Database";
inline constexpr char kTemplates[] = "/Root/Databases/Database/Templates";
inline constexpr char kParameterSets[] = "/Root/Databases/Database/ParameterSets";
inline constexpr char kConfigurations[] = "/Root/Databases/Database/Configurations";
inline constexpr char kLogos[] = "/Root/Databases/Database/Logos";
inline constexpr char kFonts[] = "/Root/Databases/Database/Fonts";
// Its children have set names given by BuildDatabase, so there is no ID or name prefix for them
// below.
inline constexpr char kDefaults[] = "/Root/Databases/Database/Defaults";
inline constexpr char kTemplateLists[] = "/Root/Databases/Database/TemplateLists";
inline constexpr char kTemplateBatches[] = "/Root/Databases/Database/TemplateBatches";
inline constexpr char kTemplateSequences[] = "/Root/Databases/Database/TemplateSequences";
inline constexpr char kLineSetups[] = "/Root/Databases/Database/LineSetups";
// From here on the paths name the entries inside a category. Such a path selects all entries of
// its kind; to get one, use the matching prefix.
inline constexpr char kTemplatesTemplate[] = "/Root/Databases/Database/Templates/Template";
inline constexpr char kParameterSetsParameterSet[] = "/Root/Databases/Database/ParameterSets/ParameterSet";
inline constexpr char kConfigurationsConfiguration[] = "/Root/Databases/Database/Configurations/Configuration";
inline constexpr char kLogosLogo[] = "/Root/Databases/Database/Logos/Logo";
inline constexpr char kFontsFont[] = "/Root/Databases/Database/Fonts/Font";
inline constexpr char kTemplateListsTemplateList[] = "/Root/Databases/Database/TemplateLists/TemplateList";
inline constexpr char kTemplateBatchesTemplateBatch[] = "/Root/Databases/Database/TemplateBatches/TemplateBatch";
inline constexpr char kTemplateSequencesTemplateSequence[] = "/Root/Databases/Database/TemplateSequences/TemplateSequence";
inline constexpr char kLineSetupsLineSetup[] = "/Root/Databases/Database/LineSetups/LineSetup";
// A sibling of the "LineSetup" entries, not one of them. Its text is the ID of the chosen line
// setup.
inline constexpr char kLineSetupsActualLineSetup[] = "/Root/Databases/Database/LineSetups/ActualLineSetup";
inline constexpr char kConfigurationsConfigurationMOTF_Configuration[] = "/Root/Databases/Database/Configurations/Configuration/MOTF_Configuration";
inline constexpr char kConfigurationsConfigurationMOTF_ConfigurationType[] = "/Root/Databases/Database/Configurations/Configuration/MOTF_Configuration/Type";

// The text node of "ActualLineSetup", and the line setup whose "ID" equals it.
inline constexpr char kActualLineSetupText[] = "/Root/Databases/Database/LineSetups/ActualLineSetup/text()";
// The comparison is between texts: with "3" in "ActualLineSetup" it selects the "LineSetup" whose
// ID is exactly "3", not "03". If "ActualLineSetup" is empty it has no text node, and the path
// selects nothing.
inline constexpr char kActualLineSetup[] = "/Root/Databases/Database/LineSetups/LineSetup[attribute::ID=/Root/Databases/Database/LineSetups/ActualLineSetup/text()]";

// A prefix is not a valid path alone: the value and the closing bracket are still to come, as in
// Template[attribute::ID='7'].
inline constexpr char kTemplateIdPrefix[] = "/Root/Databases/Database/Templates/Template[attribute::ID=";
// A name has to arrive as a quoted literal, since XPath reads a bare word in this position as the
// name of a child element.
inline constexpr char kTemplateNamePrefix[] = "/Root/Databases/Database/Templates/Template[attribute::Name=";
inline constexpr char kParameterSetIdPrefix[] = "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::ID=";
inline constexpr char kParameterSetNamePrefix[] = "/Root/Databases/Database/ParameterSets/ParameterSet[attribute::Name=";
inline constexpr char kConfigurationIdPrefix[] = "/Root/Databases/Database/Configurations/Configuration[attribute::ID=";
inline constexpr char kConfigurationNamePrefix[] = "/Root/Databases/Database/Configurations/Configuration[attribute::Name=";
inline constexpr char kLogoIdPrefix[] = "/Root/Databases/Database/Logos/Logo[attribute::ID=";
inline constexpr char kLogoNamePrefix[] = "/Root/Databases/Database/Logos/Logo[attribute::Name=";
inline constexpr char kFontIdPrefix[] = "/Root/Databases/Database/Fonts/Font[attribute::ID=";
inline constexpr char kFontNamePrefix[] = "/Root/Databases/Database/Fonts/Font[attribute::Name=";
inline constexpr char kTemplateListIdPrefix[] = "/Root/Databases/Database/TemplateLists/TemplateList[attribute::ID=";
inline constexpr char kTemplateListNamePrefix[] = "/Root/Databases/Database/TemplateLists/TemplateList[attribute::Name=";
inline constexpr char kTemplateBatchIdPrefix[] = "/Root/Databases/Database/TemplateBatches/TemplateBatch[attribute::ID=";
inline constexpr char kTemplateBatchNamePrefix[] = "/Root/Databases/Database/TemplateBatches/TemplateBatch[attribute::Name=";
inline constexpr char kTemplateSequenceIdPrefix[] = "/Root/Databases/Database/TemplateSequences/TemplateSequence[attribute::ID=";
inline constexpr char kTemplateSequenceNamePrefix[] = "/Root/Databases/Database/TemplateSequences/TemplateSequence[attribute::Name=";
// Selects by an ID the caller supplies, while kActualLineSetup takes the ID from the tree itself.
inline constexpr char kLineSetupIdPrefix[] = "/Root/Databases/Database/LineSetups/LineSetup[attribute::ID=";
inline constexpr char kLineSetupNamePrefix[] = "/Root/Databases/Database/LineSetups/LineSetup[attribute::Name=";

}  // namespace qx::treepath::db

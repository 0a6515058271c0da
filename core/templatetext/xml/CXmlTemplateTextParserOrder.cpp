// What the element writer takes from the job named like the template: the
// parameter sets behind the parameter index and the variable IDs of fields.
// Jobs are found through the look-up their library registers.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/graphics/fields/PDynamic.h"
#include "core/templatetext/xml/ITemplateJobs.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

#include <atomic>

namespace qx {
namespace {
std::atomic<const ITemplateJobs*> g_Jobs{nullptr};
}  // namespace

void SetTemplateJobs(const ITemplateJobs* jobs) { g_Jobs.store(jobs); }
const ITemplateJobs* GetTemplateJobs() { return g_Jobs.load(); }

}  // namespace qx

void CXmlTemplateTextParser::WriteParameterIndex(xmlNodePtr object)
{
    const ParamRef& parameter = m_pContext->m_Parameter;
    // A laser parameter object (YAG statements) is no index.
    if (parameter.IsObject())
        Error(kErrArgument);
    const int index = parameter.GetIndex();
    int level = index;
    std::string setId;
    if (const qx::ITemplateJobs* jobs = qx::GetTemplateJobs())
        jobs->FindParameterIndex(m_pContext->m_pDatabase, m_TemplateName, index, level, setId);
    // A whole number: the template writer copies it into its PARAMETER line.
    Child(object, "IndexLevel", qx::FormatInt(level));
    Child(object, "IndexParameterSetID", setId);
}

void CXmlTemplateTextParser::AdoptOrderVariableId(PDynamic* field)
{
    const char* name = field != nullptr ? field->GetName() : nullptr;
    if (name == nullptr)
        return;
    if (const qx::ITemplateJobs* jobs = qx::GetTemplateJobs())
        jobs->AdoptVariableId(m_pContext->m_pDatabase, m_TemplateName, *field);
}

// What the element writer takes from the job named like the template: the
// parameter sets behind the parameter index and the variable IDs of fields.
#include "core/templatetext/CXmlTemplateTextParser.h"

#include "core/templatetext/internal/XmlReaderSupport.h"

void CXmlTemplateTextParser::WriteParameterIndex(xmlNodePtr object)
{
    const ParamRef& parameter = m_pContext->m_Parameter;
    // A laser parameter object (YAG statements) is no index.
    if (parameter.IsObject())
        Error(kErrArgument);
    const int index = parameter.GetIndex();
    Child(object, "IndexLevel", qx::FormatInt(index));
    Child(object, "IndexParameterSetID");
}

void CXmlTemplateTextParser::AdoptOrderVariableId(PDynamic* /*field*/) {}

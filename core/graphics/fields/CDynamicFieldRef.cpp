/*
 * Owns a dynamic field for one run and has the field release its glyph records before the field is
 * replaced or deleted.
 */
#include "core/graphics/fields/CDynamicFieldRef.h"

#include "core/graphics/fields/PDynamic.h"

CDynamicFieldRef::CDynamicFieldRef() = default;

CDynamicFieldRef::~CDynamicFieldRef()
{
    if (m_pField)
        m_pField->ReleasePaths();
}

void CDynamicFieldRef::SetField(std::unique_ptr<PDynamic> field)
{
    if (m_pField)
        m_pField->ReleasePaths();
    m_pField = std::move(field);
}

std::unique_ptr<CDynamicFieldRef> CDynamicFieldRef::Clone(bool newUuid) const
{
    auto copy = std::make_unique<CDynamicFieldRef>();
    copy->m_strFontName = m_strFontName;
    copy->m_bSystemFont = m_bSystemFont;
    copy->m_fHeight = m_fHeight;
    copy->m_strAlignment = m_strAlignment;
    copy->m_strParameters = m_strParameters;
    if (m_pField)
        copy->m_pField = m_pField->CloneWithPaths(newUuid);
    return copy;
}

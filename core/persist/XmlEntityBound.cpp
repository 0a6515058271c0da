#include "core/persist/XmlEntityBound.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <string>

namespace qx {

namespace {

// The bound watching the parse on this thread. The parser calls its handler also from
// inner contexts (an entity's text is parsed in one of its own), so the hooks find their
// bound here rather than through the context.
thread_local XmlEntityBound* t_current = nullptr;

// Deeper nesting than this is refused like an oversized expansion.
constexpr int kMaxDepth = 40;

std::uint64_t Add(std::uint64_t a, std::uint64_t b, std::uint64_t cap)
{
    return a > cap || b > cap - a ? cap + 1 : a + b;
}

std::uint64_t Mul(std::uint64_t a, std::uint64_t b, std::uint64_t cap)
{
    if (a == 0 || b == 0)
        return 0;
    return a > cap / b ? cap + 1 : a * b;
}

}  // namespace

XmlEntityBound::XmlEntityBound(_xmlParserCtxt* context, std::uint64_t maxBytes)
    : m_context(context), m_maxBytes(maxBytes)
{
    if (!m_context || !m_context->sax)
        return;
    xmlSAXHandler* sax = m_context->sax;
    m_getEntity = sax->getEntity;
    m_getParameterEntity = sax->getParameterEntity;
    m_resolveEntity = sax->resolveEntity;
    sax->getEntity = &XmlEntityBound::GetEntity;
    sax->getParameterEntity = &XmlEntityBound::GetParameterEntity;
    sax->resolveEntity = &XmlEntityBound::ResolveEntity;
    m_previous = t_current;
    t_current = this;
}

XmlEntityBound::~XmlEntityBound()
{
    if (!m_context || !m_context->sax)
        return;
    xmlSAXHandler* sax = m_context->sax;
    sax->getEntity = m_getEntity;
    sax->getParameterEntity = m_getParameterEntity;
    sax->resolveEntity = m_resolveEntity;
    t_current = m_previous;
}

xmlEntityPtr XmlEntityBound::GetEntity(void* context, const xmlChar* name)
{
    XmlEntityBound* self = t_current;
    if (!self)
        return xmlSAX2GetEntity(context, name);
    if (self->m_exceeded)
        return self->Count(context, nullptr);
    xmlEntityPtr entity = self->m_getEntity ? self->m_getEntity(context, name) : xmlSAX2GetEntity(context, name);
    return self->Count(context, entity);
}

xmlEntityPtr XmlEntityBound::GetParameterEntity(void* context, const xmlChar* name)
{
    XmlEntityBound* self = t_current;
    if (!self)
        return xmlSAX2GetParameterEntity(context, name);
    if (self->m_exceeded)
        return self->Count(context, nullptr);
    xmlEntityPtr entity = self->m_getParameterEntity ? self->m_getParameterEntity(context, name)
                                                     : xmlSAX2GetParameterEntity(context, name);
    return self->Count(context, entity);
}

xmlParserInputPtr XmlEntityBound::ResolveEntity(void*, const xmlChar*, const xmlChar*)
{
    // Nothing outside the document is read: no external entity, no external DTD.
    return nullptr;
}

xmlEntityPtr XmlEntityBound::Count(void* context, xmlEntityPtr entity)
{
    if (!m_exceeded && entity && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY)
        m_counted = Add(m_counted, Expanded(entity, 0), m_maxBytes);
    if (m_counted > m_maxBytes)
        m_exceeded = true;
    if (!m_exceeded)
        return entity;
    // Stopped; a parser that is not well formed any more also does not look the name
    // up once more by itself.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (parser) {
        parser->wellFormed = 0;
        xmlStopParser(parser);
    }
    if (m_context && m_context != parser) {
        m_context->wellFormed = 0;
        xmlStopParser(m_context);
    }
    return nullptr;
}

std::uint64_t XmlEntityBound::Expanded(xmlEntityPtr entity, int depth)
{
    if (!entity || !entity->content)
        return 0;  // an external entity: never loaded
    if (const auto known = m_sizes.find(entity); known != m_sizes.end())
        return known->second;
    const std::uint64_t refused = m_maxBytes + 1;
    if (depth > kMaxDepth)
        return refused;
    m_sizes[entity] = refused;  // while it is measured: a loop counts as too much
    const auto* text = reinterpret_cast<const char*>(entity->content);
    const std::size_t length = static_cast<std::size_t>(entity->length >= 0 ? entity->length : 0);
    const char opener = entity->etype == XML_INTERNAL_PARAMETER_ENTITY ? '%' : '&';
    std::uint64_t size = 0;
    std::unordered_map<std::string, std::uint64_t> references;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != opener || i + 1 >= length || text[i + 1] == '#') {
            ++size;
            continue;
        }
        const std::size_t end = std::string_view(text, length).find(';', i + 1);
        if (end == std::string_view::npos) {
            ++size;
            continue;
        }
        ++references[std::string(text + i + 1, end - i - 1)];
        i = end;
    }
    for (const auto& [name, count] : references) {
        const auto* key = reinterpret_cast<const xmlChar*>(name.c_str());
        xmlEntityPtr inner = nullptr;
        if (opener == '&') {
            if (xmlGetPredefinedEntity(key)) {
                size = Add(size, count, m_maxBytes);
                continue;
            }
            inner = xmlGetDocEntity(entity->doc, key);
        } else {
            inner = entity->doc ? xmlGetParameterEntity(entity->doc, key) : nullptr;
        }
        size = Add(size, Mul(count, inner ? Expanded(inner, depth + 1) : name.size() + 2, m_maxBytes), m_maxBytes);
    }
    m_sizes[entity] = size;
    return size;
}

}  // namespace qx

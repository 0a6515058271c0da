#pragma once
// Entity references of XML from outside, bounded: a document that declares one 50 KB entity
// and refers to it 20,000 times is 110 KB on disk and a gigabyte once its texts are read. The
// parser keeps references as they are (no substitution); every reference it meets is counted
// with the size of the text it stands for, nested references included, and a document whose
// references stand for more than the bound is stopped and refused. External entities and DTDs
// are never loaded.
#include <cstdint>
#include <unordered_map>

struct _xmlParserCtxt;
struct _xmlEntity;
struct _xmlParserInput;

namespace qx {

class XmlEntityBound {
public:
    // Far above what the files of this program declare (a few namespace names in drawings).
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{1} << 20;

    // Hooks itself into the context's handler until it goes; a context is watched by one
    // bound at a time, and the bound lives on the thread that reads.
    explicit XmlEntityBound(_xmlParserCtxt* context, std::uint64_t maxBytes = kDefaultMaxBytes);
    ~XmlEntityBound();
    XmlEntityBound(const XmlEntityBound&) = delete;
    XmlEntityBound& operator=(const XmlEntityBound&) = delete;

    // The references met passed the bound: the parse was stopped, the document is refused.
    bool Exceeded() const { return m_exceeded; }
    // What the references met stand for, in bytes (saturates above the bound).
    std::uint64_t Counted() const { return m_counted; }

    // The reason a refused document is given.
    static constexpr const char* kRefusal = "entity references expand too far";

private:
    using GetEntityHook = _xmlEntity* (*)(void*, const unsigned char*);
    using ResolveHook = _xmlParserInput* (*)(void*, const unsigned char*, const unsigned char*);

    static _xmlEntity* GetEntity(void* context, const unsigned char* name);
    static _xmlEntity* GetParameterEntity(void* context, const unsigned char* name);
    static _xmlParserInput* ResolveEntity(void* context, const unsigned char* publicId, const unsigned char* systemId);

    _xmlEntity* Count(void* context, _xmlEntity* entity);
    // The size of the entity's text with its own references replaced, memoised.
    std::uint64_t Expanded(_xmlEntity* entity, int depth);

    _xmlParserCtxt* m_context;
    std::uint64_t m_maxBytes;
    std::uint64_t m_counted = 0;
    bool m_exceeded = false;
    GetEntityHook m_getEntity = nullptr;
    GetEntityHook m_getParameterEntity = nullptr;
    ResolveHook m_resolveEntity = nullptr;
    XmlEntityBound* m_previous = nullptr;
    std::unordered_map<const _xmlEntity*, std::uint64_t> m_sizes;
};

}  // namespace qx

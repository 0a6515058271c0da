#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sys/BinArchive.h"

// Small archive classes for the archive's tests and fuzz target: a node that owns a
// child and refers to a peer, and a leaf; both count their live objects.

namespace qx::test {

inline int g_liveArchiveObjects = 0;

class ArchiveLeaf : public platform::ArchiveObject {
public:
    ArchiveLeaf() { ++g_liveArchiveObjects; }
    ~ArchiveLeaf() override { --g_liveArchiveObjects; }
    std::string_view GetArchiveClassName() const override { return "CLeaf"; }
    void Serialize(platform::BinArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    double m_value = 0.0;
};

class ArchiveNode : public platform::ArchiveObject {
public:
    ArchiveNode() { ++g_liveArchiveObjects; }
    ~ArchiveNode() override { --g_liveArchiveObjects; }
    std::string_view GetArchiveClassName() const override { return "CNode"; }
    void Serialize(platform::BinArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_id;
            ar.WriteString(m_name);
            ar.WriteWideString(m_wide);
            ar.WriteObject(m_pChild.get());
            ar.WriteObject(m_pPeer);
        } else {
            ar >> m_id;
            m_name = ar.ReadString();
            m_wide = ar.ReadWideString();
            m_pChild = ar.ReadOwned<platform::ArchiveObject>();
            m_pPeer = ar.ReadObject();
        }
    }
    std::int32_t m_id = 0;
    std::string m_name;
    std::u16string m_wide;
    std::unique_ptr<platform::ArchiveObject> m_pChild;
    platform::ArchiveObject* m_pPeer = nullptr;  // not owned
};

inline void RegisterArchiveTestClasses(platform::ClassFactory& factory)
{
    factory.Register<ArchiveNode>("CNode", 2);
    factory.Register<ArchiveLeaf>("CLeaf", 1, true);
}

}  // namespace qx::test

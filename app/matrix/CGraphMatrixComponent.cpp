#include "app/matrix/CGraphMatrixComponent.h"

#include <algorithm>

namespace {

// A template component copies itself with its content (uid kept); other nodes
// through the kit.
std::unique_ptr<qx::diagram::Node> CopyNode(const qx::diagram::Node& node)
{
    if (const auto* component = dynamic_cast<const CGraphTemplateComponent*>(&node))
        if (auto copy = component->Duplicate(false))
            return copy;
    return node.Clone();
}

}  // namespace

CGraphMatrixProperties::CGraphMatrixProperties(std::uint32_t id) : Property(id)
{
    m_Values[19] = 1.0;
    m_Values[20] = 3.0;
    m_Values[21] = 22.0;
}

std::unique_ptr<qx::diagram::Property> CGraphMatrixProperties::Clone() const
{
    return std::make_unique<CGraphMatrixProperties>(*this);
}

void CGraphMatrixProperties::CopyValues(const Property* source, std::uint32_t /*mask*/)
{
    if (const auto* other = dynamic_cast<const CGraphMatrixProperties*>(source)) {
        m_iRows = other->m_iRows;
        m_iColumns = other->m_iColumns;
        m_CellFlags = other->m_CellFlags;
        m_Values = other->m_Values;
    }
}

bool CGraphMatrixProperties::IsEqual(const Property& other) const
{
    const auto* o = dynamic_cast<const CGraphMatrixProperties*>(&other);
    return o != nullptr && o->GetId() == GetId() && o->m_iRows == m_iRows && o->m_iColumns == m_iColumns &&
           o->m_CellFlags == m_CellFlags && o->m_Values == m_Values;
}

void CGraphMatrixProperties::ResizeRows(int rows)
{
    m_iRows = std::max(rows, 0);
    m_Values[0] = m_iRows;
    ResizeFlags();
}

void CGraphMatrixProperties::ResizeColumns(int columns)
{
    m_iColumns = std::max(columns, 0);
    m_Values[1] = m_iColumns;
    ResizeFlags();
}

void CGraphMatrixProperties::ResizeFlags()
{
    m_CellFlags.resize(static_cast<std::size_t>(m_iRows) * static_cast<std::size_t>(m_iColumns), 1);
}

int CGraphMatrixProperties::GetCellFlag(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= m_CellFlags.size())
        return 1;
    return m_CellFlags[static_cast<std::size_t>(position)];
}

void CGraphMatrixProperties::SetCellFlag(int position, int flag)
{
    if (position >= 0 && static_cast<std::size_t>(position) < m_CellFlags.size())
        m_CellFlags[static_cast<std::size_t>(position)] = flag;
}

void CGraphMatrixProperties::SetValue(int k, double value)
{
    if (k == 1)
        ResizeRows(static_cast<int>(value));
    else if (k == 2)
        ResizeColumns(static_cast<int>(value));
    else if (k >= 1 && k <= kValueCount)
        m_Values[k - 1] = value;
}

// ---------------------------------------------------------------- component

CGraphMatrixComponent::CGraphMatrixComponent()
{
    GetProperties().Add(std::make_shared<CGraphMatrixProperties>());
}

CGraphMatrixComponent::CGraphMatrixComponent(const CGraphMatrixComponent& source)
    : CGraphTemplateComponent(source), m_strNameText(source.m_strNameText), m_Frame(source.m_Frame)
{
    for (const CellList& cell : source.m_Cells) {
        CellList copy;
        for (const auto& node : cell)
            if (node)
                copy.push_back(CopyNode(*node));
        m_Cells.push_back(std::move(copy));
    }
}

CGraphMatrixComponent::~CGraphMatrixComponent() = default;

std::unique_ptr<qx::diagram::Node> CGraphMatrixComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphMatrixComponent(*this));
}

CGraphMatrixProperties* CGraphMatrixComponent::GetMatrixProperties() const
{
    return dynamic_cast<CGraphMatrixProperties*>(GetProperties().Find(CGraphMatrixProperties::kPropertyId));
}

void CGraphMatrixComponent::SetFrame(float left, float top, float right, float bottom)
{
    m_Frame = {left, top, right, bottom};
    UpdateCells();
}

void CGraphMatrixComponent::UpdateCells()
{
    const CGraphMatrixProperties* properties = GetMatrixProperties();
    const std::size_t count = properties != nullptr ? static_cast<std::size_t>(properties->GetRows()) *
                                                          static_cast<std::size_t>(properties->GetColumns())
                                                    : 0;
    m_Cells.resize(count);
}

void CGraphMatrixComponent::SetAllCellContents(const std::vector<std::vector<qx::diagram::Node*>>& cells)
{
    UpdateCells();
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        CellList copy;
        if (i < cells.size())
            for (const qx::diagram::Node* node : cells[i])
                if (node != nullptr)
                    copy.push_back(CopyNode(*node));
        m_Cells[i] = std::move(copy);
    }
}

CGraphMatrixComponent::CellList CGraphMatrixComponent::GetCellComponentList() const
{
    CellList list;
    for (const CellList& cell : m_Cells)
        for (const auto& node : cell)
            if (node)
                list.push_back(CopyNode(*node));
    return list;
}

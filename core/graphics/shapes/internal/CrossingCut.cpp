#include "core/graphics/shapes/internal/CrossingCut.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/BoxOverlaps.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace qx {
namespace {

// Number of live points before a point id (a Fenwick tree): the position of a
// point in the list while points drop out.
class LivePositions {
public:
    explicit LivePositions(int n) : m_tree(n + 1)
    {
        for (int i = 1; i <= n; ++i)
            m_tree[i] = i & -i;  // all alive
    }
    void Remove(int id)
    {
        for (int i = id + 1; i < static_cast<int>(m_tree.size()); i += i & -i)
            --m_tree[i];
    }
    int Position(int id) const
    {
        int s = 0;
        for (int i = id; i > 0; i -= i & -i)
            s += m_tree[i];
        return s;
    }

private:
    std::vector<int> m_tree;
};

// The outline as a linked list over the ids of its points, with the bounds of
// its edges and, for each edge, the edges whose bounds may meet them. Points keep their ids, so the order of ids is the order
// in the list: a cut reuses the ids of dropped points for the crossing point.
// Edge s runs from point s to the point after it.
class Outline {
public:
    Outline(const STLpIntVector& list, int gap);

    // Cuts crossings until none is left; false when there was none.
    bool Run();
    void Write(STLpIntVector& to) const;

private:
    struct Crossing {
        int a = -1, b = -1;
        CPointF x;
    };

    bool Crosses(int a, int b, CPointF& x) const;
    // The id k points after id (-1 past the end).
    int Step(int id, int k) const;
    // The last edge tested against edge a.
    int LastFor(int a) const;
    // The first crossing among the edges from `from` on.
    bool Find(int from, Crossing& c);
    // Both return where the search goes on.
    int DropInner(const Crossing& c);
    int KeepInner(const Crossing& c);
    bool ChangesNothing(const Crossing& c, bool dropInner) const;

    EdgeBox BoxOf(int s) const;
    void Insert(int s);
    void Erase(int s);
    void Kill(int id);
    // Edge s has a new box, which lies within that of edge `from` before the cut.
    void Moved(int s, int from);
    // The live edges from first to last whose boxes meet edge s's, into m_hits.
    void Candidates(int s, int first, int last);

    std::vector<CPointF> m_point;
    std::vector<int> m_next, m_prev;
    std::vector<EdgeBox> m_box;   // bounds of edge s
    std::vector<char> m_inTree;   // edge s is part of the outline
    int m_head = -1, m_tail = -1, m_count = 0;
    int m_gap;
    LivePositions m_positions;
    std::unique_ptr<BoxOverlaps> m_overlaps;
    std::vector<int> m_hits;
};

Outline::Outline(const STLpIntVector& list, int gap)
    : m_count(PointCount(list)), m_gap(gap), m_positions(m_count)
{
    const int n = m_count;
    m_point.reserve(n);
    m_next.resize(n);
    m_prev.resize(n);
    for (int i = 0; i < n; ++i) {
        m_point.push_back(PointAt(list, i));
        m_next[i] = i + 1 < n ? i + 1 : -1;
        m_prev[i] = i - 1;
    }
    m_head = n > 0 ? 0 : -1;
    m_tail = n - 1;
    m_box.resize(n);
    m_inTree.assign(n, 0);
    for (int s = 0; s + 1 < n; ++s) {
        m_box[s] = BoxOf(s);
        m_inTree[s] = 1;
    }
    m_overlaps = std::make_unique<BoxOverlaps>(std::vector<EdgeBox>(m_box.begin(), m_box.begin() + std::max(n - 1, 0)));
}

EdgeBox Outline::BoxOf(int s) const
{
    return EdgeBox::Of(m_point[s], m_point[m_next[s]]);
}

void Outline::Insert(int s)
{
    m_box[s] = BoxOf(s);
    m_inTree[s] = 1;
}

void Outline::Erase(int s)
{
    m_inTree[s] = 0;
}

void Outline::Moved(int s, int from)
{
    m_overlaps->Rehome(s, m_box[s], from, [this](int t) { return m_inTree[t] != 0; });
}

void Outline::Candidates(int s, int first, int last)
{
    m_hits.clear();
    const EdgeBox& box = m_box[s];
    m_overlaps->ForEach(s, [&](int e) {
        if (e >= first && e <= last && m_inTree[e] && m_box[e].Meets(box))
            m_hits.push_back(e);
    });
    // Stale lists may name an edge twice.
    std::sort(m_hits.begin(), m_hits.end(), std::greater<>());
    m_hits.erase(std::unique(m_hits.begin(), m_hits.end()), m_hits.end());
}

void Outline::Kill(int id)
{
    Erase(id);
    m_positions.Remove(id);
    --m_count;
}

bool Outline::Crosses(int a, int b, CPointF& x) const
{
    const CPointF p1 = m_point[a], p2 = m_point[m_next[a]];
    const CPointF p3 = m_point[b], p4 = m_point[m_next[b]];
    const SegmentClass c = ClassifySegments(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
    if (c.code != 'S')
        return false;
    x = c.point;
    return true;
}

int Outline::Step(int id, int k) const
{
    for (; k > 0 && id != -1; --k)
        id = m_next[id];
    return id;
}

int Outline::LastFor(int a) const
{
    // The closing edge ends on the first point and so touches the first edge.
    const int closing = m_tail == -1 ? -1 : m_prev[m_tail];
    if (a != m_head || closing == -1)
        return closing;
    return m_prev[closing];
}

bool Outline::Find(int from, Crossing& c)
{
    for (int a = from; a != -1 && a != m_tail; a = m_next[a]) {
        const int first = Step(a, m_gap);
        if (first == -1)
            return false;  // and so for every later edge
        const int last = LastFor(a);
        if (last == -1 || first > last)
            continue;
        // Only edges whose bounds meet can cross; the last of them that does wins.
        Candidates(a, first, last);
        for (int b : m_hits) {
            if (Crosses(a, b, c.x)) {
                c.a = a;
                c.b = b;
                return true;
            }
        }
    }
    return false;
}

int Outline::DropInner(const Crossing& c)
{
    // a, x, x, b + 1: the point after a and b itself become the crossing point.
    const int a1 = m_next[c.a];
    for (int s = m_next[a1]; s != c.b;) {
        const int next = m_next[s];
        Kill(s);
        s = next;
    }
    Erase(c.a);
    Erase(a1);
    Erase(c.b);
    m_point[a1] = c.x;
    m_point[c.b] = c.x;
    m_next[a1] = c.b;
    m_prev[c.b] = a1;
    const int changed[] = {c.a, a1, c.b};
    for (int s : changed)
        Insert(s);
    // The crossing point lies on both edges, so every changed box lies within a box
    // from before the cut: a1's (the point itself) within a's.
    Moved(a1, c.a);
    Moved(c.a, c.a);
    Moved(c.b, c.b);

    // Edges before a were free of crossings with every edge left unchanged: only
    // the three changed edges can give them one now.
    int from = c.a;
    for (int s : changed) {
        const int sPos = m_positions.Position(s);
        Candidates(s, 0, c.a - 1);
        for (int e : m_hits) {
            CPointF x;
            if (e < from && sPos >= m_positions.Position(e) + m_gap && s <= LastFor(e) && Crosses(e, s, x))
                from = e;
        }
    }
    return from;
}

int Outline::KeepInner(const Crossing& c)
{
    // x, a + 1 ... b, x: a and the point after b become the crossing point.
    const int b1 = m_next[c.b];
    for (int s = m_head; s != c.a;) {
        const int next = m_next[s];
        Kill(s);
        s = next;
    }
    for (int s = m_next[b1]; s != -1;) {
        const int next = m_next[s];
        Kill(s);
        s = next;
    }
    Erase(c.a);
    Erase(c.b);
    Erase(b1);
    m_point[c.a] = c.x;
    m_point[b1] = c.x;
    m_head = c.a;
    m_prev[c.a] = -1;
    m_tail = b1;
    m_next[b1] = -1;
    Insert(c.a);
    Insert(c.b);
    Moved(c.a, c.a);
    Moved(c.b, c.b);
    return m_head;
}

bool Outline::ChangesNothing(const Crossing& c, bool dropInner) const
{
    if (dropInner) {
        const int a1 = m_next[c.a];
        return m_next[a1] == c.b && m_point[a1] == c.x && m_point[c.b] == c.x;
    }
    const int b1 = m_next[c.b];
    return c.a == m_head && m_next[b1] == -1 && m_point[c.a] == c.x && m_point[b1] == c.x;
}

bool Outline::Run()
{
    bool cut = false;
    int from = m_head;
    Crossing c;
    while (m_count >= 2 && Find(from, c)) {
        const int a = m_positions.Position(c.a), b = m_positions.Position(c.b);
        // The part between the two edges goes when it is the smaller one.
        const bool dropInner = 2 * (b - a) - 1 < 2 * m_count + 2 * a + 1 - 2 * b;
        // Rounding can class two edges that only meet end to start, both ends already
        // on the point, as crossing: cutting there changes nothing and would be found
        // again for ever. Go on after a (a's later candidates were tried first).
        if (ChangesNothing(c, dropInner)) {
            from = m_next[c.a];
            continue;
        }
        cut = true;
        from = dropInner ? DropInner(c) : KeepInner(c);
    }
    return cut;
}

void Outline::Write(STLpIntVector& to) const
{
    for (int s = m_head; s != -1; s = m_next[s])
        AddPoint(to, m_point[s].x, m_point[s].y);
}

}  // namespace

STLpIntVector* CutCrossings(STLpIntVector* list, int gap)
{
    Outline outline(*list, gap);
    if (!outline.Run())
        return list;
    auto* result = new STLpIntVector(std::max(list->Count(), 8));
    outline.Write(*result);
    delete list;
    return result;
}

}  // namespace qx
